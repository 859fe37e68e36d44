/*
 * Builds the text for --help as one string, out of fixed blocks worded by hand and lines generated
 * at each call. The key names and the front ends are read from their tables, so those lists follow
 * the tables rather than a copy kept here. helpText() joins the pieces in a set order, and the
 * fixed blocks are cut where generated lines go in, so a block may end in the middle of a section.
 * Nothing is kept between calls.
 */
#include "app/help_text.h"

#include <algorithm>
#include <string>

#include "app/command_line.h"
#include "hosts/front_ends.h"
#include "machine/console/key_names.h"

namespace kaleidra {

namespace {

// The Options section opened here is not finished: kOptions goes on with --speed in the same
// layout, each description starting after 27 characters.
constexpr const char* kIntroduction =
    "\n"
    "A classic PC graphics demonstration: type the number of an effect at the\n"
    "menu and press Enter; 98 is the help, 99 a random effect, 00 then y quits.\n"
    "\n"
    "Options:\n"
    "  --adapter vga|ega|cga    the emulated display adapter (default vga)\n"
    "  --frontend NAME          where to show the screen (default auto: see below)\n";

// The key table's names, wrapped; the function keys as one range.
// Built by appending: GCC 12's optimised builds misread concatenations and
// short assignments here as overlapping copies (-Wrestrict).
std::string keyNameLines() {
    // `text` takes the finished rows, `line` is the row being filled. It starts with one space and
    // each item brings another, so a row is indented by two like the entries around it.
    std::string text;
    std::string line = " ";
    for (const NamedKey& named : namedKeys()) {
        const std::string_view name = named.scriptName;
        std::string item = "{";
        item += name;
        // F1 stands for the whole range and becomes {F1}..{F12}; another name is just put in
        // braces.
        item += name == "F1" ? "}..{F12}" : "}";
        // The test goes by the first letter and the length: a bare F stays, while F2 and each
        // longer name starting with F are left out, as the F1 item covers them.
        if (name.size() > 1 && name[0] == 'F' && name != "F1") continue;
        // Counts the space before the item, so a row never grows past 78 by joining: a row of 70
        // takes an item of 7 (70 + 1 + 7 = 78), but one of 8 starts a new row.
        if (line.size() + 1 + item.size() > 78) {
            text += line;
            text += '\n';
            line.resize(1);  // the indent
        }
        line += ' ';
        line += item;
    }
    // The loop writes a row out only when the next item does not fit, so the last row is still
    // pending here.
    text += line;
    text += '\n';
    return text;
}

// One line per row of the registry, saying which this build leaves out.
std::string frontEndLines() {
    std::string text =
        "\nFront ends (--frontend NAME; auto: the window where one can open, else the\n"
        "terminal):\n";
    for (const FrontEnd& frontEnd : frontEnds()) {
        std::string line = "  " + std::string(frontEnd.name);
        // Pads the name so that summaries line up after 13 characters: "  window" is 8 long and
        // gets 5 spaces. A name of 11 or more makes the row longer instead, and the + 1 still
        // keeps one space before the summary.
        line.resize(std::max<std::size_t>(line.size() + 1, 13), ' ');
        line += frontEnd.summary;
        // Such a front end stays listed but marked: auto passes over it, and asking by name for
        // one that has a screen ends with status 2.
        if (!frontEnd.built()) line += " (not in this build)";
        text += line + "\n";
    }
    return text;
}

// Defaults and limits are repeated here by hand and have to follow the code that applies them,
// such as machineConfigFor() in run.cpp for --speed. The block stops inside "Key scripts", right
// where the key names come in.
constexpr const char* kOptions =
    "  --speed N|max            N times a period PC's pace, 0.01 to 10000 (default 1)\n"
    "  --seed N                 seed the random numbers with N, not the clock\n"
    "  --clock HH:MM:SS[.ff]    the time of day the headless clock starts at\n"
    "  --keys SCRIPT            type this key script (see below)\n"
    "  --keys-file FILE         type the key script in FILE\n"
    "  --screenshot FILE.png    save the screen as PNG as the run ends (- stdout)\n"
    "  --text-dump FILE         save the character grid as text as the run ends\n"
    "  --record FILE.gif        record the run as an animated GIF (exact colours, 4:3)\n"
    "  --record-native          record at the screen's own size, not 4:3\n"
    "  --linger S               headless: S s past the script ends it (default 60)\n"
    "  --scale N                window: N times 640x480 (default: fit the desktop)\n"
    "  --fullscreen             window: start full screen\n"
    "  --graphics METHOD        terminal: auto (the best), symbols, sixel or kitty\n"
    "  --attract [menu|random]  play by itself, in menu or shuffled order (default)\n"
    "  --screensaver            attract mode in the screensaver's X window, no keys\n"
    "  -root, --root            the screensaver on the root window\n"
    "  --window-id ID           the screensaver in X window ID (decimal or 0x hex)\n"
    "  --list-effects           list the menu entries, a tab-separated line each\n"
    "  --help, -h               show this help\n"
    "  --version                show the version\n"
    "In attract mode any key or a click stops it at the menu; headless, it plays\n"
    "one cycle and ends with status 0. XSCREENSAVER_WINDOW implies --screensaver.\n"
    "Headless runs go at --speed max unless told (attract mode at 1); --linger\n"
    "takes 0 to 3600 s, counted from the script's last item once nothing more can\n"
    "come, drawing time aside. The lines of --list-effects: number, name, T if a\n"
    "key stops it, how it ends (key, menu or run), gallery answer, gallery shot\n"
    "time (or \"key\"), menu text.\n"
    "Outputs are written however the run ends, any signal that would end the\n"
    "program included (TERM, INT, HUP, QUIT, PIPE, USR1, ...), which then ends it;\n"
    "an output waiting for a reader (a FIFO) is given up once a signal came.\n"
    "/dev/stdout, /dev/fd/N and the like are written through that descriptor.\n"
    "\n"
    "Keys:\n"
    "  Esc                      ends the program at its next step (with Shift,\n"
    "                           Ctrl, Alt, Num Lock and Caps Lock off); at a prompt\n"
    "                           or a key wait, after Enter or the next key\n"
    "  Alt+Enter                window: toggle full screen\n"
    "  F12                      window: save kaleidra-DATE-TIME.png (title says so)\n"
    "  Shift+F12                window: start/stop recording kaleidra-DATE-TIME.gif\n"
    "  Ctrl+C                   terminal: end at once\n"
    "  Ctrl+Z                   terminal: suspend (fg resumes)\n"
    "\n"
    "Key scripts:\n"
    "  a 7 . (space)            that key\n";

// Picks up "Key scripts" after the generated names. The exit statuses restate what
// runCommandLine() returns: a caught signal wins over the run's own status (signal 2 gives 130),
// and a lost output turns a 0 into 1 but leaves a 3 alone.
constexpr const char* kScriptItems =
    "  {Shift+Esc} {Ctrl+X} {Alt+X} {NumLock+X} {CapsLock+X}\n"
    "                           a key with that shift state\n"
    "  {wait S}                 what follows comes S seconds later\n"
    "  {idle}                   what follows comes once the program waits for a key\n"
    "  {shot FILE} {text FILE}  save a screenshot / text dump at that moment\n"
    "  {record FILE} {stop}     start / stop recording an animated GIF (a new\n"
    "                           {record} stops the one before)\n"
    "  {{                       a literal {\n"
    "\n"
    "Environment:\n"
    "  KALEIDRA_GRAPHICS=...    terminal: as --graphics (the option wins)\n"
    "  COLORTERM=truecolor      terminal: 24-bit colour (else asked, or from TERM)\n"
    "  LC_ALL, LC_CTYPE, LANG   terminal: UTF-8, else ASCII only\n"
    "\n"
    "Exit status:\n"
    "  0    quit, Esc or the window closed\n"
    "  1    a failure (\"Illegal function call\", \"Overflow\", ...) or a lost output\n"
    "  2    a bad command line, or no front end could start\n"
    "  3    headless: the key script was used up while the program waited for a\n"
    "       key, or its linger time passed after the script's last item\n"
    "  128+N  signal N ended it (outputs written)\n";

}  // namespace

// The order carries meaning: moving a piece would put options or key items under the wrong
// heading.
std::string helpText() {
    std::string text = usageText();
    text += kIntroduction;
    text += kOptions;
    text += keyNameLines();
    text += kScriptItems;
    text += frontEndLines();
    return text;
}

}  // namespace kaleidra
