#pragma once
// Opening the web page front end (the browser build only).

#include <memory>

#include "hosts/presentation/front_end_settings.h"
#include "machine/host.h"
#include "machine/result.h"

namespace kaleidra {

Result<std::unique_ptr<Host>> openWebHost(const FrontendSettings& settings);
// The page is always there in the browser build.
bool webPagePresent();

}  // namespace kaleidra
