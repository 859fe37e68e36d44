#pragma once
// Opening the desktop window front end.

#include <memory>

#include "base/result.h"
#include "hosts/shared/front_end_settings.h"
#include "machine/host.h"

namespace kaleidra {

Result<std::unique_ptr<Host>> openWindowHost(const FrontendSettings& settings);
// Whether a desktop is there to open a window on (checked without opening one).
bool windowDisplayPresent();

}  // namespace kaleidra
