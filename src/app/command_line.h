#pragma once
// The command line of kaleidra, as the design fixes it.

#include <optional>
#include <string>
#include <vector>

#include "app/attract_script.h"
#include "base/result.h"
#include "machine/adapter/modes.h"

namespace kaleidra {

struct Options {
    Adapter adapter = Adapter::Vga;
    std::string frontend = "auto";  // "auto" or a row of the front-end registry
    std::optional<double> speed;    // nothing: the front end's default; 0: max
    std::optional<double> seed;
    std::optional<double> clockS;  // time of day at which the headless time line starts
    std::optional<std::string> keys;
    std::optional<std::string> keysFile;
    std::optional<std::string> screenshot;
    std::optional<std::string> textDump;
    std::optional<std::string> record;  // an animated GIF of the whole run
    bool recordNative = false;          // recordings at the screen's own size, not 4:3
    double lingerS = 60.0;
    int scale = 0;  // 0: the window picks a size that fits the desktop
    bool fullscreen = false;
    // terminal: how pictures are drawn; "auto": what the terminal answers
    // for (or KALEIDRA_GRAPHICS says)
    std::string graphics = "auto";
    std::optional<AttractOrder> attract;  // the program plays itself
    // Attract mode drawn into an X window that is not ours: the root window
    // (`-root`), a given one, or the screensaver framework's.
    bool screensaver = false;
    bool rootWindow = false;
    std::optional<unsigned long> windowId;
    bool listEffects = false;
    bool help = false;
    bool version = false;
};

// The error is one line, without the program's prefix.
Result<Options> parseCommandLine(const std::vector<std::string>& arguments);

// HH:MM:SS or HH:MM:SS.ff as seconds since midnight.
std::optional<double> parseTimeOfDay(const std::string& text);

std::string usageText();

}  // namespace kaleidra
