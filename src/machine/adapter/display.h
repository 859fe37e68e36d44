#pragma once
// The emulated display adapter: screen modes, colours and palette, the
// logical coordinate window and the drawing operations. Every public
// operation is one step of the machine (see StepService).

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/adapter/frame.h"
#include "machine/adapter/modes.h"
#include "machine/adapter/palette.h"
#include "machine/adapter/raster.h"
#include "machine/adapter/screen_memory.h"
#include "machine/step_service.h"

namespace kaleidra {

// A point in logical coordinates, or an offset from the current point (from
// the first point, for the second point of a line).
struct Point {
    float x = 0;
    float y = 0;
    bool relative = false;
};
inline Point at(float x, float y) { return {x, y, false}; }
inline Point offset(float dx, float dy) { return {dx, dy, true}; }

enum class LineShape { Segment, FilledBox };

// Omitted, or -1: the current foreground.
inline constexpr double kDefaultColour = -1;

// Notified of every drawing call, for tests and tracing; it sees the
// arguments as the program gave them.
class DrawObserver {
public:
    virtual ~DrawObserver() = default;
    virtual void onPlot(Point, double colour) { (void)colour; }
    virtual void onLine(Point from, Point to, double colour, LineShape shape) {
        (void)from, (void)to, (void)colour, (void)shape;
    }
    virtual void onEllipse(Point centre, double radius, double colour,
                           std::optional<double> aspect) {
        (void)centre, (void)radius, (void)colour, (void)aspect;
    }
    virtual void onFill(Point seed, std::optional<double> paint, std::optional<double> border) {
        (void)seed, (void)paint, (void)border;
    }
};

class Display : public FrameSource {
public:
    Display(StepService& steps, ModeSet modes);

    void setScreenMode(double mode);
    void setColors(std::optional<double> first, std::optional<double> second);
    void setPalette(double attribute, double value);
    void setWindow(double x1, double y1, double x2, double y2, bool yDown);

    void plot(Point p, double colour = kDefaultColour);
    void drawLine(Point from, Point to, double colour = kDefaultColour,
                  LineShape shape = LineShape::Segment);
    void lineTo(Point to, double colour = kDefaultColour);
    void drawEllipse(Point centre, double radius, double colour = kDefaultColour,
                     std::optional<double> aspect = std::nullopt);
    void floodFill(Point seed, std::optional<double> paint = std::nullopt,
                   std::optional<double> border = std::nullopt);

    // The last point drawn, in logical coordinates.
    Point currentPoint() const { return {currentX_, currentY_, false}; }

    const ModeInfo& modeInfo() const { return *mode_; }
    int mode() const { return mode_->mode; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    std::uint8_t pixel(int x, int y) const { return pixels_.data()[y * mode_->width + x]; }

    Frame frame() const override;
    std::uint64_t frameVersion() const override { return version_; }
    void setObserver(DrawObserver* observer) { observer_ = observer; }

    // The character grid, for the console. These are parts of a console
    // operation, not steps of their own.
    struct Cursor {
        int row = 0, column = 0;   // 0-based
        bool wrapPending = false;  // the last column was written; wrap before the next
        bool visible = false;
    };
    Cursor& cursor() { return cursor_; }
    const Cursor& cursor() const { return cursor_; }
    int textRows() const { return textRows_; }
    int textColumns() const { return textColumns_; }
    TextCell cellAt(int row, int column) const { return cells_[row * textColumns_ + column]; }
    // The attribute text is printed in with the colours now in force.
    std::uint8_t textAttribute() const;
    void putCharacter(int row, int column, std::uint8_t code);
    void scrollTextUp();
    void clearText();
    void setTextColumns(int columns);
    void markChanged() { ++version_; }

private:
    void enterMode(const ModeInfo& info);
    PixelSurface surface() { return {pixels_.data(), mode_->width, mode_->height}; }
    void requireGraphics() const;
    // Logical point (absolute, or relative to `base`) to pixels, and updates.
    struct Pixel {
        int x, y;
    };
    Point resolve(Point p, Point base) const;
    Pixel toPixel(Point logical) const;
    // toPixel's way through the coordinate window, apart from the common case.
    Pixel windowToPixel(Point logical) const;
    std::uint8_t drawColour(double colour) const;

    StepService& steps_;
    ModeSet modes_;
    const ModeInfo* mode_;
    ScreenMemory pixels_;
    Dac dac_{};
    // dac_ in 8 bits, as frames carry it.
    mutable std::array<Rgb, 256> palette_{};
    mutable bool paletteStale_ = true;
    int foreground_ = 7;
    int background_ = 0;
    struct Window {
        double x1, y1, x2, y2;
        bool yDown;
    };
    std::optional<Window> window_;
    float currentX_ = 0, currentY_ = 0;

    int textRows_ = 25, textColumns_ = 80;
    std::vector<TextCell> cells_;
    Cursor cursor_;

    FloodFiller filler_;
    DrawObserver* observer_ = nullptr;
    std::uint64_t version_ = 1;
};

}  // namespace kaleidra
