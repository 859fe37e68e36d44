/*
 * Turns a frame into the complete bytes of a screenshot or text dump, then hands them on to be
 * written. writeCapture encodes first, so a failed encoding never reaches writeOutputFile. It and
 * checkCaptureTarget pass their outcome through the same wrapper, which keeps their errors alike.
 */
#include "capture/capture.h"

#include "base/utf8.h"
#include "capture/output_file.h"
#include "capture/text_dump.h"
#include "render/frame_image.h"
#ifndef KALEIDRA_CAPTURE_WITHOUT_PNG
#include "capture/png_file.h"
#endif

namespace kaleidra {

namespace {

Result<std::string> encode(CaptureKind kind, const Frame& frame) {
    switch (kind) {
        case CaptureKind::Screenshot: {
#ifdef KALEIDRA_CAPTURE_WITHOUT_PNG
            // The web page has no file system worth writing to; its screenshot
            // button saves through the browser instead.
            (void)frame;
            return Error{"this build saves screenshots only through its page's button"};
#else
            Image image;
            renderFrame(frame, image);
            const auto png = encodePng(image);
            if (!png) return png.error();
            // Copied into a string so that both kinds of capture leave here as one type.
            return std::string(png->begin(), png->end());
#endif
        }
        case CaptureKind::TextDump:
            return formatTextDump(frame);
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return Error{"unknown kind of capture"};
}

}  // namespace

std::string_view captureKindName(CaptureKind kind) {
    switch (kind) {
        case CaptureKind::Screenshot:
            return "screenshot";
        case CaptureKind::TextDump:
            return "text dump";
    }
    return "capture";
}

namespace {

// Success passes through untouched; a failure gains the kind and path in front of its reason. The
// path is escaped, so control characters in a file name cannot act on the terminal.
Status namingTheOutput(CaptureKind kind, const std::string& path, Status status) {
    if (status) return status;
    return Error{"cannot write " + std::string(captureKindName(kind)) + " " + printableText(path) +
                 ": " + status.error().message};
}

}  // namespace

Status checkCaptureTarget(CaptureKind kind, const std::string& path) {
    return namingTheOutput(kind, path, checkOutputPath(path));
}

Status writeCapture(CaptureKind kind, const Frame& frame, const std::string& path) {
    Result<std::string> bytes = encode(kind, frame);
    return namingTheOutput(kind, path,
                           bytes ? writeOutputFile(*bytes, path) : Status(bytes.error()));
}

}  // namespace kaleidra
