#pragma once
// Saving output files whole: the bytes go to a temporary file beside the
// target, which is then renamed over it, so no reader ever finds a partial
// file and a failure leaves nothing behind.

#include <optional>
#include <string>
#include <string_view>

namespace kaleidra {

// Returns the system's reason on failure (e.g. "No such file or directory").
std::optional<std::string> replaceFileWith(std::string_view bytes, const std::string& path);

// Returns "cannot write <path>: <reason>" on failure.
std::optional<std::string> writeTextFile(const std::string& text, const std::string& path);

}  // namespace kaleidra
