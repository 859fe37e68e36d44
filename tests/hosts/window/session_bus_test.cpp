// The session bus is skipped only where libdbus could neither reach one nor
// start dbus-launch to find one: an address, the user's bus socket or an
// executable dbus-launch in its own folder or on PATH keeps the search.

#include "hosts/window/session_bus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kaleidra {
namespace {

namespace fs = std::filesystem;

TEST(SessionBus, FindableOnlyWhereLibdbusCouldFindIt) {
    const fs::path root = fs::temp_directory_path() / ("kaleidra-bus-" + std::to_string(getpid()));
    fs::remove_all(root);
    for (const char* folder : {"empty", "runtime", "tools", "plain", "nested"})
        fs::create_directories(root / folder);
    std::ofstream(root / "runtime/bus").put('\n');
    for (const char* file : {"tools/dbus-launch", "plain/dbus-launch"})
        std::ofstream(root / file) << "#!/bin/sh\n";
    fs::permissions(root / "tools/dbus-launch", fs::perms::owner_all);
    fs::permissions(root / "plain/dbus-launch", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(root / "nested/dbus-launch");
    const std::string r = root.string();

    const struct {
        const char* what;
        SessionBusPlaces places;
        bool findable;
    } cases[] = {
        {"nothing anywhere", {"", r + "/empty", r + "/empty:" + r + "/plain", r + "/empty"}, false},
        {"no runtime folder, empty PATH entries", {"", "", "::", ""}, false},
        {"an address", {"unix:path=/nowhere", "", "", ""}, true},
        {"the user's bus", {"", r + "/runtime", "", r + "/empty"}, true},
        {"dbus-launch on PATH", {"", "", r + "/empty:" + r + "/tools", r + "/empty"}, true},
        {"dbus-launch in its folder", {"", "", "", r + "/tools"}, true},
        {"a dbus-launch not executable", {"", "", r + "/plain", ""}, false},
        {"a folder named dbus-launch", {"", "", r + "/nested", r + "/nested"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(sessionBusFindable(c.places), c.findable) << c.what;
    fs::remove_all(root);
}

}  // namespace
}  // namespace kaleidra
