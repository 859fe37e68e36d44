// Every key the window can give the program has a name in key scripts, so a
// script can type whatever a user at the window can.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "hosts/window/key_translation.h"
#include "machine/console/key_names.h"

namespace kaleidra {
namespace {

TEST(WindowKeys, EveryKeyTheWindowGivesHasAScriptName) {
    std::set<std::string> seen;
    // Every key code SDL has: the characters' own codes and the scan-code
    // based ones of every other key.
    std::vector<SDL_Keycode> codes;
    for (int code = 0; code < 128; ++code) codes.push_back(code);
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
        codes.push_back(SDL_SCANCODE_TO_KEYCODE(code));
    for (const SDL_Keycode code : codes) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        for (const KeyEvent& key : translateInput(event, KMOD_NONE).keys) {
            // Printable characters are typed as themselves; control
            // characters (Ctrl+letter) are not keys a script names.
            if (!key.isExtended() && key.character >= 32) continue;
            if (!key.isExtended() && key.character != 13 && key.character != 27 &&
                key.character != 8 && key.character != 9)
                continue;
            const auto name = scriptNameOf(key);
            EXPECT_TRUE(name) << "key code " << code;
            if (name) seen.insert(std::string(*name));
        }
    }
    // F12 is the window's own (screenshots); Space comes as text.
    for (const NamedKey& named : namedKeys()) {
        if (named.scriptName == "F12" || named.scriptName == "Space") continue;
        EXPECT_TRUE(seen.contains(std::string(named.scriptName))) << named.scriptName;
    }
}

}  // namespace
}  // namespace kaleidra
