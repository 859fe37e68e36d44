#include "hosts/window/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace kaleidra {

namespace {

constexpr char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
// An address type libdbus does not know: the connection fails without a
// search, and SDL goes on without the bus as it does wherever none runs.
constexpr char kNoBus[] = "disabled:";

bool executable(const std::string& file) {
    struct stat status {};
    return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(file.c_str(), X_OK) == 0;
}

}  // namespace

SessionBusPlaces sessionBusPlacesHere() {
    return {environmentValue(kAddressVariable), environmentValue("XDG_RUNTIME_DIR"),
            environmentValue("PATH"), "/usr/bin"};
}

bool sessionBusFindable(const SessionBusPlaces& places) {
    if (!places.address.empty()) return true;
    struct stat status {};
    // Anything there is libdbus's to judge.
    if (!places.runtimeDir.empty() && stat((places.runtimeDir + "/bus").c_str(), &status) == 0)
        return true;
    if (!places.binDir.empty() && executable(places.binDir + "/dbus-launch")) return true;
    std::string_view rest = places.path;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty() && executable(std::string(folder) + "/dbus-launch")) return true;
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    return false;
}

ScopedEnvironmentVariable unfindableSessionBusSkipped() {
    return {kAddressVariable, sessionBusFindable(sessionBusPlacesHere()) ? "" : kNoBus};
}

}  // namespace kaleidra
