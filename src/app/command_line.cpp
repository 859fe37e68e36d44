#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace kaleidra {

namespace {

std::optional<double> parseDecimal(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> parseCount(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> parseTimeOfDay(const std::string& text) {
    // HH:MM:SS with an optional fraction of the seconds.
    if (text.size() < 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    const auto hours = parseCount(text.substr(0, 2));
    const auto minutes = parseCount(text.substr(3, 2));
    const auto seconds = parseDecimal(text.substr(6));
    if (!hours || !minutes || !seconds || text[6] < '0' || text[6] > '9' || text[7] < '0' ||
        text[7] > '9')
        return std::nullopt;
    if (*hours > 23 || *minutes > 59 || *seconds < 0 || *seconds >= 60) return std::nullopt;
    return *hours * 3600.0 + *minutes * 60.0 + *seconds;
}

const char* usageText() {
    return "usage: kaleidra [--adapter vga|ega|cga] [--frontend auto|window|terminal|headless]\n"
           "                [--speed N|max] [--seed N] [--clock HH:MM:SS[.ff]]\n"
           "                [--keys SCRIPT | --keys-file FILE] [--screenshot FILE.png]\n"
           "                [--text-dump FILE] [--linger S] [--scale N] [--fullscreen]\n"
           "                [--help] [--version]\n";
}

std::variant<Options, CommandLineError> parseCommandLine(const std::vector<std::string>& arguments) {
    Options options;
    using Setter = std::function<std::optional<std::string>(const std::string&)>;
    const std::map<std::string, Setter> withValue{
        {"--adapter",
         [&](const std::string& v) -> std::optional<std::string> {
             const auto adapter = adapterFromName(v);
             if (!adapter) return "--adapter takes vga, ega or cga, not \"" + v + "\"";
             options.adapter = *adapter;
             return std::nullopt;
         }},
        {"--frontend",
         [&](const std::string& v) -> std::optional<std::string> {
             static const std::map<std::string, Frontend> names{{"auto", Frontend::Auto},
                                                                {"window", Frontend::Window},
                                                                {"terminal", Frontend::Terminal},
                                                                {"headless", Frontend::Headless}};
             const auto found = names.find(v);
             if (found == names.end())
                 return "--frontend takes auto, window, terminal or headless, not \"" + v + "\"";
             options.frontend = found->second;
             return std::nullopt;
         }},
        {"--speed",
         [&](const std::string& v) -> std::optional<std::string> {
             if (v == "max") {
                 options.speed = 0.0;
                 return std::nullopt;
             }
             const auto speed = parseDecimal(v);
             if (!speed || *speed <= 0 || *speed > 1e6)
                 return "--speed takes a number above 0 or max, not \"" + v + "\"";
             options.speed = *speed;
             return std::nullopt;
         }},
        {"--seed",
         [&](const std::string& v) -> std::optional<std::string> {
             const auto seed = parseDecimal(v);
             if (!seed) return "--seed takes a number, not \"" + v + "\"";
             options.seed = *seed;
             return std::nullopt;
         }},
        {"--clock",
         [&](const std::string& v) -> std::optional<std::string> {
             const auto clock = parseTimeOfDay(v);
             if (!clock) return "--clock takes a time of day HH:MM:SS[.ff], not \"" + v + "\"";
             options.clockS = *clock;
             return std::nullopt;
         }},
        {"--keys",
         [&](const std::string& v) -> std::optional<std::string> {
             options.keys = v;
             return std::nullopt;
         }},
        {"--keys-file",
         [&](const std::string& v) -> std::optional<std::string> {
             options.keysFile = v;
             return std::nullopt;
         }},
        {"--screenshot",
         [&](const std::string& v) -> std::optional<std::string> {
             options.screenshot = v;
             return std::nullopt;
         }},
        {"--text-dump",
         [&](const std::string& v) -> std::optional<std::string> {
             options.textDump = v;
             return std::nullopt;
         }},
        {"--linger",
         [&](const std::string& v) -> std::optional<std::string> {
             const auto linger = parseDecimal(v);
             if (!linger || *linger < 0) return "--linger takes seconds, not \"" + v + "\"";
             options.lingerS = *linger;
             return std::nullopt;
         }},
        {"--scale",
         [&](const std::string& v) -> std::optional<std::string> {
             const auto scale = parseCount(v);
             if (!scale || *scale < 1 || *scale > 16)
                 return "--scale takes a whole number from 1 to 16, not \"" + v + "\"";
             options.scale = *scale;
             return std::nullopt;
         }},
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else if (name == "--fullscreen") {
            options.fullscreen = true;
        } else if (const auto setter = withValue.find(name); setter != withValue.end()) {
            if (!inlineValue) {
                if (i + 1 >= arguments.size()) return CommandLineError{name + " needs a value"};
                inlineValue = arguments[++i];
            }
            if (auto error = setter->second(*inlineValue)) return CommandLineError{*error};
            continue;
        } else {
            return CommandLineError{"unknown option \"" + name + "\""};
        }
        if (inlineValue) return CommandLineError{name + " takes no value"};
    }
    if (options.keys && options.keysFile)
        return CommandLineError{"--keys and --keys-file cannot be used together"};
    return options;
}

}  // namespace kaleidra
