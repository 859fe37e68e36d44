#pragma once
// The key-script language of `--keys` and `--keys-file`: characters typed as
// keys, braces for named keys, waits, screen captures and recordings.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "capture/capture.h"
#include "capture/output_file.h"
#include "machine/console/key_event.h"

namespace kaleidra {

// Plain characters in a row, each typed as the key of its CP437 code with no
// shift state: one byte a key, so a script of megabytes stays small.
struct ScriptText {
    std::string codes;
};
struct ScriptWait {
    double seconds;  // the following items come this long after the one before
};
struct ScriptIdle {};   // the following items come once the program waits for a key
struct ScriptCapture {  // {shot FILE} or {text FILE}
    CaptureKind kind;
    std::string path;
};

struct ScriptRecord {  // {record FILE}: ends the script's recording if one runs, starts one
    std::string path;
};
struct ScriptStop {};  // {stop}: ends the script's recording

using ScriptItem = std::variant<KeyEvent, ScriptText, ScriptWait, ScriptIdle, ScriptCapture,
                                ScriptRecord, ScriptStop>;

struct KeyScript {
    std::vector<ScriptItem> items;
};

struct KeyScriptError {
    std::size_t position;  // 0-based byte offset of the fault in the script
    std::string reason;
};

// Parses a script; on a fault the error names its position.
Result<KeyScript, KeyScriptError> parseKeyScript(std::string_view text);

// The longest key file read: far beyond any real script, so that an endless
// one (/dev/zero) is refused with a message instead of taking all memory.
inline constexpr std::size_t kMaxKeyFileBytes = std::size_t{256} << 20;

struct KeyFile {
    std::string text;
    std::optional<FileIdentity> identity;  // a regular file's, which no output may be
};

// The whole of a key file (a pipe or device included); the error says
// "cannot read key script <path>: <reason>".
Result<KeyFile> readKeyFile(const std::string& path);

}  // namespace kaleidra
