// Number conversion on arbitrary text: never a NaN, the whole-entry reading
// agrees with the leading-number reading, and a whole number has the value
// the C library gives the same digits.

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "machine/console/parse_number.h"

using namespace kaleidra;
using kaleidra::fuzz::fail;

namespace {

// The digits of a whole-number entry as the C library spells them: blanks
// cut off and the D exponent written as E.
std::string asCNumber(std::string_view text) {
    std::string clean;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n') continue;
        clean += (c == 'd' || c == 'D') ? 'e' : c;
    }
    return clean;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double leading = parseNumber(text);
    if (std::isnan(leading)) fail("parseNumber gave NaN");
    const std::optional<double> whole = parseWholeNumber(text);
    if (!whole) return 0;
    if (*whole != leading || std::signbit(*whole) != std::signbit(leading)) {
        fail("whole-entry and leading-number readings differ");
    }
    const std::string clean = asCNumber(text);
    if (clean.empty()) {
        if (*whole != 0) fail("a blank entry is not 0");
        return 0;
    }
    errno = 0;
    char* end = nullptr;
    const double expected = std::strtod(clean.c_str(), &end);
    if (end != clean.c_str() + clean.size())
        fail("a whole number the C library reads only in part");
    // Results below the normal range may flush to zero.
    const bool tiny = std::fabs(expected) < DBL_MIN;
    if (tiny ? !(*whole == 0 || *whole == expected) : *whole != expected) {
        fail("value differs from the C library's", clean.c_str());
    }
    return 0;
}
