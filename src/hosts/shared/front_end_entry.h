#pragma once
// What a front end's folder gives the registry of front ends: how to tell
// whether it can run here and how to open it. Its name and summary are its
// row in src/hosts/CMakeLists.txt, which lists the front ends a build leaves
// out too, so that asking for one of those says so.

#include <memory>
#include <string>

#include "base/result.h"
#include "capture/capture.h"
#include "hosts/shared/front_end_settings.h"
#include "machine/host.h"

namespace kaleidra {

struct FrontEndEntry {
    // Whether it could run here, checked without taking anything over; null
    // for one that needs no screen.
    bool (*available)() = nullptr;
    // Why it could not, or "" (null: its name says enough).
    std::string (*absence)() = nullptr;
    // It draws on standard output, which then cannot carry an output file.
    bool drawsOnStandardOutput = false;
    // Null for the headless front end, which the run builds around its script.
    Result<std::unique_ptr<Host>> (*open)(const FrontendSettings& settings) = nullptr;
    // How its key scripts' {shot} and {text} are written; null: as files.
    Status (*writeCapture)(CaptureKind kind, const Frame& frame, const std::string& path) = nullptr;
};

}  // namespace kaleidra
