// The one table of key names: a script can name every key in it, in any
// case, and gets that key; the page's key names come from it too.

#include "machine/console/key_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "hosts/script/key_script.h"
#include "hosts/web/core/browser_keys.h"

namespace kaleidra {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Appends where GCC 12's optimised build misreads `"{" + string` as
// overlapping copies.
std::string braced(const std::string& name) {
    std::string text = "{";
    text += name;
    text += '}';
    return text;
}

TEST(KeyNames, EveryNameIsUniqueAndScriptsTypeItsKey) {
    std::set<std::string> scriptNames;
    std::set<std::pair<int, int>> keys;
    for (const NamedKey& named : namedKeys()) {
        EXPECT_TRUE(scriptNames.insert(lower(named.scriptName)).second) << named.scriptName;
        EXPECT_TRUE(keys.insert({named.key.character, named.key.scanCode}).second)
            << named.scriptName;
        EXPECT_EQ(scriptNameOf(named.key), named.scriptName);
        const std::string name(named.scriptName);
        for (const std::string& spelling :
             {braced(name), braced(lower(name)), braced("Shift+" + name)}) {
            const auto script = parseKeyScript(spelling);
            ASSERT_TRUE(script) << spelling;
            ASSERT_EQ(script->items.size(), 1u) << spelling;
            const KeyEvent* key = std::get_if<KeyEvent>(&script->items[0]);
            ASSERT_NE(key, nullptr) << spelling;
            EXPECT_EQ(key->character, named.key.character) << spelling;
            EXPECT_EQ(key->scanCode, named.key.scanCode) << spelling;
            EXPECT_EQ(key->modifiers, spelling.starts_with("{Shift") ? kShift : 0) << spelling;
        }
    }
    EXPECT_FALSE(parseKeyScript("{PageUpp}"));
}

// The page takes from the browser exactly the named keys it translates, and
// each becomes the table's key.
TEST(KeyNames, ThePageTranslatesTheTablesBrowserNames) {
    std::size_t named = 0;
    for (const NamedKey& key : namedKeys()) {
        if (key.browserName.empty()) continue;
        ++named;
        const std::optional<KeyEvent> translated = translateBrowserKey(key.browserName, kAlt);
        ASSERT_TRUE(translated) << key.browserName;
        EXPECT_EQ(*translated, (KeyEvent{key.key.character, key.key.scanCode, kAlt}));
    }
    EXPECT_EQ(translatedKeyNames().size(), named);
}

}  // namespace
}  // namespace kaleidra
