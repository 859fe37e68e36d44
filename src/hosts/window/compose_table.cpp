#include "hosts/window/compose_table.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "base/utf8.h"
#include "hosts/window/compose_cache.h"
#include "machine/console/cp437.h"

namespace kaleidra {

namespace {

constexpr char kVariable[] = "XCOMPOSEFILE";
// libX11's own folder of locale files (it is built with it).
constexpr char kLocaleFolder[] = "/usr/share/X11/locale";
constexpr std::string_view kBlanks = " \t\r";
// Far more than any locale's Compose file; a larger one is left to libX11.
constexpr std::uintmax_t kLargestSource = 16 << 20;

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A sequence line taken apart.
struct Sequence {
    std::vector<std::string_view> keys;  // "<Multi_key>", "<a>", ...
    bool typable = false;                // some of its text is in code page 437
    std::string_view line;               // without its comment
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
// alone, escapes) is not taken apart.
std::optional<Sequence> sequenceOf(std::string_view line) {
    Sequence sequence;
    std::string_view rest = trimmed(line);
    while (!rest.empty() && rest.front() == '<') {
        const std::size_t close = rest.find('>');
        if (close == std::string_view::npos) return std::nullopt;
        sequence.keys.push_back(rest.substr(0, close + 1));
        rest = trimmed(rest.substr(close + 1));
    }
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

std::string joined(const std::vector<std::string_view>& keys, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out.append(keys[i]).push_back(' ');
    return out;
}

// Fields of a locale.alias or compose.dir line, parted by colons or blanks.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    for (const char c : line + ' ') {
        if (c == ':' || std::isspace(static_cast<unsigned char>(c))) {
            if (!field.empty()) fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}

// The other field of the first line of `file` whose field `from` (0 or 1)
// is `name`.
std::string mapped(const std::string& file, const std::string& name, int from) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields.size() < 2 || fields[0].front() == '#') continue;
        if (fields[from] == name) return fields[1 - from];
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

std::optional<std::string> fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) return std::nullopt;
    return std::move(text).str();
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
    for (std::string_view rest = composeFile; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view text = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::string_view content = trimmed(text);
        if (content.empty() || content.front() == '#') continue;
        lines.push_back({text, sequenceOf(text)});
    }
    // A sequence given again replaces the one before, as libX11 reads them;
    // prefixes are the keys that lead on to a sequence kept.
    std::map<std::string, std::size_t> lastOf;
    std::set<std::string> prefixes;
    const auto lead = [&prefixes](const Sequence& s) {
        for (std::size_t n = 1; n < s.keys.size(); ++n) prefixes.insert(joined(s.keys, n));
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].sequence)
            lastOf[joined(lines[i].sequence->keys, lines[i].sequence->keys.size())] = i;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<Sequence>& s = lines[i].sequence;
        if (s && s->typable && lastOf[joined(s->keys, s->keys.size())] == i) lead(*s);
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<Sequence>& s = lines[i].sequence;
        if (!s) {
            out.append(lines[i].text).push_back('\n');
            continue;
        }
        if (lastOf[joined(s->keys, s->keys.size())] != i) continue;
        // A sequence that types nothing still swallows its keys: kept where
        // no other sequence kept begins with the same keys.
        if (!s->typable && s->keys.size() > 1 &&
            prefixes.count(joined(s->keys, s->keys.size() - 1)))
            continue;
        lead(*s);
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
    // Only root as itself: libX11 caches for everyone else who may.
    if (getuid() != 0 || geteuid() != 0 || getgid() != getegid()) return none();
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
