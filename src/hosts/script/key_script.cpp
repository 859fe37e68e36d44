/*
 * Reads a key script from a file and parses it into a list of items to play. The parser walks the
 * text once: step takes a line break, a doubled brace, a plain character or a braced group, and
 * either moves the position on or returns a fault that ends the parse. Plain characters gather
 * into text items, while braced groups go through action, which tries the command words first and
 * leaves the rest to parseKey. A fault carries the byte offset where its character or opening
 * brace stands.
 */
#include "hosts/script/key_script.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/decimal.h"
#include "base/utf8.h"
#include "machine/console/cp437.h"
#include "machine/console/key_names.h"

namespace kaleidra {

namespace {

// The error message for a bad wait spells this limit out as 1000000, so the two must change
// together.
constexpr double kMaxWaitSeconds = 1e6;
// Counted in bytes of the text as shown, without the quotes and the dots that mark a cut.
constexpr std::size_t kMaxQuotedLength = 40;

struct ScriptFault {
    std::size_t position;
    std::string reason;
};

struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

// One whole UTF-8 sequence at the front of `text`; nothing for a malformed
// or cut-off one.
std::optional<Decoded> decodeCharacter(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const Utf8Sequence sequence = decodeUtf8(text);
    if (sequence.status != Utf8Sequence::Status::Complete) return std::nullopt;
    return Decoded{sequence.codePoint, sequence.length};
}

std::string codePointName(char32_t codePoint) {
    // Room enough: "U+", at most eight hex digits of a 32-bit value and the closing zero take 11
    // bytes.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(codePoint));
    return buffer;
}

bool isControl(char32_t codePoint) { return codePoint < 32 || codePoint == 127; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The second argument must already be in lower case, as it is compared unchanged. Only ASCII
// letters are folded, so the result does not depend on the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view lowerB) {
    if (a.size() != lowerB.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != lowerB[i]) {
            return false;
        }
    }
    return true;
}

// A name for an error message, cut short so that a runaway brace in a long
// script does not produce a message of megabytes.
std::string quoted(std::string_view name) {
    // Cut by what is shown, escapes included, never inside a sequence.
    std::string shown;
    std::size_t used = 0;
    while (used < name.size()) {
        const Utf8Sequence sequence = decodeUtf8(name.substr(used));
        // A malformed byte is taken by itself, so the loop moves on even through text that is not
        // UTF-8.
        const std::size_t length =
            sequence.status == Utf8Sequence::Status::Complete ? sequence.length : 1;
        const std::string piece = printableText(name.substr(used, length));
        // A piece goes in whole or not at all. Stopping here leaves used short of the end, which
        // is what adds the dots below.
        if (shown.size() + piece.size() > kMaxQuotedLength) break;
        shown += piece;
        used += length;
    }
    std::string text = "\"" + shown;
    if (used < name.size()) text.append("...");
    text.push_back('"');
    return text;
}

// The CP437 key for the single character that makes up `text`, if it is one.
std::optional<KeyEvent> singleCharacterKey(std::string_view text, std::uint8_t modifiers) {
    const std::optional<Decoded> decoded = decodeCharacter(text);
    // The character must fill the whole text: for "ab" the decoded length is 1 and the size 2, so
    // it is left to be looked up as a name.
    if (!decoded || decoded->length != text.size() || isControl(decoded->codePoint)) {
        return std::nullopt;
    }
    const std::optional<std::uint8_t> code = unicodeToCp437(decoded->codePoint);
    if (!code) {
        return std::nullopt;
    }
    return characterKey(*code, modifiers);
}

std::optional<KeyEvent> namedKey(std::string_view name, std::uint8_t modifiers) {
    const NamedKey* named = keyForScriptName(name);
    if (named == nullptr) return std::nullopt;
    // A copy, so that setting the modifiers leaves the shared table entry as it is.
    KeyEvent key = named->key;
    key.modifiers = modifiers;
    return key;
}

std::optional<std::uint8_t> modifierNamed(std::string_view name) {
    if (equalsIgnoringCase(name, "shift")) return kShift;
    if (equalsIgnoringCase(name, "ctrl")) return kCtrl;
    if (equalsIgnoringCase(name, "alt")) return kAlt;
    if (equalsIgnoringCase(name, "numlock")) return kNumLock;
    if (equalsIgnoringCase(name, "capslock")) return kCapsLock;
    return std::nullopt;
}

// `Shift+Ctrl+X`: modifiers chained before a key name or single character.
// A single character is tried first, so that `{+}` and `{Shift++}` mean '+'.
std::variant<KeyEvent, std::string> parseKey(std::string_view content) {
    std::uint8_t modifiers = 0;
    std::string_view rest = content;
    // Each pass takes one modifier off the front. For `Shift++` the whole is no single character,
    // the first plus is at 5, "Shift" sets its bit, and the rest "+" is then a single character
    // and returned with that bit.
    for (;;) {
        if (std::optional<KeyEvent> key = singleCharacterKey(rest, modifiers)) {
            return *key;
        }
        const std::size_t plus = rest.find('+');
        // With no plus left, or one at the very front, there is no modifier name to split off, and
        // the rest is looked up as a key name.
        if (plus == std::string_view::npos || plus == 0) {
            break;
        }
        const std::string_view modifierName = rest.substr(0, plus);
        const std::optional<std::uint8_t> modifier = modifierNamed(modifierName);
        if (!modifier) {
            return "unknown modifier " + quoted(modifierName);
        }
        modifiers |= *modifier;
        rest.remove_prefix(plus + 1);
        // `{Shift+}` ends up here. The message quotes the whole content, as the rest is empty.
        if (rest.empty()) {
            return "missing key after " + quoted(content);
        }
    }
    if (std::optional<KeyEvent> key = namedKey(rest, modifiers)) {
        return *key;
    }
    // A lone printable character that comes this far failed just for lack of a CP437 code, so the
    // message can say so instead of calling it an unknown name.
    const std::optional<Decoded> decoded = decodeCharacter(rest);
    if (decoded && decoded->length == rest.size() && !isControl(decoded->codePoint)) {
        return "character " + codePointName(decoded->codePoint) + " has no CP437 form";
    }
    return "unknown key name " + quoted(rest);
}

// A plain decimal, as in `2`, `0.5` or `.25`; no sign, exponent or hex.
std::optional<double> parseSeconds(std::string_view text) {
    // Letting through digits and dots alone turns away signs, exponents and words such as "inf"
    // before the conversion. A lone "." has no digit and "1.2.3" has two dots, so both are refused
    // as well.
    std::size_t digits = 0;
    std::size_t dots = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++dots;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || dots > 1) {
        return std::nullopt;
    }
    double seconds = 0;
    const auto [end, error] =
        decimalFromChars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
    // The conversion must use up the whole text. The limit itself is allowed: 1000000 passes,
    // 1000000.5 does not.
    if (error != std::errc{} || end != text.data() + text.size() || seconds > kMaxWaitSeconds) {
        return std::nullopt;
    }
    return seconds;
}

class Parser {
public:
    // Keeps a view, not a copy, so the text must outlive the parser. The items produced own their
    // strings.
    explicit Parser(std::string_view text) : text_(text) {}

    Result<KeyScript, KeyScriptError> run() {
        if (text_.starts_with("\xEF\xBB\xBF")) {
            position_ = 3;  // an editor's byte-order mark is not a key
        }
        while (position_ < text_.size()) {
            if (std::optional<ScriptFault> fault = step()) {
                return KeyScriptError{fault->position, std::move(fault->reason)};
            }
        }
        // Moves the result out of the parser, so run is good for one call.
        return std::move(script_);
    }

private:
    std::optional<ScriptFault> step() {
        const char c = text_[position_];
        if (c == '\n' || c == '\r') {
            ++position_;  // line breaks only lay out a key file
            return std::nullopt;
        }
        if (c == '{') {
            // Looked at before braces are parsed, so `{{` types one '{' and takes two bytes of the
            // script.
            if (position_ + 1 < text_.size() && text_[position_ + 1] == '{') {
                addCharacter('{');
                position_ += 2;
                return std::nullopt;
            }
            return braces();
        }
        return plainCharacter();
    }

    std::optional<ScriptFault> plainCharacter() {
        const std::optional<Decoded> decoded = decodeCharacter(text_.substr(position_));
        if (!decoded) {
            return ScriptFault{position_, "invalid UTF-8"};
        }
        // Line breaks were already taken by step, so a tab, an escape or a delete character is
        // what ends up here.
        if (isControl(decoded->codePoint)) {
            return ScriptFault{position_, "control character " + codePointName(decoded->codePoint) +
                                              "; name the key in braces, such as {Tab}"};
        }
        // Below 0x80 the code point serves as the key code directly; what is left after the
        // control check is 0x20 to 0x7E.
        std::uint8_t code = static_cast<std::uint8_t>(decoded->codePoint);
        if (decoded->codePoint >= 0x80) {
            const std::optional<std::uint8_t> mapped = unicodeToCp437(decoded->codePoint);
            if (!mapped) {
                return ScriptFault{position_, "character " + codePointName(decoded->codePoint) +
                                                  " has no CP437 form"};
            }
            code = *mapped;
        }
        addCharacter(code);
        position_ += decoded->length;
        return std::nullopt;
    }

    std::optional<ScriptFault> braces() {
        const std::size_t open = position_;
        // Line breaks end the search too, so a forgotten '}' is reported at its own brace instead
        // of swallowing the lines after it.
        const std::size_t close = text_.find_first_of("}\r\n", open + 1);
        if (close == std::string_view::npos || text_[close] != '}') {
            return ScriptFault{open, "unclosed brace"};
        }
        // In `{}}` the first '}' is at 1, right after the brace, and another follows, so the end
        // moves to 2 and the content is "}". In `{Shift+}}` it moves from 7 to 8 and the content
        // is "Shift+}".
        std::size_t end = close;
        // `{}}` and `{Shift+}}` name the '}' key itself.
        if ((close == open + 1 || text_[close - 1] == '+') && close + 1 < text_.size() &&
            text_[close + 1] == '}') {
            end = close + 1;
        }
        const std::string_view content = text_.substr(open + 1, end - open - 1);
        // Moved past the group before the content is judged; faults from here on therefore report
        // open, not the position.
        position_ = end + 1;
        if (content.empty()) {
            return ScriptFault{open, "empty braces"};
        }
        for (const char c : content) {
            // Tabs pass because they count as blanks between a command word and its argument.
            if (isControl(static_cast<unsigned char>(c)) && c != '\t') {
                return ScriptFault{open, "control character inside braces"};
            }
        }
        std::optional<std::string> reason = action(content);
        if (reason) {
            return ScriptFault{open, std::move(*reason)};
        }
        return std::nullopt;
    }

    // What one pair of braces says; the reason when it says nothing sensible.
    std::optional<std::string> action(std::string_view content) {
        // The word ends at the first blank and the argument keeps its inner ones: `shot my
        // file.png` gives "shot" and "my file.png".
        std::size_t wordEnd = 0;
        while (wordEnd < content.size() && !isBlank(content[wordEnd])) {
            ++wordEnd;
        }
        const std::string_view word = content.substr(0, wordEnd);
        const std::string_view argument = trimmed(content.substr(wordEnd));
        if (equalsIgnoringCase(word, "wait")) {
            if (argument.empty()) {
                return "wait needs a number of seconds";
            }
            const std::optional<double> seconds = parseSeconds(argument);
            if (!seconds) {
                return "bad number of seconds " + quoted(argument) +
                       " (a plain decimal from 0 to 1000000)";
            }
            add(ScriptWait{*seconds});
            return std::nullopt;
        }
        if (equalsIgnoringCase(word, "idle")) {
            if (!argument.empty()) {
                return "idle takes no argument";
            }
            add(ScriptIdle{});
            return std::nullopt;
        }
        if (equalsIgnoringCase(word, "shot") || equalsIgnoringCase(word, "text")) {
            if (argument.empty()) {
                return std::string(word) + " needs a file name";
            }
            add(ScriptCapture{
                equalsIgnoringCase(word, "shot") ? CaptureKind::Screenshot : CaptureKind::TextDump,
                std::string(argument)});
            return std::nullopt;
        }
        if (equalsIgnoringCase(word, "record")) {
            if (argument.empty()) {
                return "record needs a file name";
            }
            add(ScriptRecord{std::string(argument)});
            // A second `{record}` is accepted while one runs, since playing it ends the earlier
            // recording. The flag simply stays set, and one `{stop}` is enough for both.
            recording_ = true;
            return std::nullopt;
        }
        if (equalsIgnoringCase(word, "stop")) {
            if (!argument.empty()) {
                return "stop takes no argument";
            }
            // Caught while parsing, so the whole script is refused before any of it is played.
            if (!recording_) {
                return "stop with no {record} before it";
            }
            add(ScriptStop{});
            recording_ = false;
            return std::nullopt;
        }
        // Gets the whole content rather than the word, so a key that is itself a blank, as in `{
        // }`, is not lost.
        std::variant<KeyEvent, std::string> key = parseKey(content);
        if (std::string* reason = std::get_if<std::string>(&key)) {
            return std::move(*reason);
        }
        add(std::get<KeyEvent>(key));
        return std::nullopt;
    }

    void addCharacter(std::uint8_t code) {
        if (!script_.items.empty()) {
            // Extends the text item at the end of the list, so a run of characters stays one item.
            // Anything added in between, such as a wait, makes the next character start a new one.
            if (auto* text = std::get_if<ScriptText>(&script_.items.back())) {
                text->codes.push_back(static_cast<char>(code));
                return;
            }
        }
        add(ScriptText{std::string(1, static_cast<char>(code))});
    }

    // Built in place: moving a temporary variant trips a false
    // maybe-uninitialized warning in GCC 12 at -O2.
    template <typename Item>
    void add(Item&& item) {
        // The decay is needed because an lvalue argument, such as the key from action, deduces
        // Item as a reference, which is no alternative of the variant.
        script_.items.emplace_back(std::in_place_type<std::decay_t<Item>>,
                                   std::forward<Item>(item));
    }

    std::string_view text_;
    std::size_t position_ = 0;
    bool recording_ = false;  // a {record} has not been stopped yet
    KeyScript script_;
};

}  // namespace

Result<KeyScript, KeyScriptError> parseKeyScript(std::string_view text) {
    return Parser(text).run();
}

// Read errors count as much as a failed open: a folder opens, then reads as
// an empty script. Pipes stay welcome, so the kind of file is not checked.
Result<KeyFile> readKeyFile(const std::string& path) {
    const auto failure = [&path](const std::string& reason) {
        return Error{"cannot read key script " + printableText(path) + ": " + reason};
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return failure(std::strerror(errno));
    KeyFile read;
    struct stat info {};
    // Asked of the open file rather than the path, so the identity is that of the very file being
    // read. A pipe or device gets none.
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
        read.identity = FileIdentity{static_cast<unsigned long long>(info.st_dev),
                                     static_cast<unsigned long long>(info.st_ino)};
    }
    char buffer[65536];
    std::size_t got = 0;
    bool tooLong = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Checked before appending, so the text kept stays within the limit. A file of exactly
        // that size is accepted, and one byte more is refused.
        if (read.text.size() + got > kMaxKeyFileBytes) {
            tooLong = true;
            break;
        }
        read.text.append(buffer, got);
    }
    // Taken before fclose, which may change errno. EIO stands in when a read error left no reason,
    // so that the failure is not lost as a zero.
    const int error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (tooLong) {
        return failure("longer than " + std::to_string(kMaxKeyFileBytes >> 20) +
                       " MB, the most a key script may be");
    }
    if (error != 0) return failure(std::strerror(error));
    return read;
}

}  // namespace kaleidra
