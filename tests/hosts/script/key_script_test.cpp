/*
 * Checks the key script parser through text: a parsed script is written out as one line and
 * compared with the line expected for it. One describe overload takes the whole result and calls
 * the other for each item, which hands every key to describeKey, so items of different types can
 * be compared as plain strings. Scripts that must be refused are checked by the fault's position
 * and a fragment of its reason. Two further tests feed scripts of several million characters, one
 * valid and one faulty.
 */
#include "hosts/script/key_script.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>

namespace kaleidra {
namespace {

// A compact form of the items: `a/30` a character and its scan code (`#130/0`
// for codes outside printable ASCII), `x59` an extended key, `SC:` the
// modifiers (Shift, Ctrl, Alt, NumLock, CapsLock as S C A N L), then
// `wait[0.5]`, `idle`, `shot[FILE]`, `text[FILE]`, `record[FILE]`, `stop`.
std::string describeKey(const KeyEvent& value) {
    std::ostringstream out;
    const char* letters = "SCANL";
    bool any = false;
    // Letters come out in bit order, not in the order the script names them: {Alt+Shift+A} has
    // bits 0 and 2 set and reads as SA:A/30.
    for (int bit = 0; bit < 5; ++bit) {
        if (value.modifiers & (1 << bit)) {
            out << letters[bit];
            any = true;
        }
    }
    if (any) {
        out << ':';
    }
    // The unary plus makes a byte-sized code print as a number instead of as a character.
    if (value.isExtended()) {
        // Codes 33 to 126 print as themselves. Space is left out and reads as #32, because a bare
        // space already separates the items.
        out << 'x' << +value.scanCode;
    } else if (value.character > 32 && value.character < 127) {
        out << static_cast<char>(value.character) << '/' << +value.scanCode;
    } else {
        out << '#' << +value.character << '/' << +value.scanCode;
    }
    return out.str();
}

// A run of plain characters reads as the keys it types.
std::string describe(const ScriptItem& item) {
    std::ostringstream out;
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, KeyEvent>) {
                out << describeKey(value);
            } else if constexpr (std::is_same_v<T, ScriptText>) {
                // One item can hold several characters, so "a7. " gives four keys here. The cast
                // keeps a code such as 130 positive even where the stored characters are signed.
                for (std::size_t i = 0; i < value.codes.size(); ++i) {
                    if (i > 0) out << ' ';
                    out << describeKey(characterKey(static_cast<std::uint8_t>(value.codes[i])));
                }
            } else if constexpr (std::is_same_v<T, ScriptWait>) {
                // The stream's default of six significant digits turns 1000000 into 1e+06, which
                // the expected text has to match.
                out << "wait[" << value.seconds << ']';
            } else if constexpr (std::is_same_v<T, ScriptIdle>) {
                out << "idle";
            } else if constexpr (std::is_same_v<T, ScriptRecord>) {
                out << "record[" << value.path << ']';
            } else if constexpr (std::is_same_v<T, ScriptStop>) {
                out << "stop";
            } else {
                // The last branch takes whatever alternative is left and needs it to have a kind
                // and a path; another item type without them would not compile until it gets a
                // branch of its own.
                out << (value.kind == CaptureKind::Screenshot ? "shot[" : "text[") << value.path
                    << ']';
            }
        },
        item);
    return out.str();
}

std::string describe(const Result<KeyScript, KeyScriptError>& result) {
    if (!result) {
        // A refused script gives a line that matches no expected item list, so a failed comparison
        // shows the parser's own reason.
        return "error at " + std::to_string(result.error().position) + ": " + result.error().reason;
    }
    std::string text;
    for (const ScriptItem& item : result->items) {
        if (!text.empty()) text += ' ';
        text += describe(item);
    }
    return text;
}

TEST(KeyScriptTest, ParsesValidScripts) {
    struct Case {
        std::string_view script;
        std::string_view items;
    };
    // A doubled opening brace types one brace, while a closing brace outside an item is an
    // ordinary character. Key names ignore case, but a single character keeps its own. Line breaks
    // and a leading byte order mark type nothing. The last script is split into two literals so
    // that the hex escape does not swallow the letter a.
    const Case cases[] = {
        {"", ""},
        {"a7. ", "a/30 7/8 ./52 #32/57"},
        {"A!", "A/30 !/2"},
        {"{Enter}{Esc}{Tab}{Backspace}{Space}", "#13/28 #27/1 #9/15 #8/14 #32/57"},
        {"{enter}{ESC}{bAcKsPaCe}", "#13/28 #27/1 #8/14"},
        {"{Up}{Down}{Left}{Right}{Home}{End}{Del}", "x72 x80 x75 x77 x71 x79 x83"},
        {"{F1}{f2}{F10}{F11}{F12}", "x59 x60 x68 x133 x134"},
        {"{Shift+Esc}{Ctrl+Esc}{Alt+Esc}{NumLock+Esc}{CapsLock+Esc}",
         "S:#27/1 C:#27/1 A:#27/1 N:#27/1 L:#27/1"},
        {"{Ctrl+Alt+Del}{ctrl+a}{SHIFT+f12}{Shift+Space}", "CA:x83 C:a/30 S:x134 S:#32/57"},
        {"{a}{ }{+}{Shift++}{Alt+Shift+A}", "a/30 #32/57 +/13 S:+/13 SA:A/30"},
        {"{{x}", "{/26 x/45 }/27"},
        {"{{{{", "{/26 {/26"},
        {"{}}{Alt+}}{Shift+{}", "}/27 A:}/27 S:{/26"},
        {"{wait 0.5}{wait 2}{Wait .25}{wait 3.}{wait 0}{wait 1000000}",
         "wait[0.5] wait[2] wait[0.25] wait[3] wait[0] wait[1e+06]"},
        {"a{idle}{IDLE}b", "a/30 idle idle b/48"},
        {"{shot  out/a b.png }{text t.txt}{Shot x}", "shot[out/a b.png] text[t.txt] shot[x]"},
        {"{record a.gif}1{STOP}{Record b c.gif}{record d.gif}{stop}",
         "record[a.gif] 1/2 stop record[b c.gif] record[d.gif] stop"},
        {"{record a.gif}", "record[a.gif]"},
        {"{wait\t1}", "wait[1]"},
        {"a\nb\r\n{Enter}\n", "a/30 b/48 #13/28"},
        {"\xEF\xBB\xBF"
         "a",
         "a/30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(parseKeyScript(c.script)), c.items) << "script: " << c.script;
    }
}

TEST(KeyScriptTest, TypesUtf8AsCp437Codes) {
    EXPECT_EQ(describe(parseKeyScript("\u00E9\u2502")), "#130/0 #179/0");
    EXPECT_EQ(describe(parseKeyScript("{Alt+\u00E9}{\u2502}")), "A:#130/0 #179/0");
}

TEST(KeyScriptTest, ReportsFaultsWithTheirPosition) {
    struct Case {
        std::string_view script;
        std::size_t position;
        std::string_view word;  // part of the reason
    };
    // Positions count from zero and point at the opening brace of the faulty item, not at the bad
    // word inside it. In "ab{{{" the braces at 2 and 3 make one typed brace, so the unclosed item
    // starts at 4; the second {stop} starts at 14 + 6 = 20. The UTF-8 cases cover a cut-off
    // sequence, a stray continuation byte, an overlong form, a surrogate and a value above
    // U+10FFFF.
    const Case cases[] = {
        {"ab{Foo}", 2, "unknown key name \"Foo\""},
        {"{Shift+Foo}", 0, "unknown key name \"Foo\""},
        {"{Hyper+a}", 0, "unknown modifier \"Hyper\""},
        {"{Shift+}", 0, "missing key"},
        {"{+Esc}", 0, "unknown key name"},
        {"{Enter", 0, "unclosed"},
        {"ab{{{", 4, "unclosed"},
        {"x{Enter\n}", 1, "unclosed"},
        {"a{}", 1, "empty"},
        {"a{wait -1}", 1, "seconds"},
        {"{wait}", 0, "seconds"},
        {"{wait abc}", 0, "seconds"},
        {"{wait 1e-3}", 0, "seconds"},
        {"{wait 1.2.3}", 0, "seconds"},
        {"{wait .}", 0, "seconds"},
        {"{wait 1000000.5}", 0, "seconds"},
        {"{wait 0x10}", 0, "seconds"},
        {"{idle now}", 0, "no argument"},
        {"{shot  }", 0, "file name"},
        {"{text}", 0, "file name"},
        {"{record}", 0, "file name"},
        {"a{stop}", 1, "no {record}"},
        {"{record a.gif}{stop}{stop}", 20, "no {record}"},
        {"{record a.gif}{stop now}", 14, "no argument"},
        {"{shot a\x01}", 0, "control"},
        {"ab\tc", 2, "control"},
        {"a\x01", 1, "control"},
        {"a\x7F", 1, "control"},
        {"xy\xC3", 2, "UTF-8"},
        {"x\x80", 1, "UTF-8"},
        {"\xC0\xAF", 0, "UTF-8"},
        {"\xED\xA0\x80", 0, "UTF-8"},
        {"\xF4\x90\x80\x80", 0, "UTF-8"},
        {"ab\u20AC", 2, "U+20AC has no CP437 form"},
        {"{Ctrl+\u20AC}", 0, "U+20AC has no CP437 form"},
    };
    for (const Case& c : cases) {
        const auto result = parseKeyScript(c.script);
        // Stops at the first script that is wrongly accepted, since the lines below read an error
        // that only a refused script has.
        ASSERT_FALSE(result) << "script: " << c.script << " gave " << describe(result);
        const KeyScriptError* error = &result.error();
        EXPECT_EQ(error->position, c.position) << "script: " << c.script;
        EXPECT_NE(error->reason.find(c.word), std::string::npos)
            << "script: " << c.script << " reason: " << error->reason;
    }
}

std::string repeated(std::string_view chunk, std::size_t times) {
    std::string text;
    text.reserve(chunk.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += chunk;
    }
    return text;
}

TEST(KeyScriptTest, ParsesMultiMegabyteScripts) {
    constexpr std::size_t kTimes = 100'000;  // about 4 MB
    const std::string chunk = "ab{Enter}{wait 0.5}\u00E9{Ctrl+Alt+Del}{shot s.png}\n";
    const auto result = parseKeyScript(repeated(chunk, kTimes));
    ASSERT_TRUE(result) << describe(result);
    const KeyScript* script = &*result;
    // "ab" and "\u00E9" are runs of plain characters: one item each.
    ASSERT_EQ(script->items.size(), 6 * kTimes);
    // Counting back from the end, the last chunk's items are the shot, the deletion key and then
    // this character, so a slip anywhere earlier would show here.
    EXPECT_EQ(describe(script->items[6 * kTimes - 3]), "#130/0");
}

TEST(KeyScriptTest, FaultInAHugeScriptIsPlacedAndQuotedShort) {
    const std::string lines = repeated("\n", 3'000'000);
    const std::string script = lines + "{" + repeated("a", 3'000'000) + "}";
    const auto result = parseKeyScript(script);
    ASSERT_FALSE(result);
    const KeyScriptError* error = &result.error();
    // The line breaks type no keys but still count towards the position, which is 3,000,000 here.
    EXPECT_EQ(error->position, lines.size());
    EXPECT_NE(error->reason.find("unknown key name"), std::string::npos);
    // The unknown name is three million letters long, so the reason can only stay under 100
    // characters if it quotes a shortened form.
    EXPECT_LT(error->reason.size(), 100u) << error->reason.substr(0, 200);
}

}  // namespace
}  // namespace kaleidra
