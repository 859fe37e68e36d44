/*
 * Keeps the state of the emulated screen and carries out the drawing, colour and text operations
 * on it. Each graphics call steps first, refuses text modes, resolves relative points, tells the
 * observer, maps to pixels and picks the colour; only then does it draw, move the current point,
 * raise version_ and charge the pixels written. A failing argument therefore leaves the picture as
 * it was. The text calls neither step nor charge, so that is left to their callers. frame()
 * describes the result through pointers into the live buffers.
 */
#include "machine/adapter/display.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "machine/adapter/font.h"
#include "machine/arguments.h"
#include "machine/failure.h"
#include "machine/invariant.h"
#include "machine/numbers.h"

namespace kaleidra {

namespace {

// What rounds into -32768 .. 32767; NaN and infinities fail too.
inline int pixelCoordinate(double value) {
    // With ties going to even, -32768.5 becomes -32768 and is let in, while 32767.5 would become
    // 32768 and is not. The test is negated because comparisons with NaN are false.
    if (!(value >= -32768.5 && value < 32767.5)) [[unlikely]]
        failOverflow();
    return nearestInt(value);
}

}  // namespace

Display::Display(StepService& steps, ModeSet modes) : steps_(steps), modes_(modes) {
    // A mode is entered before the display is attached as a frame source, since frame() needs
    // mode_ set and the cursor inside a grid. Mode 0 must be in the mode table.
    enterMode(*findMode(0));
    steps_.attachFrameSource(this);
}

// Resets all that belongs to a mode. The mode, colours and grid size must be set before
// clearText(), which sizes and fills the cells from them and raises version_. Only the address of
// `info` is kept, so it must outlive its time as the current mode.
void Display::enterMode(const ModeInfo& info) {
    mode_ = &info;
    pixels_.blank(info.isText ? 0 : static_cast<std::size_t>(info.width) * info.height);
    dac_ = defaultDac(info.mode);
    paletteStale_ = true;
    foreground_ = info.defaultForeground;
    background_ = 0;
    window_.reset();
    currentX_ = static_cast<float>(info.width / 2);
    currentY_ = static_cast<float>(info.height / 2);
    textRows_ = info.textRows;
    textColumns_ = info.textColumns;
    cursor_ = Cursor{};
    clearText();
}

void Display::setScreenMode(double mode) {
    steps_.step();
    const int n = integerArgument(mode);
    const ModeInfo* info = findMode(n);
    if (info == nullptr) failIllegalFunctionCall();
    // A number that names no mode is an illegal call; a real mode outside the set given at
    // construction is reported separately, by its own exception.
    if (!offers(modes_, n)) throw ModeUnavailable();
    // Asking for the current mode again keeps the picture, palette, window and cursor.
    if (n != mode_->mode) enterMode(*info);
    steps_.chargeDrawing(0);
}

// The mode decides what the two arguments mean: an attribute to draw with, or a new colour for DAC
// entries. An absent argument leaves its setting alone.
void Display::setColors(std::optional<double> first, std::optional<double> second) {
    steps_.step();
    paletteStale_ = true;  // before any change, in case a later argument fails
    switch (mode_->mode) {
        case 0:
            // Values from 16 up are the same 16 colours with blinking added; textAttribute()
            // splits the two.
            if (first) foreground_ = rangedArgument(*first, 0, 31);
            if (second) background_ = rangedArgument(*second, 0, 15);
            break;
        case 1:
            if (first) dac_[0] = standardDacColour(rangedArgument(*first, 0, 15));
            if (second) {
                // Only the lowest bit picks the set, so 4 chooses set 0 and 5 chooses set 1. The
                // set fills entries 1 to 3; entry 0 is the background, which the first argument
                // changes.
                const auto set = cgaPaletteSet(rangedArgument(*second, 0, 255) & 1);
                for (int i = 0; i < 3; ++i) dac_[1 + i] = standardDacColour(set[i]);
            }
            break;
        case 7:
            if (first) foreground_ = rangedArgument(*first, 0, 15);
            // The background is attribute 0, so recolouring its DAC entry changes every pixel
            // holding 0 without touching the pixel buffer.
            if (second) dac_[0] = standardDacColour(rangedArgument(*second, 0, 15));
            break;
        case 9:
            if (first) foreground_ = rangedArgument(*first, 0, 15);
            if (second) dac_[0] = egaDacColour(rangedArgument(*second, 0, 63));
            break;
        case 12:
        case 13:
            // Tested before the first argument is applied, so that a refused call leaves
            // foreground_ unchanged.
            if (second) failIllegalFunctionCall();
            if (first) foreground_ = rangedArgument(*first, 0, mode_->attributeCount - 1);
            break;
        default:  // mode 2 has fixed colours
            if (first || second) failIllegalFunctionCall();
            break;
    }
    ++version_;
    steps_.chargeDrawing(0);
}

void Display::setPalette(double attribute, double value) {
    steps_.step();
    paletteStale_ = true;
    if (mode_->paletteKind == PaletteKind::None) failIllegalFunctionCall();
    const int index = rangedArgument(attribute, 0, mode_->attributeCount - 1);
    switch (mode_->paletteKind) {
        case PaletteKind::Standard16:
            dac_[index] = standardDacColour(rangedArgument(value, 0, 15));
            break;
        case PaletteKind::Ega64:
            dac_[index] = egaDacColour(rangedArgument(value, 0, 63));
            break;
        case PaletteKind::Rgb18: {
            // The bound is 2^24, which also keeps the conversion to 32 bits defined.
            if (!std::isfinite(value) || value < 0 || value >= 16777216.0)
                failIllegalFunctionCall();
            const auto packed = static_cast<std::uint32_t>(nearestEven(value));
            // Each of the three bytes is a level from 0 to 63, and the mask finds a byte above
            // that. The comparison catches what the mask misses: 16777215.5 passes the range test,
            // rounds to 0x1000000 and has none of the masked bits.
            if ((packed & 0xC0C0C0u) != 0 || packed > 0x3F3F3Fu) failIllegalFunctionCall();
            dac_[index] = rgb18Color(packed);
            break;
        }
        case PaletteKind::None:
            break;
    }
    ++version_;
    steps_.chargeDrawing(0);
}

void Display::setWindow(double x1, double y1, double x2, double y2, bool yDown) {
    steps_.step();
    if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2)))
        failOverflow();
    // windowToPixel() and drawEllipse() divide by the differences of these corners. The current
    // point keeps its logical numbers, which stand for other pixels once the window is set.
    if (x1 == x2 || y1 == y2) failIllegalFunctionCall();
    window_ = Window{x1, y1, x2, y2, yDown};
    steps_.chargeDrawing(0);
}

inline void Display::requireGraphics() const {
    if (mode_->isText) [[unlikely]]
        failIllegalFunctionCall();
}

inline Point Display::resolve(Point p, Point base) const {
    if (!p.relative) return p;
    return at(single(static_cast<double>(base.x) + p.x), single(static_cast<double>(base.y) + p.y));
}

inline Display::Pixel Display::toPixel(Point logical) const {
    if (window_) [[unlikely]]
        return windowToPixel(logical);
    return {pixelCoordinate(logical.x), pixelCoordinate(logical.y)};
}

// Needs window_ set. Scaling by width - 1 and height - 1 puts both edges of the window on visible
// pixels: on 320 by 200 with both axes running from 0 to 100, x = 100 lands in column 319. Unless
// yDown is set, y grows upwards, so y = 100 is row 0 and y = 0 is row 199.
[[gnu::noinline]] Display::Pixel Display::windowToPixel(Point logical) const {
    const Window& w = *window_;
    const double px = (logical.x - w.x1) * (mode_->width - 1) / (w.x2 - w.x1);
    const double py = w.yDown ? (logical.y - w.y1) * (mode_->height - 1) / (w.y2 - w.y1)
                              : (w.y2 - logical.y) * (mode_->height - 1) / (w.y2 - w.y1);
    return {pixelCoordinate(px), pixelCoordinate(py)};
}

// Turns a colour argument into an attribute the mode has. The default marker and -1 both mean the
// foreground, and anything lower fails. Too large a number is not an error: mode 2 takes any
// non-zero value as 1, mode 13 keeps the low byte, so 300 draws 44, and the others clamp to their
// highest attribute.
inline std::uint8_t Display::drawColour(double colour) const {
    if (colour == kDefaultColour) return static_cast<std::uint8_t>(foreground_);
    const int n = integerArgument(colour);
    if (n < -1) [[unlikely]]
        failIllegalFunctionCall();
    int attribute = foreground_;
    if (n != -1) {
        switch (mode_->mode) {
            case 2:
                attribute = n != 0 ? 1 : 0;
                break;
            case 13:
                attribute = n & 255;
                break;
            default:
                attribute = std::min(n, mode_->attributeCount - 1);
        }
    }
    KALEIDRA_INVARIANT(attribute >= 0 && attribute < mode_->attributeCount,
                       "a colour the screen mode does not have would be drawn");
    return static_cast<std::uint8_t>(attribute);
}

void Display::plot(Point p, double colour) {
    steps_.step();
    requireGraphics();
    const Point target = resolve(p, currentPoint());
    if (observer_) observer_->onPlot(target, colour);
    const Pixel px = toPixel(target);
    const std::uint8_t c = drawColour(colour);
    long written = 0;
    // A point off the screen writes nothing and is charged as zero pixels, yet it still becomes
    // the current point.
    if (surface().contains(px.x, px.y)) {
        pixels_.data()[px.y * mode_->width + px.x] = c;
        written = 1;
    }
    currentX_ = target.x;
    currentY_ = target.y;
    ++version_;
    steps_.chargeDrawing(written);
}

void Display::drawLine(Point from, Point to, double colour, LineShape shape) {
    steps_.step();
    requireGraphics();
    const Point a = resolve(from, currentPoint());
    // The second point is relative to the first, not to the old current point: from (10,10),
    // offsets (5,5) and (20,0) give a line from (15,15) to (35,15).
    const Point b = resolve(to, a);
    if (observer_) observer_->onLine(a, b, colour, shape);
    const Pixel pa = toPixel(a);
    const Pixel pb = toPixel(b);
    const std::uint8_t c = drawColour(colour);
    // Any shape other than Segment is drawn as a filled box.
    const long written = shape == LineShape::Segment
                             ? rasterSegment(surface(), pa.x, pa.y, pb.x, pb.y, c)
                             : rasterFilledBox(surface(), pa.x, pa.y, pb.x, pb.y, c);
    currentX_ = b.x;
    currentY_ = b.y;
    ++version_;
    steps_.chargeDrawing(written);
}

// Does what drawLine() does for a segment starting at the current point, which is already absolute
// and needs no resolving.
void Display::lineTo(Point to, double colour) {
    steps_.step();
    requireGraphics();
    const Point a = currentPoint();
    const Point b = resolve(to, a);
    if (observer_) observer_->onLine(a, b, colour, LineShape::Segment);
    const Pixel pa = toPixel(a);
    const Pixel pb = toPixel(b);
    const long written = rasterSegment(surface(), pa.x, pa.y, pb.x, pb.y, drawColour(colour));
    currentX_ = b.x;
    currentY_ = b.y;
    ++version_;
    steps_.chargeDrawing(written);
}

void Display::drawEllipse(Point centre, double radius, double colour,
                          std::optional<double> aspect) {
    steps_.step();
    requireGraphics();
    const Point c = resolve(centre, currentPoint());
    if (observer_) observer_->onEllipse(c, radius, colour, aspect);
    if (std::isnan(radius) || radius < 0) [[unlikely]]
        failIllegalFunctionCall();
    // Checked after rounding, so 32767.4 passes and 32767.5 overflows. This limits the radius as
    // given; the radii in pixels are checked again below.
    if (nearestEvenBelow2To51(radius) >= 32768.0) [[unlikely]]
        failOverflow();
    const Pixel pc = toPixel(c);
    const std::uint8_t ink = drawColour(colour);

    // Radii are measured along x; the aspect shortens one axis.
    const double scale =
        window_ ? std::fabs((mode_->width - 1) / (window_->x2 - window_->x1)) : 1.0;
    // Pixels per logical unit come from the x axis alone. In a window 100 units wide on a
    // 320-pixel screen the scale is 3.19, so a radius of 10 becomes 31.9 pixels.
    const double r = radius * scale;
    const double a = std::fabs(aspect.value_or(mode_->defaultAspect));
    if (!std::isfinite(a)) [[unlikely]]
        failIllegalFunctionCall();
    // The longer axis keeps the full radius: for r = 100, aspect 0.5 gives 100 by 50 and aspect 2
    // gives 50 by 100. The sign of the aspect was dropped above.
    const double rx = a > 1.0 ? r / a : r;
    const double ry = a > 1.0 ? r : r * a;
    const double rxRounded = nearestEvenBelow2To51(rx);
    const double ryRounded = nearestEvenBelow2To51(ry);
    // A narrow window can enlarge an acceptable radius past the limit: 200 in a window one unit
    // wide is 63800 pixels at 320 across. The negated form refuses NaN as well, and the casts to
    // int below rely on that.
    if (!(rxRounded < 32768.0 && ryRounded < 32768.0)) [[unlikely]]
        failOverflow();
    const long written = rasterEllipse(surface(), pc.x, pc.y, static_cast<int>(rxRounded),
                                       static_cast<int>(ryRounded), ink);
    currentX_ = c.x;
    currentY_ = c.y;
    ++version_;
    steps_.chargeDrawing(written);
}

void Display::floodFill(Point seed, std::optional<double> paint, std::optional<double> border) {
    steps_.step();
    requireGraphics();
    const Point s = resolve(seed, currentPoint());
    if (observer_) observer_->onFill(s, paint, border);
    const Pixel ps = toPixel(s);
    const std::uint8_t paintColour = drawColour(paint.value_or(kDefaultColour));
    // Without a border argument the paint colour serves as the border; without a paint argument
    // that is the foreground.
    const std::uint8_t borderColour = border ? drawColour(*border) : paintColour;
    const long written = filler_.fill(surface(), ps.x, ps.y, paintColour, borderColour);
    currentX_ = s.x;
    currentY_ = s.y;
    ++version_;
    steps_.chargeDrawing(written);
}

// In text modes this packs the colour in bits 0 to 3, the background in bits 4 to 6 and blinking
// in bit 7: foreground 20 on background 1 gives 0x94. Backgrounds 8 to 15 lose their top bit,
// whose place blinking takes. In graphics modes it is the plain drawing attribute.
std::uint8_t Display::textAttribute() const {
    if (!mode_->isText) return static_cast<std::uint8_t>(foreground_);
    return static_cast<std::uint8_t>((foreground_ & 15) | ((background_ & 7) << 4) |
                                     (foreground_ >= 16 ? 0x80 : 0));
}

// Row and column count from 0 and must lie inside the grid. The cell is recorded in graphics modes
// too, where the glyph is also drawn into the pixels. The cursor does not move.
void Display::putCharacter(int row, int column, std::uint8_t code) {
    KALEIDRA_INVARIANT(row >= 0 && row < textRows_ && column >= 0 && column < textColumns_,
                       "a character was put outside the text grid");
    KALEIDRA_INVARIANT(mode_->isText || ((column + 1) * 8 <= mode_->width &&
                                         (row + 1) * mode_->cellHeight <= mode_->height),
                       "a text cell reaches beyond the graphics screen");
    const std::uint8_t attribute = textAttribute();
    cells_[row * textColumns_ + column] = {code, attribute};
    if (!mode_->isText) {
        const Font& font = fontForCellHeight(mode_->cellHeight);
        const int x0 = column * 8;
        const int y0 = row * mode_->cellHeight;
        for (int r = 0; r < mode_->cellHeight; ++r) {
            // A cell taller than the font gets empty rows at the bottom. The top bit is the
            // leftmost dot, so 0x18 sets dots 3 and 4; clear bits write 0 and so erase what was
            // under the cell.
            const std::uint8_t bits = r < font.height ? font.row(code, r) : 0;
            std::uint8_t* line = pixels_.data() + (y0 + r) * mode_->width + x0;
            for (int dot = 0; dot < 8; ++dot) line[dot] = (bits & (0x80 >> dot)) ? attribute : 0;
        }
    }
    ++version_;
}

void Display::scrollTextUp() {
    // In text modes the new row takes the current colours; in graphics modes its cells, like its
    // pixels, are 0.
    const TextCell blank{' ', static_cast<std::uint8_t>(mode_->isText ? textAttribute() : 0)};
    std::move(cells_.begin() + textColumns_, cells_.end(), cells_.begin());
    std::fill(cells_.end() - textColumns_, cells_.end(), blank);
    if (!mode_->isText) {
        const std::size_t rowBytes = static_cast<std::size_t>(mode_->width) * mode_->cellHeight;
        std::uint8_t* pixels = pixels_.data();
        // Source and destination overlap, hence memmove. The whole picture moves up by one cell
        // height, drawn graphics included: at 640 across and 16 lines to a cell that is 10240
        // bytes.
        std::memmove(pixels, pixels + rowBytes, pixels_.size() - rowBytes);
        std::memset(pixels + pixels_.size() - rowBytes, 0, rowBytes);
    }
    ++version_;
}

// Reads the mode, grid size and colours, so these must be set beforehand. It sends the cursor home
// without changing its visibility, and leaves the palette, window and current point alone.
void Display::clearText() {
    const TextCell blank{' ', static_cast<std::uint8_t>(mode_->isText ? textAttribute() : 0)};
    cells_.assign(static_cast<std::size_t>(textRows_) * textColumns_, blank);
    pixels_.blank(pixels_.size());
    cursor_.row = 0;
    cursor_.column = 0;
    cursor_.wrapPending = false;
    ++version_;
}

void Display::setTextColumns(int columns) {
    if (columns != 40 && columns != 80) failIllegalFunctionCall();
    // This comes before the mode test, so asking for the width already in use succeeds in graphics
    // modes as well; only a real change needs a text mode.
    if (columns == textColumns_) return;
    if (!mode_->isText) failIllegalFunctionCall();
    textColumns_ = columns;
    clearText();
}

Frame Display::frame() const {
    Frame f;
    f.mode = mode_->mode;
    f.isText = mode_->isText;
    if (f.isText) {
        // Text frames always use the 16 standard colours, whatever dac_ holds, so this table is
        // built once and shared.
        static const std::array<Rgb, 256> textPalette = [] {
            std::array<Rgb, 256> colours{};
            for (int i = 0; i < 16; ++i) colours[i] = toRgb(standardDacColour(i));
            return colours;
        }();
        // Text cells are 9 dots wide in the frame: 80 columns make 720 and 40 make 360, always 400
        // lines high.
        f.width = textColumns_ * 9;
        f.height = 400;
        f.palette = textPalette;
    } else {
        // Converted only when the colours changed: frames are built at every
        // present, the palette seldom changes.
        if (paletteStale_) {
            for (int i = 0; i < 256; ++i) palette_[i] = toRgb(dac_[i]);
            paletteStale_ = false;
        }
        f.width = mode_->width;
        f.height = mode_->height;
        f.pixels = pixels_.data();
        f.palette = palette_;
    }
    f.textRows = textRows_;
    f.textColumns = textColumns_;
    // Borrowed, not copied: later text shows through, and clearText() may move the storage, so a
    // frame should not be kept across a mode change or a clear.
    f.cells = cells_.data();
    KALEIDRA_INVARIANT(cursor_.row >= 0 && cursor_.row < textRows_ && cursor_.column >= 0 &&
                           cursor_.column < textColumns_,
                       "the cursor left the text grid");
    f.cursorVisible = cursor_.visible;
    f.cursorRow = cursor_.row;
    f.cursorColumn = cursor_.column;
    f.version = version_;
    return f;
}

}  // namespace kaleidra
