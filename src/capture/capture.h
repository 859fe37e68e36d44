#pragma once
// Every capture of the emulated screen goes out through here, whichever
// front end or script item asks for it.

#include <string>
#include <string_view>

#include "base/result.h"
#include "machine/adapter/frame.h"

namespace kaleidra {

enum class CaptureKind {
    Screenshot,  // PNG at the mode's native size
    TextDump,    // the character grid as text
};

// "screenshot", "text dump": how messages name the kind.
std::string_view captureKindName(CaptureKind kind);

// Whether `path` can take the capture, checked before the run; the error
// reads as writeCapture's would.
Status checkCaptureTarget(CaptureKind kind, const std::string& path);

// Writes the capture of `frame` to `path` (see output_file.h for how). The
// error says "cannot write <kind> <path>: <reason>".
Status writeCapture(CaptureKind kind, const Frame& frame, const std::string& path);

}  // namespace kaleidra
