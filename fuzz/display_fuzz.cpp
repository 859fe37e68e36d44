// The display's primitives with arbitrary coordinates, radii, aspects,
// colours, palettes and windows, on each adapter. An operation may end only
// with "Illegal function call" or "Overflow"; whatever ends it, every pixel
// keeps an attribute the mode has.

#include "fuzz_machine.h"

using namespace kaleidra;
using namespace kaleidra::fuzz;

namespace {

// Picks index this table and kAdapters modulo their sizes, so entries can be added without
// touching the code that draws from them.
constexpr int kModes[] = {0, 1, 2, 7, 9, 12, 13};
constexpr Adapter kAdapters[] = {Adapter::Vga, Adapter::Ega, Adapter::Cga};

// x and y are read in statements of their own because C++ leaves the order of argument evaluation
// open; the same bytes must give the same point under each compiler.
Point point(FuzzInput& in) {
    const bool relative = in.byte() & 1;
    const float x = static_cast<float>(in.number());
    const float y = static_cast<float>(in.number());
    return relative ? offset(x, y) : at(x, y);
}

// An odd byte means no argument and takes nothing more from the input. Once the bytes are used up
// the result is 0.0, not an absent value, since the zero byte is even.
std::optional<double> maybe(FuzzInput& in) {
    if (in.byte() & 1) return std::nullopt;
    return in.number();
}

// A colour: mostly ones the mode has, sometimes any number at all.
double colour(FuzzInput& in) {
    const std::uint8_t pick = in.byte();
    // Picks 0 to 191 give -1 to 15: 16 gives 15 and 17 wraps round to -1, one step below the
    // lowest attribute.
    return pick < 192 ? pick % 17 - 1 : in.number();
}

// One byte chooses the operation and the following ones its arguments. At most one read stands in
// each display call, with the earlier ones in locals, so the order of reads is fixed. Failures
// pass through to the caller.
void runOperation(Display& display, FuzzInput& in) {
    switch (in.byte() % 10) {
        case 0: {
            const std::uint8_t pick = in.byte();
            // 224 is 32 times the seven modes, so each gets an equal share; picks from 224 up pass
            // any number, NaN and infinities included.
            display.setScreenMode(pick < 224 ? kModes[pick % std::size(kModes)] : in.number());
            break;
        }
        case 1: {
            const std::optional<double> first = maybe(in);
            display.setColors(first, maybe(in));
            break;
        }
        case 2: {
            const double attribute = in.number();
            display.setPalette(attribute, in.number());
            break;
        }
        case 3: {
            // Declarators of one declaration are evaluated left to right, so these four reads keep
            // their order.
            const double x1 = in.number(), y1 = in.number(), x2 = in.number(), y2 = in.number();
            display.setWindow(x1, y1, x2, y2, in.byte() & 1);
            break;
        }
        case 4: {
            const Point p = point(in);
            display.plot(p, colour(in));
            break;
        }
        case 5: {
            const Point from = point(in);
            const Point to = point(in);
            const double c = colour(in);
            display.drawLine(from, to, c,
                             in.byte() & 1 ? LineShape::FilledBox : LineShape::Segment);
            break;
        }
        case 6: {
            const Point to = point(in);
            display.lineTo(to, colour(in));
            break;
        }
        case 7:
        case 8: {
            const Point centre = point(in);
            const double radius = in.number();
            const double c = colour(in);
            display.drawEllipse(centre, radius, c, maybe(in));
            break;
        }
        default: {
            const Point seed = point(in);
            const std::optional<double> paint = maybe(in);
            display.floodFill(seed, paint, maybe(in));
            break;
        }
    }
}

void checkPixels(const Display& display) {
    const ModeInfo& info = display.modeInfo();
    // Text modes leave here, before any pixel is read.
    if (info.isText) return;
    for (int y = 0; y < info.height; ++y) {
        for (int x = 0; x < info.width; ++x) {
            // Attributes count from 0, so in a mode with four of them 3 passes and 4 is a finding.
            if (display.pixel(x, y) >= info.attributeCount)
                fail("pixel with an attribute the mode lacks");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    FuzzMachine machine({}, modesOf(kAdapters[in.byte() % std::size(kAdapters)]));
    // Without the empty() test the remaining rounds would read zeros, which select
    // setScreenMode(0), and the drawing would be gone before checkPixels sees it.
    for (int operation = 0; operation < 48 && !in.empty(); ++operation) {
        try {
            // The try stands inside the loop, so an operation that fails is followed by the next
            // one on whatever state it left.
            runOperation(machine.display, in);
        } catch (const ProgramFailure& failure) {
            requireDefinedFailure(failure);
        }
    }
    checkPixels(machine.display);
    return 0;
}
