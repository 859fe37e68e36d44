#pragma once
// The command line of kaleidra, as the design fixes it.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "display/modes.h"

namespace kaleidra {

enum class Frontend { Auto, Window, Terminal, Headless };

struct Options {
    Adapter adapter = Adapter::Vga;
    Frontend frontend = Frontend::Auto;
    std::optional<double> speed;  // nothing: the front end's default; 0: max
    std::optional<double> seed;
    std::optional<double> clockS;  // time of day at which the headless time line starts
    std::optional<std::string> keys;
    std::optional<std::string> keysFile;
    std::optional<std::string> screenshot;
    std::optional<std::string> textDump;
    double lingerS = 60.0;
    int scale = 0;  // 0: the window picks a size that fits the desktop
    bool fullscreen = false;
    bool help = false;
    bool version = false;
};

struct CommandLineError {
    std::string reason;  // one line
};

std::variant<Options, CommandLineError> parseCommandLine(const std::vector<std::string>& arguments);

// HH:MM:SS or HH:MM:SS.ff as seconds since midnight.
std::optional<double> parseTimeOfDay(const std::string& text);

const char* usageText();

}  // namespace kaleidra
