#include "hosts/window/compose_table.h"

#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/utf8.h"
#include "hosts/window/compose_cache.h"
#include "machine/console/cp437.h"

namespace kaleidra {

namespace {

constexpr char kVariable[] = "XCOMPOSEFILE";
// libX11's own folder of locale files (it is built with it).
constexpr char kLocaleFolder[] = "/usr/share/X11/locale";
// Far more than any locale's Compose file; a larger one is left to libX11.
constexpr std::uintmax_t kLargestSource = 16 << 20;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A sequence line taken apart.
struct Sequence {
    std::string_view keys;  // "<Multi_key> <a> ...", each key followed by a blank
    bool typable = false;   // some of its text is in code page 437
    std::string_view line;  // without its comment
};

// The text of a quoted string whose opening quote `text` begins after, and
// its length with the closing quote; nothing at an escape libX11 would read
// otherwise than as the character itself.
std::optional<std::string> unquoted(std::string_view text, std::size_t& length) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            length = i + 1;
            return out;
        }
        if (text[i] == '\\') {
            if (++i == text.size() || (text[i] != '\\' && text[i] != '"')) return std::nullopt;
        }
        out += text[i];
    }
    return std::nullopt;
}

bool anyTypable(std::string_view text) {
    for (std::string_view rest = text; !rest.empty();) {
        const Utf8Sequence sequence = decodeUtf8(rest);
        rest.remove_prefix(std::max<std::size_t>(sequence.length, 1));
        if (sequence.status != Utf8Sequence::Status::Complete) continue;
        const std::optional<std::uint8_t> code = unicodeToCp437(sequence.codePoint);
        if (code && *code != 0) return true;
    }
    return false;
}

// Keys in angle brackets, a colon, a quoted text, perhaps a keysym: the
// lines of a locale's file. Anything else (includes, modifiers, a keysym
// alone, escapes) is not taken apart. The keys are written to `keys`,
// whose room must not run out: the sequence looks into it.
std::optional<Sequence> sequenceOf(std::string_view line, std::string& keys) {
    Sequence sequence;
    const std::size_t first = keys.size();
    std::string_view rest = trimmed(line);
    while (!rest.empty() && rest.front() == '<') {
        const std::size_t close = rest.find('>');
        if (close == std::string_view::npos || keys.size() + close + 2 > keys.capacity())
            return std::nullopt;
        keys.append(rest.substr(0, close + 1)).push_back(' ');
        rest = trimmed(rest.substr(close + 1));
    }
    sequence.keys = std::string_view(keys).substr(first);
    if (sequence.keys.empty() || rest.size() < 2 || rest[0] != ':') return std::nullopt;
    rest = trimmed(rest.substr(1));
    std::size_t length = 0;
    if (rest.empty() || rest.front() != '"') return std::nullopt;
    const std::optional<std::string> text = unquoted(rest.substr(1), length);
    if (!text || text->empty()) return std::nullopt;
    sequence.typable = anyTypable(*text);
    const std::string_view after = rest.substr(1 + length);
    const std::string_view keysym = trimmed(after.substr(0, after.find('#')));
    const std::size_t end = static_cast<std::size_t>(rest.data() - line.data()) + 1 + length +
                            (keysym.empty() ? 0 : keysym.data() + keysym.size() - after.data());
    sequence.line = line.substr(0, end);
    return sequence;
}

// The keys before the last one, "" for a single key.
std::string_view parentOf(std::string_view keys) {
    const std::size_t blank = keys.rfind(' ', keys.size() - 2);
    return blank == std::string_view::npos ? std::string_view() : keys.substr(0, blank + 1);
}

std::optional<std::string> fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) return std::nullopt;
    return std::move(text).str();
}

// The first two fields of a locale.alias or compose.dir line, parted by
// colons or blanks; "" for a line with fewer.
struct FieldPair {
    std::string_view first, second;
};
FieldPair fieldPairOf(std::string_view line) {
    const auto separator = [](char c) {
        return c == ':' || std::isspace(static_cast<unsigned char>(c)) != 0;
    };
    std::string_view fields[2];
    for (std::string_view& field : fields) {
        while (!line.empty() && separator(line.front())) line.remove_prefix(1);
        std::size_t length = 0;
        while (length < line.size() && !separator(line[length])) ++length;
        field = line.substr(0, length);
        line.remove_prefix(length);
    }
    if (fields[1].empty()) return {};
    return {fields[0], fields[1]};
}

// The other field of the first line of `file` whose field `from` (0 or 1)
// is `name`.
std::string mapped(const std::string& file, const std::string& name, int from) {
    const std::optional<std::string> text = fileText(file);
    if (!text) return "";
    for (std::string_view rest = *text; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const FieldPair fields = fieldPairOf(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (fields.first.empty() || fields.first.front() == '#') continue;
        const std::string_view match = from == 0 ? fields.first : fields.second;
        if (match == name) return std::string(from == 0 ? fields.second : fields.first);
    }
    return "";
}

// libX11's second try at an alias: the codeset and modifier lower case,
// without hyphens ("en_US.UTF-8" as "en_US.utf8").
std::string normalised(const std::string& locale) {
    const std::size_t tail = std::min(locale.find('.'), locale.find('@'));
    if (tail == std::string::npos) return locale;
    std::string out = locale.substr(0, tail);
    for (const char c : locale.substr(tail)) {
        if (c != '-') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The locale SDL sets from the environment before it opens the input
// method, and whether its characters are UTF-8; the program's own where
// the environment's cannot be set.
struct EnvironmentLocale {
    std::string name;
    bool utf8 = false;
};
EnvironmentLocale environmentLocale() {
    locale_t chosen = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (chosen == static_cast<locale_t>(nullptr)) {
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        return {current != nullptr ? current : "C", false};
    }
    EnvironmentLocale locale{"C", std::string_view(nl_langinfo_l(CODESET, chosen)) == "UTF-8"};
    freelocale(chosen);
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const std::string value = environmentValue(variable);
        if (!value.empty()) {
            locale.name = value;
            break;
        }
    }
    return locale;
}

// What the table's first line says it was made from: its source's version.
std::string sourceLine(const std::string& source, const struct stat& status) {
    return "# the typable lines of " + source + ", " + std::to_string(status.st_size) +
           " bytes, modified " + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec) + "\n";
}

bool writtenWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::string typableComposeLines(std::string_view composeFile) {
    struct Line {
        std::string_view text;
        std::optional<Sequence> sequence;
    };
    std::vector<Line> lines;
    // Every line's keys, each once with one blank after it: twice the file
    // is room enough.
    std::string keys;
    keys.reserve(2 * composeFile.size() + 16);
    for (std::string_view rest = composeFile; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view text = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::string_view content = trimmed(text);
        if (content.empty() || content.front() == '#') continue;
        lines.push_back({text, sequenceOf(text, keys)});
    }
    // A sequence given again replaces the one before, as libX11 reads them;
    // prefixes are the keys that lead on to a sequence kept.
    std::unordered_map<std::string_view, std::size_t> lastOf(lines.size());
    std::unordered_set<std::string_view> prefixes(lines.size());
    const auto lead = [&prefixes](std::string_view keys) {
        for (std::size_t blank = keys.find(' '); blank + 1 < keys.size();
             blank = keys.find(' ', blank + 1))
            prefixes.insert(keys.substr(0, blank + 1));
    };
    const auto last = [&lastOf, &lines](std::size_t i) {
        return lastOf[lines[i].sequence->keys] == i;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].sequence) lastOf[lines[i].sequence->keys] = i;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].sequence && lines[i].sequence->typable && last(i))
            lead(lines[i].sequence->keys);
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<Sequence>& s = lines[i].sequence;
        if (!s) {
            out.append(lines[i].text).push_back('\n');
            continue;
        }
        if (!last(i)) continue;
        // A sequence that types nothing still swallows its keys: kept where
        // no other sequence kept begins with the same keys.
        const std::string_view parent = parentOf(s->keys);
        if (!s->typable && !parent.empty() && prefixes.count(parent) != 0) continue;
        lead(s->keys);
        out.append(s->line).push_back('\n');
    }
    return out;
}

std::string localeComposeFile(const std::string& localeFolder, const std::string& locale) {
    const std::string aliases = localeFolder + "/locale.alias";
    std::string name = mapped(aliases, locale, 0);
    if (name.empty() && normalised(locale) != locale) name = mapped(aliases, normalised(locale), 0);
    if (name.empty()) name = locale;
    const std::string file = mapped(localeFolder + "/compose.dir", name, 1);
    if (file.empty()) return "";
    const std::string path = file.front() == '/' ? file : localeFolder + "/" + file;
    return access(path.c_str(), R_OK) == 0 ? path : "";
}

std::string typableComposeTableMade(const std::string& folder, const std::string& source) {
    struct stat status {};
    if (stat(source.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uintmax_t>(status.st_size) > kLargestSource)
        return "";
    std::string name = source;
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string table = folder + "/typable" + name;
    const std::string header = sourceLine(source, status);
    {
        std::ifstream made(table);
        std::string first;
        if (std::getline(made, first) && first + "\n" == header) return table;
    }
    const std::optional<std::string> text = fileText(source);
    if (!text) return "";
    std::string temporary = folder + "/.typable-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return "";
    const bool written = writtenWhole(fd, header) && writtenWhole(fd, typableComposeLines(*text));
    if (close(fd) != 0 || !written || rename(temporary.c_str(), table.c_str()) != 0) {
        unlink(temporary.c_str());
        return "";
    }
    return table;
}

ScopedEnvironmentVariable typableComposeTableNamed() {
    const auto none = [] { return ScopedEnvironmentVariable(kVariable, ""); };
    // Not in a program run as another user, which must not trust the
    // environment's folders.
    if (getuid() != geteuid() || getgid() != getegid()) return none();
    if (std::getenv(kVariable) != nullptr || std::getenv("XLOCALEDIR") != nullptr) return none();
    const ComposeCachePlaces places = composeCachePlacesHere();
    std::error_code error;
    if (places.home.empty() || std::filesystem::exists(places.home + "/.XCompose", error) ||
        std::filesystem::is_directory(places.global, error))
        return none();
    const EnvironmentLocale locale = environmentLocale();
    if (!locale.utf8) return none();
    const std::string source = localeComposeFile(kLocaleFolder, locale.name);
    if (source.empty()) return none();
    const std::string folder = composeCacheFolderMade(userCacheFolder(places));
    return {kVariable, folder.empty() ? "" : typableComposeTableMade(folder, source)};
}

}  // namespace kaleidra
