#pragma once
// Opening the web page front end (the browser build only).

#include <memory>

#include "base/result.h"
#include "capture/capture.h"
#include "hosts/shared/front_end_settings.h"
#include "machine/host.h"

namespace kaleidra {

Result<std::unique_ptr<Host>> openWebHost(const FrontendSettings& settings);
// The page is always there in the browser build.
bool webPagePresent();
// A key script's {shot} or {text} on the page: a file in the page's memory
// would be lost with it, so the capture is offered for download under the
// file's name instead.
Status writePageCapture(CaptureKind kind, const Frame& frame, const std::string& path);

}  // namespace kaleidra
