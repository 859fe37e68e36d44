#pragma once
// The real front ends this build has, in the order `--frontend auto` tries
// them. The headless one is not listed: it needs a key script, not a screen.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "capture/capture.h"
#include "hosts/shared/front_end_settings.h"
#include "machine/host.h"

namespace kaleidra {

struct FrontEnd {
    std::string_view name;  // as `--frontend` names it
    // Whether it could run here, checked without taking anything over.
    bool (*available)();
    // Why it could not, or "" (null: the name says enough).
    std::string (*absence)();
    // It draws on standard output, which then cannot carry an output file.
    bool drawsOnStandardOutput;
    Result<std::unique_ptr<Host>> (*open)(const FrontendSettings& settings);
    // How its key scripts' {shot} and {text} are written; null: as files.
    Status (*writeCapture)(CaptureKind kind, const Frame& frame, const std::string& path) = nullptr;
};

std::span<const FrontEnd> builtFrontEnds();

// The built front end of that name, or nullptr.
const FrontEnd* findFrontEnd(std::string_view name);

}  // namespace kaleidra
