// Every key the terminal's decoder gives the program has a name in key
// scripts: the escape sequences of cursor, editing and function keys, with
// and without shift states.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "machine/console/key_names.h"

namespace kaleidra {
namespace {

TEST(TerminalKeyDecoder, EveryKeyItGivesHasAScriptName) {
    std::vector<std::string> sequences;
    for (char final = 'A'; final <= 'Z'; ++final) {
        sequences.push_back(std::string("\x1b[") + final);
        sequences.push_back(std::string("\x1bO") + final);
        sequences.push_back(std::string("\x1b[1;2") + final);
    }
    for (int number = 1; number <= 34; ++number) {
        sequences.push_back("\x1b[" + std::to_string(number) + "~");
        sequences.push_back("\x1b[" + std::to_string(number) + ";5~");
    }
    sequences.insert(sequences.end(), {"\r", "\x1b", "\x7f", "\t"});
    int named = 0;
    for (const std::string& bytes : sequences) {
        KeyDecoder decoder;
        std::vector<KeyEvent> keys;
        decoder.feed(bytes, keys);
        decoder.flush(keys);
        for (const KeyEvent& key : keys) {
            if (!key.isExtended() && key.character >= 32 && key.character != 127) continue;
            EXPECT_TRUE(scriptNameOf(key)) << "sequence ESC" << bytes.substr(1) << " gives "
                                           << int{key.character} << "/" << int{key.scanCode};
            ++named;
        }
    }
    EXPECT_GE(named, 20);
}

}  // namespace
}  // namespace kaleidra
