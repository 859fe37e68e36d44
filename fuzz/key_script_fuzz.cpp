// The key-script parser on arbitrary bytes: it either names a fault inside
// the script with a short reason, or gives items that the headless host can
// play (waits in range, captures and recordings with a file name).

#include <cmath>
#include <string_view>
#include <variant>

#include "fuzz_input.h"
#include "hosts/script/key_script.h"

using namespace kaleidra;
using kaleidra::fuzz::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = parseKeyScript(text);
    if (!parsed) {
        const KeyScriptError* error = &parsed.error();
        if (error->position >= size) fail("fault position past the end of the script");
        // Names in messages are cut short, so a runaway brace gives one line.
        if (error->reason.empty() || error->reason.size() > 200) fail("fault reason empty or long");
        if (error->reason.find('\n') != std::string::npos) fail("fault reason of several lines");
        return 0;
    }
    const KeyScript& script = *parsed;
    if (script.items.size() > size) fail("more items than bytes");
    for (const ScriptItem& item : script.items) {
        if (const auto* wait = std::get_if<ScriptWait>(&item)) {
            if (!std::isfinite(wait->seconds) || wait->seconds < 0 || wait->seconds > 1e6) {
                fail("wait out of range");
            }
        } else if (const auto* capture = std::get_if<ScriptCapture>(&item)) {
            if (capture->path.empty()) fail("capture without a file name");
        } else if (const auto* record = std::get_if<ScriptRecord>(&item)) {
            if (record->path.empty()) fail("recording without a file name");
        }
    }
    return 0;
}
