// The option parser on arbitrary argument vectors (the bytes cut at each
// NUL): it either gives options within their documented ranges, or one
// line of error that carries no control character and no broken UTF-8 to
// the terminal.

#include <string>
#include <vector>

#include "app/command_line.h"
#include "base/utf8.h"
#include "fuzz_input.h"

using namespace kaleidra;
using kaleidra::fuzz::fail;

namespace {

// Whether the text is what printableText would leave as it is.
bool printable(const std::string& text) { return printableText(text) == text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    const Result<Options> parsed = parseCommandLine(arguments);
    if (!parsed) {
        const std::string& message = parsed.error().message;
        if (message.empty()) fail("empty error");
        if (!printable(message)) fail("raw control characters or broken UTF-8 in", message.c_str());
        return 0;
    }
    const Options& options = *parsed;
    if (options.speed && *options.speed != 0 && (*options.speed < 0.01 || *options.speed > 10000))
        fail("speed out of range");
    if (!(options.lingerS >= 0 && options.lingerS <= 3600)) fail("linger out of range");
    if (options.clockS && !(*options.clockS >= 0 && *options.clockS < 86400))
        fail("clock out of range");
    if (options.scale != 0 && (options.scale < 1 || options.scale > 16)) fail("scale out of range");
    if (options.keys && options.keysFile) fail("both --keys and --keys-file");
    return 0;
}
