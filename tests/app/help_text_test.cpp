// --help: every option on a line of its own, the keys with Esc's shift rules,
// the key-script items and the exit statuses.

#include "app/help_text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "hosts/front_ends.h"

namespace kaleidra {
namespace {

// Checks the help as plain text: indented lines are cut out from under their headings and counted,
// the front-end rows are compared with the registry in its order, and the rest is searched for as
// substrings. Each test asks for the text anew, so the tests share no state. The helper here
// collects from the line equal to the title up to the first empty or unindented one; a title that
// is not found gives an empty list, which the caller's count then catches.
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

// Appends where GCC 12's optimised build misreads `"..." + string` as
// overlapping copies.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) text.append(part);
    return text;
}

TEST(HelpText, EveryOptionOnALineOfItsOwn) {
    const std::string help = helpText();
    const std::vector<std::string> options = sectionOf(help, "Options:");
    // A description wrapped onto a second line fails here too, since that line would not start
    // with a dash after two spaces.
    for (const std::string& line : options) EXPECT_TRUE(line.starts_with("  -")) << line;
    // The space that ends "--keys " and "--record " keeps them from also matching --keys-file and
    // --record-native, which would make their count 2.
    const char* names[] = {"--adapter",   "--frontend",   "--speed",         "--seed",
                           "--clock",     "--keys ",      "--keys-file",     "--screenshot",
                           "--text-dump", "--record ",    "--record-native", "--linger",
                           "--scale",     "--fullscreen", "--list-effects",  "--help, -h",
                           "--version",   "--attract",    "--screensaver",   "-root",
                           "--window-id", "--graphics"};
    for (const char* name : names) {
        std::size_t lines = 0;
        for (const std::string& line : options) lines += line.starts_with("  " + std::string(name));
        EXPECT_EQ(lines, 1u) << name;
    }
    // With each name found on exactly one line, equal totals mean the help has no option missing
    // from the list above, so a new option needs its name there.
    EXPECT_EQ(options.size(), std::size(names));
}

// The usage line, --help and the --frontend error all name every row of the
// registry, built or not; --help says which this build leaves out.
TEST(HelpText, EveryFrontEndFromTheRegistry) {
    const std::string help = helpText();
    std::vector<std::string> listed;
    std::istringstream in(help);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("Front ends")) {
            inside = true;
            std::getline(in, line);  // the heading's second line
        } else if (inside && line.starts_with("  ")) {
            listed.push_back(line);
        } else {
            inside = false;
        }
    }
    // Must stop the test on a mismatch, because the loop below uses positions in the listed rows
    // as indexes into the registry.
    ASSERT_EQ(listed.size(), frontEnds().size()) << help;
    std::string choices = "auto";
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const FrontEnd& row = frontEnds()[i];
        // The 3 covers two leading spaces and one after the name: a three-letter name compares six
        // characters, and the last space rules out a longer name with the same start.
        EXPECT_EQ(listed[i].substr(0, row.name.size() + 3), joined({"  ", row.name, " "}))
            << listed[i];
        EXPECT_NE(listed[i].find(row.summary), std::string::npos) << listed[i];
        EXPECT_EQ(listed[i].ends_with("(not in this build)"), !row.built()) << listed[i];
        EXPECT_LE(listed[i].size(), 80u) << listed[i];
        // Grows in registry order from "auto", one "|" and name per row, into the exact text
        // sought in the usage line.
        choices = joined({choices, "|", row.name});
    }
    EXPECT_NE(usageText().find(joined({"[--frontend ", choices, "]"})), std::string::npos);
    const Result<Options> wrong = parseCommandLine({"--frontend", "nope"});
    // The message may be read only from a failed parse, so a success ends the test here.
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().message.find(frontEndChoices(", ", " or ")), std::string::npos);
}

TEST(HelpText, KeysScriptItemsAndStatuses) {
    const std::string help = helpText();
    // These are found anywhere in the text; the spaces around the status digits keep a digit
    // inside another word or number from matching.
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
