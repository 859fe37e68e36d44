#pragma once
// The key-script language of `--keys` and `--keys-file`: characters typed as
// keys, braces for named keys, waits and screen captures.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "display/key_event.h"

namespace kaleidra {

struct ScriptWait {
    double seconds;  // the following items come this long after the one before
};
struct ScriptIdle {};  // the following items come once the program waits for a key
struct ScriptShot {
    std::string path;
};
struct ScriptTextDump {
    std::string path;
};

using ScriptItem = std::variant<KeyEvent, ScriptWait, ScriptIdle, ScriptShot, ScriptTextDump>;

struct KeyScript {
    std::vector<ScriptItem> items;
};

struct KeyScriptError {
    std::size_t position;  // 0-based byte offset of the fault in the script
    std::string reason;
};

// Parses a script; on a fault returns the error naming its position.
std::variant<KeyScript, KeyScriptError> parseKeyScript(std::string_view text);

}  // namespace kaleidra
