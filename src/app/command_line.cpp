/*
 * Turns the argument words into Options or a one-line error. parseCommandLine walks the words once
 * and looks each name up among the flags, then as --attract, then among the options with a value.
 * A setter from that last table checks the text and stores it; it returns nothing on success,
 * otherwise a phrase for what it accepts, which the loop builds into the error. Rules between
 * options are checked after the walk, so they hold whatever order the options came in.
 */
#include "app/command_line.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "base/decimal.h"
#include "base/utf8.h"
#include "hosts/front_ends.h"

namespace kaleidra {

namespace {

// The number must fill the whole text: for "1.5x" the parse stops before the end and the result is
// nothing. Infinities and NaN are refused too, so the range checks of the callers compare finite
// values only.
std::optional<double> parseDecimal(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = decimalFromChars(text.data(), end, value);
    if (error != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// std::from_chars skips no spaces and takes no plus sign, so " 4" and "+4" give nothing, as do
// empty text and a number too large for int. A minus sign does pass; the caller checks the range.
std::optional<int> parseCount(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Beyond these a run either crawls for ever or ends before it starts; within
// them every sum on the time line stays far from the limits of its types.
constexpr double kMinSpeed = 0.01;
constexpr double kMaxSpeed = 10000;
constexpr double kMaxLingerS = 3600;

// Each option that takes a value stores it, or says in a few words what it
// takes instead.
using Setter = std::optional<std::string> (*)(Options& options, const std::string& value);

// The field is a template argument, so each use becomes a plain function that fits Setter. The
// text is not checked: an empty value is stored and counts as given.
template <std::optional<std::string> Options::*field>
std::optional<std::string> storeText(Options& options, const std::string& value) {
    options.*field = value;
    return std::nullopt;
}

std::optional<std::string> setAdapter(Options& options, const std::string& value) {
    const std::optional<Adapter> adapter = adapterFromName(value);
    if (!adapter) return "vga, ega or cga";
    options.adapter = *adapter;
    return std::nullopt;
}

std::optional<std::string> setFrontend(Options& options, const std::string& value) {
    // "auto" is tested apart because it stands for a choice made later, not for a front end to
    // look up.
    if (value != "auto" && findFrontEnd(value) == nullptr) return frontEndChoices(", ", " or ");
    options.frontend = value;
    return std::nullopt;
}

std::optional<std::string> setSpeed(Options& options, const std::string& value) {
    if (value == "max") {
        // 0 stands for max. It cannot be typed as a number, since "--speed 0" falls below
        // kMinSpeed and is refused.
        options.speed = 0.0;
        return std::nullopt;
    }
    const std::optional<double> speed = parseDecimal(value);
    if (!speed || *speed < kMinSpeed || *speed > kMaxSpeed)
        return "a number from 0.01 to 10000, or max";
    options.speed = *speed;
    return std::nullopt;
}

std::optional<std::string> setSeed(Options& options, const std::string& value) {
    // Stored before the check: a failed parse leaves the field empty, and the error then ends the
    // parse, so the caller gets no Options from it.
    options.seed = parseDecimal(value);
    if (!options.seed) return "a number";
    return std::nullopt;
}

std::optional<std::string> setClock(Options& options, const std::string& value) {
    options.clockS = parseTimeOfDay(value);
    if (!options.clockS) return "a time of day HH:MM:SS[.ff]";
    return std::nullopt;
}

std::optional<std::string> setLinger(Options& options, const std::string& value) {
    const std::optional<double> linger = parseDecimal(value);
    if (!linger || *linger < 0 || *linger > kMaxLingerS) return "seconds from 0 to 3600";
    options.lingerS = *linger;
    return std::nullopt;
}

std::optional<std::string> setScale(Options& options, const std::string& value) {
    const std::optional<int> scale = parseCount(value);
    if (!scale || *scale < 1 || *scale > 16) return "a whole number from 1 to 16";
    options.scale = *scale;
    return std::nullopt;
}

std::optional<std::string> setGraphics(Options& options, const std::string& value) {
    if (value != "auto" && value != "symbols" && value != "sixel" && value != "kitty")
        return "auto, symbols, sixel or kitty";
    options.graphics = value;
    return std::nullopt;
}

// Decimal, or hexadecimal after 0x, as X tools print window ids.
std::optional<std::string> setWindowId(Options& options, const std::string& value) {
    // std::from_chars does not accept the prefix even in base 16, so it is cut off first: "0x1f"
    // is read as "1f" and gives 31.
    const bool hex = value.starts_with("0x") || value.starts_with("0X");
    const std::string_view digits = std::string_view(value).substr(hex ? 2 : 0);
    unsigned long id = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, error] = std::from_chars(digits.data(), end, id, hex ? 16 : 10);
    // A lone "0x" leaves no digits. The upper bound is needed where unsigned long is 64 bits wide,
    // as a larger number would parse there without an error.
    if (digits.empty() || error != std::errc() || ptr != end || id == 0 || id > 0xFFFFFFFFul)
        return "an X window id (decimal or 0x hexadecimal)";
    options.windowId = id;
    // A window id implies the screensaver, which in turn makes parseCommandLine choose an attract
    // order if none was given.
    options.screensaver = true;
    return std::nullopt;
}

std::optional<AttractOrder> attractOrderNamed(std::string_view name) {
    if (name == "menu") return AttractOrder::Menu;
    if (name == "random") return AttractOrder::Random;
    return std::nullopt;
}

struct ValueOption {
    std::string_view name;
    Setter set;
};
constexpr ValueOption kValueOptions[] = {
    {"--adapter", &setAdapter},
    {"--frontend", &setFrontend},
    {"--speed", &setSpeed},
    {"--seed", &setSeed},
    {"--clock", &setClock},
    {"--keys", &storeText<&Options::keys>},
    {"--keys-file", &storeText<&Options::keysFile>},
    {"--screenshot", &storeText<&Options::screenshot>},
    {"--text-dump", &storeText<&Options::textDump>},
    {"--record", &storeText<&Options::record>},
    {"--linger", &setLinger},
    {"--scale", &setScale},
    {"--graphics", &setGraphics},
    {"--window-id", &setWindowId},
};

struct FlagOption {
    std::string_view name;
    bool Options::*field;
};
// Names match whole and with their dashes. "-root" has a single dash, so splitArgument never
// splits it, and "-root=1" ends as an unknown option.
constexpr FlagOption kFlagOptions[] = {
    {"--help", &Options::help},
    {"-h", &Options::help},
    {"--version", &Options::version},
    {"--fullscreen", &Options::fullscreen},
    {"--list-effects", &Options::listEffects},
    {"--record-native", &Options::recordNative},
    {"--screensaver", &Options::screensaver},
    {"-root", &Options::rootWindow},
    // The screensaver framework's settings files spell it so.
    {"--root", &Options::rootWindow},
};

// Serves both tables: the return type is a pointer to whichever row type the table holds. It
// points into the table itself, or is null when no name matches.
template <typename Table>
auto findOption(const Table& table, std::string_view name) -> decltype(&table[0]) {
    for (const auto& option : table) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

// `--name=value` or `--name value`.
struct Argument {
    std::string name;
    std::optional<std::string> inlineValue;
};
Argument splitArgument(const std::string& text) {
    const std::size_t equals = text.find('=');
    // Only the first equals sign splits, so "--keys=a=b" gives the value "a=b". "--keys=" gives an
    // empty value, which differs from none: the next word is then not taken.
    if (!text.starts_with("--") || equals == std::string::npos) return {text, std::nullopt};
    return {text.substr(0, equals), text.substr(equals + 1)};
}

}  // namespace

std::optional<double> parseTimeOfDay(const std::string& text) {
    // HH:MM:SS, two digits each, with an optional fraction of the seconds.
    const auto digitsAt = [&text](std::size_t from, std::size_t count) {
        // An index past the end counts as no digit, so a short text fails here instead of being
        // read beyond its end.
        for (std::size_t i = from; i < from + count; ++i) {
            if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        }
        return true;
    };
    if (text.size() < 8 || !digitsAt(0, 2) || text[2] != ':' || !digitsAt(3, 2) || text[5] != ':' ||
        !digitsAt(6, 2))
        return std::nullopt;
    // Anything after the eighth character must be a point with at least one digit: "12:30:05.2"
    // passes, "12:30:05." does not.
    if (text.size() > 8 && (text[8] != '.' || text.size() == 9 || !digitsAt(9, text.size() - 9)))
        return std::nullopt;
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    // Read from the sixth index on, so the fraction comes along: "01:02:03.5" gives 3600 + 120 +
    // 3.5 = 3723.5.
    const std::optional<double> seconds = parseDecimal(std::string_view(text).substr(6));
    if (hours > 23 || minutes > 59 || !seconds || *seconds >= 60) return std::nullopt;
    return hours * 3600.0 + minutes * 60.0 + *seconds;
}

Result<Options> parseCommandLine(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        Argument argument = splitArgument(arguments[i]);
        if (const FlagOption* flag = findOption(kFlagOptions, argument.name)) {
            if (argument.inlineValue)
                return Error{printableText(argument.name) + " takes no value"};
            options.*flag->field = true;
            continue;
        }
        // The order is optional: a word that names none is the next argument.
        if (argument.name == "--attract") {
            std::optional<AttractOrder> order;
            if (argument.inlineValue) {
                order = attractOrderNamed(*argument.inlineValue);
                if (!order) {
                    return Error{"--attract takes menu or random, not \"" +
                                 printableText(*argument.inlineValue) + "\""};
                }
            } else if (i + 1 < arguments.size()) {
                // Only a look ahead: the index moves on just when the word names an order. In
                // "--attract --speed 2" the word "--speed" stays for the next round.
                order = attractOrderNamed(arguments[i + 1]);
                if (order) ++i;
            }
            options.attract = order.value_or(AttractOrder::Random);
            continue;
        }
        const ValueOption* option = findOption(kValueOptions, argument.name);
        if (option == nullptr) {
            // Nothing is taken without an option before it.
            if (!argument.name.starts_with('-') || argument.name == "-") {
                return Error{"unexpected argument \"" + printableText(argument.name) + "\""};
            }
            return Error{"unknown option \"" + printableText(argument.name) + "\""};
        }
        if (!argument.inlineValue) {
            // The next word is taken as it stands, even if it starts with dashes: "--keys --help"
            // stores "--help" as the script.
            if (i + 1 >= arguments.size()) return Error{argument.name + " needs a value"};
            argument.inlineValue = arguments[++i];
        }
        // The setter's phrase completes the sentence: "--scale 20" gives --scale takes a whole
        // number from 1 to 16, not "20".
        if (std::optional<std::string> takes = option->set(options, *argument.inlineValue)) {
            return Error{argument.name + " takes " + *takes + ", not \"" +
                         printableText(*argument.inlineValue) + "\""};
        }
    }
    if (options.keys && options.keysFile)
        return Error{"--keys and --keys-file cannot be used together"};
    // These two lines form a chain and must keep their order: the root window implies the
    // screensaver, which implies attract mode. The checks below rely on the implied values, so
    // "-root --keys x" is refused as well.
    if (options.rootWindow) options.screensaver = true;
    if (options.screensaver && !options.attract) options.attract = AttractOrder::Random;
    if (options.attract && (options.keys || options.keysFile)) {
        // At most one of the two key options is set by now, as both together were refused above,
        // so naming one is enough.
        return Error{std::string(options.screensaver ? "--screensaver" : "--attract") +
                     " plays its own keys: not with " + (options.keys ? "--keys" : "--keys-file")};
    }
    if (options.rootWindow && options.windowId)
        return Error{"-root and --window-id cannot be used together"};
    if (options.screensaver && options.frontend != "auto" && options.frontend != "window") {
        return Error{"--screensaver draws into an X window: not with --frontend " +
                     printableText(options.frontend)};
    }
    return options;
}

// The front ends come from the same function as the choices in setFrontend's error; the other
// choices are written out here and must follow the setters by hand.
std::string usageText() {
    return "usage: kaleidra [--adapter vga|ega|cga] [--frontend " + frontEndChoices("|") +
           "]\n"
           "                [--speed N|max] [--seed N] [--clock HH:MM:SS[.ff]]\n"
           "                [--keys SCRIPT | --keys-file FILE] [--screenshot FILE.png]\n"
           "                [--text-dump FILE] [--record FILE.gif] [--record-native]\n"
           "                [--linger S] [--scale N] [--fullscreen]\n"
           "                [--graphics auto|symbols|sixel|kitty]\n"
           "                [--attract [menu|random]] [--screensaver] [-root] [--window-id ID]\n"
           "                [--list-effects] [--help] [--version]\n";
}

}  // namespace kaleidra
