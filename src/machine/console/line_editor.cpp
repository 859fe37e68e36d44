/*
 * Edits one line of input without touching the screen and then reads the finished line as a value.
 * Each call of apply changes the stored entry and returns what the caller must do to the echo, so
 * entry and screen stay in step only if every edit is carried out. After Done the entry is still
 * there to be passed to readEntryValue.
 */
#include "machine/console/line_editor.h"

namespace kaleidra {

namespace {

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

LineEditor::Edit LineEditor::apply(const KeyEvent& key) {
    if (key.isExtended()) return {};
    switch (key.character) {
        case 13:
            return {Edit::Done};
        case 8:
            if (entry_.empty()) return {};
            entry_.pop_back();
            return {Edit::Erase, 0, 1};
        case 27: {
            // The length is taken before clearing, as the caller needs it to erase the echo.
            const std::size_t count = entry_.size();
            entry_.clear();
            return count ? Edit{Edit::Erase, 0, count} : Edit{};
        }
        default:
            break;
    }
    // A full entry drops further characters, but Enter, Backspace and Esc were handled above and
    // still work.
    if (key.character < 32 || entry_.size() >= kMaxLength) return {};
    entry_ += static_cast<char>(key.character);
    return {Edit::Append, key.character};
}

std::optional<std::string> readEntryValue(std::string_view entry) {
    const std::string_view trimmed = trimBlanks(entry);
    if (!trimmed.empty() && trimmed.front() == '"') {
        const std::size_t close = trimmed.find('"', 1);
        // Without a closing quote, everything after the opening one counts, less the trailing
        // blanks already trimmed.
        if (close == std::string_view::npos) return std::string(trimmed.substr(1));
        std::string_view rest = trimBlanks(trimmed.substr(close + 1));
        if (!rest.empty() && rest.front() == ',') rest = trimBlanks(rest.substr(1));
        if (!rest.empty()) return std::nullopt;
        return std::string(trimmed.substr(1, close - 1));
    }
    const std::size_t comma = trimmed.find(',');
    if (comma == std::string_view::npos) return std::string(trimmed);
    // A trailing comma is tolerated: `12,` gives `12`, while `1,2` gives nothing.
    if (!trimBlanks(trimmed.substr(comma + 1)).empty()) return std::nullopt;
    return std::string(trimBlanks(trimmed.substr(0, comma)));
}

}  // namespace kaleidra
