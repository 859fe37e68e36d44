#pragma once
// Where an output file goes and how it is written, decided in one place.
// "-" is standard output. A regular file, or a name not yet taken, is
// written whole or not at all: the bytes go to a temporary file beside it,
// which is then renamed over it, so no reader ever finds a partial file and
// a failure leaves nothing behind. A symbolic link is followed to its
// target, which is written the same way. Anything else that can be opened
// for writing (a device, a FIFO, a terminal) is written directly and never
// replaced.

#include <string>
#include <string_view>

#include "machine/result.h"

namespace kaleidra {

// Whether `path` can take an output, checked before any is written: its
// folder exists and can be written, or it names something written directly.
// The error is the reason (e.g. "folder out does not exist").
Status checkOutputPath(const std::string& path);

// On failure the error is the system's reason (e.g. "No such file or directory").
Status writeOutputFile(std::string_view bytes, const std::string& path);

}  // namespace kaleidra
