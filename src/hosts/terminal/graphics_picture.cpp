#include "hosts/terminal/graphics_picture.h"

#include <chafa.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kaleidra {

namespace {

// Chafa matches symbols on an 8x8 grid per cell.
constexpr int kSymbolCellPixels = 8;

// Sixels paint bands of six rows: an image's last band may reach up to five
// rows below it, into the picture or the black kept under it.
constexpr int kSixelBand = 6;

// A pixel word's bytes in memory order, its alpha always opaque.
constexpr ChafaPixelType kPixelWordType = std::endian::native == std::endian::little
                                              ? CHAFA_PIXEL_BGRA8_UNASSOCIATED
                                              : CHAFA_PIXEL_ARGB8_UNASSOCIATED;

Rgb colourOf(gint packed) {
    if (packed < 0) return Rgb{};
    return Rgb{static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 8),
               static_cast<std::uint8_t>(packed)};
}

// The pixels of `area`'s cells in a picture of whole cells.
PixelArea pixelsOf(CellArea area, CellPixels cell) {
    return {area.column * cell.width, area.row * cell.height, area.columns * cell.width,
            area.rows * cell.height};
}

void copyPixels(const Image& from, PixelArea part, Image& to, int toX, int toY) {
    for (int y = 0; y < part.height; ++y) {
        std::memcpy(to.pixels.data() + static_cast<std::size_t>(toY + y) * to.width + toX,
                    from.pixels.data() + static_cast<std::size_t>(part.y + y) * from.width + part.x,
                    sizeof(std::uint32_t) * static_cast<std::size_t>(part.width));
    }
}

}  // namespace

struct GraphicsPainter::Chafa {
    ChafaSymbolMap* symbols = nullptr;
    ChafaCanvasConfig* config = nullptr;
    ChafaCanvas* canvas = nullptr;
    int canvasColumns = 0;
    int canvasRows = 0;

    ~Chafa() {
        if (canvas) chafa_canvas_unref(canvas);
        if (config) chafa_canvas_config_unref(config);
        if (symbols) chafa_symbol_map_unref(symbols);
    }

    // The canvas for `area` of `picture`, drawn.
    ChafaCanvas* draw(const Image& picture, PixelArea area, int columns, int rows) {
        if (!canvas || columns != canvasColumns || rows != canvasRows) {
            if (canvas) chafa_canvas_unref(canvas);
            chafa_canvas_config_set_geometry(config, columns, rows);
            canvas = chafa_canvas_new(config);
            canvasColumns = columns;
            canvasRows = rows;
        }
        const std::uint32_t* first =
            picture.pixels.data() + static_cast<std::size_t>(area.y) * picture.width + area.x;
        chafa_canvas_draw_all_pixels(canvas, kPixelWordType, reinterpret_cast<const guint8*>(first),
                                     area.width, area.height,
                                     picture.width * static_cast<int>(sizeof(std::uint32_t)));
        return canvas;
    }
};

Placement fitPicture(int rows, int columns, double cellHeightPerWidth) {
    int height = rows;
    int width = static_cast<int>(std::lround(4.0 / 3.0 * height * cellHeightPerWidth));
    if (width > columns) {
        width = columns;
        height = static_cast<int>(std::lround(3.0 / 4.0 * width / cellHeightPerWidth));
    }
    return centred(rows, columns, std::max(height, 1), std::max(width, 1));
}

GraphicsPainter::GraphicsPainter(CellPixels cell) : symbolsMode_(false), cell_(cell) {}

GraphicsPainter::GraphicsPainter(bool utf8)
    : symbolsMode_(true), cell_{kSymbolCellPixels, kSymbolCellPixels} {
    chafa_ = std::make_unique<Chafa>();
    // The pictures drawn at each update are small: threads would cost more
    // in waking than they save.
    chafa_set_n_threads(1);
    chafa_->symbols = chafa_symbol_map_new();
    // Block elements are in every terminal font and tile without gaps. A
    // terminal that takes only ASCII gets coloured blanks: its letters and
    // signs as pictures read as noise.
    chafa_symbol_map_add_by_tags(
        chafa_->symbols,
        utf8 ? static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE |
                                            CHAFA_SYMBOL_TAG_SOLID)
             : CHAFA_SYMBOL_TAG_SPACE);
    chafa_->config = chafa_canvas_config_new();
    chafa_canvas_config_set_symbol_map(chafa_->config, chafa_->symbols);
    // Cells take the picture's exact colours; with fewer colours the grid's
    // output maps them as it maps text, so cyan is the same cyan in both.
    chafa_canvas_config_set_canvas_mode(chafa_->config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_dither_mode(chafa_->config, CHAFA_DITHER_MODE_NONE);
    // The average keeps a thin line that covers a corner of a cell's half
    // (the median gives that half the black around it, and the line breaks
    // into dashes); the nearest of the frame's colours then keeps the cell
    // in the picture's own colours (setColours).
    chafa_canvas_config_set_color_extractor(chafa_->config, CHAFA_COLOR_EXTRACTOR_AVERAGE);
    chafa_canvas_config_set_preprocessing_enabled(chafa_->config, FALSE);
    chafa_canvas_config_set_work_factor(chafa_->config, 0.3f);
    chafa_canvas_config_set_pixel_mode(chafa_->config, CHAFA_PIXEL_MODE_SYMBOLS);
}

GraphicsPainter::~GraphicsPainter() = default;

CellPixels GraphicsPainter::cellPixels() const { return cell_; }

// The picture is scaled to whole cells before chafa sees it: by area where
// it shrinks, so that every line of the frame adds to the cells it crosses,
// and by whole factors with nearest pixels where it can, so that the
// emulated colours stay exact.
CellArea GraphicsPainter::update(const Image& image, const Placement& place) {
    const CellPixels cell = cellPixels();
    const PixelSize size{place.columns * cell.width, place.rows * cell.height};
    const CellArea all{0, 0, place.rows, place.columns};
    if (!valid_ || size != pictureSize_ || image.width != source_.width ||
        image.height != source_.height) {
        pictureSize_ = size;
        scaled_.resize(size.width, size.height + kSixelBand);
        std::fill(scaled_.pixels.begin() + static_cast<std::ptrdiff_t>(size.width) * size.height,
                  scaled_.pixels.end(), pixelWord(Rgb{}));
        scaler_.prepare({image.width, image.height}, size);
        scaler_.scale(image, pictureRows(), {0, 0, size.width, size.height});
        source_ = image;
        valid_ = true;
        if (symbolsMode_) {
            symbols_ = CellGrid(place.rows, place.columns);
            drawSymbols(all);
        }
        return all;
    }
    return redraw(image, changedArea(source_, image));
}

CellArea GraphicsPainter::update(const Image& image, const Placement& place,
                                 const ChangedRegion& changed) {
    const CellPixels cell = cellPixels();
    const PixelSize size{place.columns * cell.width, place.rows * cell.height};
    if (!valid_ || size != pictureSize_ || image.width != source_.width ||
        image.height != source_.height) {
        return update(image, place);
    }
    CellArea redrawn;
    for (const PixelArea& area : changed.areas()) redrawn = unite(redrawn, redraw(image, area));
    return redrawn;
}

CellArea GraphicsPainter::redraw(const Image& image, PixelArea changed) {
    if (changed.empty()) return {};
    const CellPixels cell = cellPixels();
    const PixelArea target = scaler_.targetArea(changed);
    if (target.empty()) return {};
    // Whole cells, so that a cell drawn again sees all of its pixels anew.
    const int firstColumn = target.x / cell.width;
    const int firstRow = target.y / cell.height;
    const int endColumn = (target.x + target.width + cell.width - 1) / cell.width;
    const int endRow = (target.y + target.height + cell.height - 1) / cell.height;
    const CellArea area{firstRow, firstColumn, endRow - firstRow, endColumn - firstColumn};
    const PixelArea pixels = pixelsOf(area, cell);
    before_.resize(pixels.width, pixels.height);
    copyPixels(scaled_, pixels, before_, 0, 0);
    scaler_.scale(image, pictureRows(), pixels);
    copyPixels(image, {0, changed.y, image.width, changed.height}, source_, 0, changed.y);
    const CellArea redrawn = changedCells(area);
    if (symbolsMode_ && !redrawn.empty()) drawSymbols(redrawn);
    return redrawn;
}

CellArea GraphicsPainter::changedCells(CellArea area) const {
    const CellPixels cell = cellPixels();
    int top = area.rows, bottom = -1, left = area.columns, right = -1;
    for (int row = 0; row < area.rows; ++row) {
        for (int column = 0; column < area.columns; ++column) {
            const int x = column * cell.width;
            bool differs = false;
            for (int y = row * cell.height; y < (row + 1) * cell.height && !differs; ++y) {
                const std::uint32_t* now =
                    scaled_.pixels.data() +
                    static_cast<std::size_t>(area.row * cell.height + y) * scaled_.width +
                    area.column * cell.width + x;
                const std::uint32_t* then =
                    before_.pixels.data() + static_cast<std::size_t>(y) * before_.width + x;
                differs = std::memcmp(now, then, sizeof(std::uint32_t) * cell.width) != 0;
            }
            if (!differs) continue;
            top = std::min(top, row);
            bottom = std::max(bottom, row);
            left = std::min(left, column);
            right = std::max(right, column);
        }
    }
    if (bottom < 0) return {};
    return {area.row + top, area.column + left, bottom - top + 1, right - left + 1};
}

// Cells of one colour are plain coloured blanks. The others go to chafa in
// rectangles: runs of such cells on a row, joined with the same run on the
// rows below.
void GraphicsPainter::drawSymbols(CellArea area) {
    const CellPixels cell = cellPixels();
    std::vector<char> mixed(static_cast<std::size_t>(area.rows * area.columns), 0);
    for (int row = 0; row < area.rows; ++row) {
        for (int column = 0; column < area.columns; ++column) {
            const int x0 = (area.column + column) * cell.width;
            const int y0 = (area.row + row) * cell.height;
            const std::uint32_t first = scaled_.at(x0, y0);
            bool flat = true;
            for (int y = y0; y < y0 + cell.height && flat; ++y) {
                const std::uint32_t* line =
                    scaled_.pixels.data() + static_cast<std::size_t>(y) * scaled_.width + x0;
                for (int x = 0; x < cell.width; ++x) flat &= line[x] == first;
            }
            if (flat) {
                const Rgb colour = nearestColour(rgbOf(first));
                symbols_.at(area.row + row, area.column + column) =
                    ScreenCell{U' ', colour, colour};
            } else {
                mixed[static_cast<std::size_t>(row * area.columns + column)] = 1;
            }
        }
    }
    const auto isMixed = [&](int row, int column) {
        return mixed[static_cast<std::size_t>(row * area.columns + column)] != 0;
    };
    for (int row = 0; row < area.rows; ++row) {
        for (int column = 0; column < area.columns;) {
            if (!isMixed(row, column)) {
                ++column;
                continue;
            }
            int end = column;
            while (end < area.columns && isMixed(row, end)) ++end;
            // The same run on the rows below joins this one.
            int endRow = row + 1;
            const auto sameRun = [&](int below) {
                if (column > 0 && isMixed(below, column - 1)) return false;
                if (end < area.columns && isMixed(below, end)) return false;
                for (int c = column; c < end; ++c) {
                    if (!isMixed(below, c)) return false;
                }
                return true;
            };
            while (endRow < area.rows && sameRun(endRow)) ++endRow;
            for (int r = row; r < endRow; ++r) {
                for (int c = column; c < end; ++c)
                    mixed[static_cast<std::size_t>(r * area.columns + c)] = 0;
            }
            const CellArea part{area.row + row, area.column + column, endRow - row, end - column};
            ChafaCanvas* canvas =
                chafa_->draw(scaled_, pixelsOf(part, cell), part.columns, part.rows);
            for (int r = 0; r < part.rows; ++r) {
                for (int c = 0; c < part.columns; ++c) {
                    gint foreground = 0;
                    gint background = 0;
                    chafa_canvas_get_colors_at(canvas, c, r, &foreground, &background);
                    const gunichar glyph = chafa_canvas_get_char_at(canvas, c, r);
                    symbols_.at(part.row + r, part.column + c) = ScreenCell{
                        glyph == 0 ? U' ' : static_cast<char32_t>(glyph),
                        nearestColour(colourOf(foreground)), nearestColour(colourOf(background))};
                }
            }
            column = end;
        }
    }
}

Rgb GraphicsPainter::nearestColour(Rgb colour) const {
    Rgb best = colour;
    long bestDistance = -1;
    for (const Rgb& candidate : colours_) {
        const long dr = colour.r - candidate.r, dg = colour.g - candidate.g,
                   db = colour.b - candidate.b;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
            if (distance == 0) break;
        }
    }
    return best;
}

PixelRows GraphicsPainter::pictureRows() {
    return {scaled_.pixels.data(), pictureSize_.width, pictureSize_.height, scaled_.width};
}

}  // namespace kaleidra
