// --help: every option on a line of its own, the keys with Esc's shift rules,
// the key-script items and the exit statuses.

#include "app/help_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kaleidra {
namespace {

std::vector<std::string> sectionOf(const std::string& text, const std::string& title) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line == title) {
            inside = true;
        } else if (inside && (line.empty() || line[0] != ' ')) {
            break;
        } else if (inside) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(HelpText, EveryOptionOnALineOfItsOwn) {
    const std::string help = helpText();
    const std::vector<std::string> options = sectionOf(help, "Options:");
    for (const std::string& line : options) EXPECT_TRUE(line.starts_with("  -")) << line;
    const char* names[] = {"--adapter",   "--frontend",   "--speed",         "--seed",
                           "--clock",     "--keys ",      "--keys-file",     "--screenshot",
                           "--text-dump", "--record ",    "--record-native", "--linger",
                           "--scale",     "--fullscreen", "--list-effects",  "--help, -h",
                           "--version"};
    for (const char* name : names) {
        std::size_t lines = 0;
        for (const std::string& line : options) lines += line.starts_with("  " + std::string(name));
        EXPECT_EQ(lines, 1u) << name;
    }
    EXPECT_EQ(options.size(), std::size(names));
}

TEST(HelpText, KeysScriptItemsAndStatuses) {
    const std::string help = helpText();
    for (const char* part : {"Esc",
                             "Shift",
                             "Caps Lock off",
                             "after Enter or the next key",
                             "Alt+Enter",
                             "F12",
                             "Ctrl+C",
                             "{Enter}",
                             "{F1}..{F12}",
                             "{Shift+Esc}",
                             "{wait S}",
                             "{idle}",
                             "{shot FILE}",
                             "{text FILE}",
                             "{{",
                             "Exit status:",
                             "  0 ",
                             "  1 ",
                             "  2 ",
                             "  3 ",
                             "128+N"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace kaleidra
