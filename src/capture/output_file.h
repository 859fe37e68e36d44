#pragma once
// Saving output files whole: the bytes go to a temporary file beside the
// target, which is then renamed over it, so no reader ever finds a partial
// file and a failure leaves nothing behind.

#include <string>
#include <string_view>

#include "machine/result.h"

namespace kaleidra {

// On failure the error is the system's reason (e.g. "No such file or directory").
Status replaceFileWith(std::string_view bytes, const std::string& path);

}  // namespace kaleidra
