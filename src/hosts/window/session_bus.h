#pragma once
// SDL asks for the D-Bus session bus as it starts (for the screensaver and
// input methods). Given no address, libdbus runs dbus-launch to find one: a
// fork of the whole process and a search of PATH, which costs a start in a
// virtual X server or over a remote desktop a tenth of its CPU even where
// no dbus-launch exists. There the answer is known before asking: no bus.

#include <string>

#include "hosts/window/scoped_environment.h"

namespace kaleidra {

// Where libdbus looks for the session bus.
struct SessionBusPlaces {
    std::string address;     // DBUS_SESSION_BUS_ADDRESS
    std::string runtimeDir;  // XDG_RUNTIME_DIR, which may hold the user's bus
    std::string path;        // PATH, searched for dbus-launch
    std::string binDir;      // where libdbus looks for dbus-launch first
};
SessionBusPlaces sessionBusPlacesHere();

// Whether libdbus could reach or start a session bus from these places.
bool sessionBusFindable(const SessionBusPlaces& places);

// While the result lives, a session bus that cannot be found is not looked
// for: the address is one that fails at once.
ScopedEnvironmentVariable unfindableSessionBusSkipped();

}  // namespace kaleidra
