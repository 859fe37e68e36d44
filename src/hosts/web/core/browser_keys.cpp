#include "hosts/web/core/browser_keys.h"

#include <cstdint>
#include <vector>

#include "base/utf8.h"
#include "machine/console/cp437.h"
#include "machine/console/key_names.h"

namespace kaleidra {

std::optional<KeyEvent> translateBrowserKey(std::string_view key, std::uint8_t modifiers) {
    if (key.empty()) return std::nullopt;
    if (const NamedKey* named = keyForBrowserName(key)) {
        KeyEvent event = named->key;
        event.modifiers = modifiers;
        return event;
    }
    // Otherwise a key is one character, or it is a name ("Shift", "Dead",
    // "Unidentified") that types nothing.
    const Utf8Sequence sequence = decodeUtf8(key);
    if (sequence.status != Utf8Sequence::Status::Complete || sequence.length != key.size())
        return std::nullopt;
    if (sequence.codePoint < 0x20 || sequence.codePoint == 0x7F) return std::nullopt;
    const std::optional<std::uint8_t> code = unicodeToCp437(sequence.codePoint);
    // Code 0 would read as an extended key.
    if (!code || *code == 0) return std::nullopt;
    return characterKey(*code, modifiers);
}

std::span<const std::string_view> translatedKeyNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const NamedKey& named : namedKeys()) {
            if (!named.browserName.empty()) list.push_back(named.browserName);
        }
        return list;
    }();
    return names;
}

}  // namespace kaleidra
