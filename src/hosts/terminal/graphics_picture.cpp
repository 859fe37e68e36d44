#include "hosts/terminal/graphics_picture.h"

#include <chafa.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

extern char** environ;

namespace kaleidra {

namespace {

// Chafa matches symbols on an 8x8 grid per cell.
constexpr int kSymbolCellPixels = 8;

// A pixel word's bytes in memory order, its alpha always opaque.
constexpr ChafaPixelType kPixelWordType = std::endian::native == std::endian::little
                                              ? CHAFA_PIXEL_BGRA8_UNASSOCIATED
                                              : CHAFA_PIXEL_ARGB8_UNASSOCIATED;

Rgb colourOf(gint packed) {
    if (packed < 0) return Rgb{};
    return Rgb{static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 8),
               static_cast<std::uint8_t>(packed)};
}

}  // namespace

struct GraphicsPainter::Chafa {
    ChafaSymbolMap* symbols = nullptr;
    ChafaCanvasConfig* config = nullptr;
    ChafaTermInfo* termInfo = nullptr;
    ChafaCanvas* canvas = nullptr;
    int canvasColumns = 0;
    int canvasRows = 0;

    ~Chafa() {
        if (canvas) chafa_canvas_unref(canvas);
        if (termInfo) chafa_term_info_unref(termInfo);
        if (config) chafa_canvas_config_unref(config);
        if (symbols) chafa_symbol_map_unref(symbols);
    }

    ChafaCanvas* canvasFor(int columns, int rows) {
        if (canvas && columns == canvasColumns && rows == canvasRows) return canvas;
        if (canvas) chafa_canvas_unref(canvas);
        chafa_canvas_config_set_geometry(config, columns, rows);
        canvas = chafa_canvas_new(config);
        canvasColumns = columns;
        canvasRows = rows;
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

GraphicsPainter::GraphicsPainter(PixelMethod method, CellPixels cell)
    : chafa_(std::make_unique<Chafa>()), cell_(cell) {
    chafa_->symbols = chafa_symbol_map_new();
    // Block elements are in every terminal font and tile without gaps.
    chafa_symbol_map_add_by_tags(
        chafa_->symbols,
        static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE |
                                     CHAFA_SYMBOL_TAG_SOLID));
    chafa_->config = chafa_canvas_config_new();
    chafa_canvas_config_set_symbol_map(chafa_->config, chafa_->symbols);
    // Cells take the picture's exact colours; with 16 colours the grid's
    // output maps them as it maps text, so cyan is the same cyan in both.
    chafa_canvas_config_set_canvas_mode(chafa_->config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_dither_mode(chafa_->config, CHAFA_DITHER_MODE_NONE);
    // The median keeps a cell's colours among the picture's own; an average
    // would mix a thin line with the black around it.
    chafa_canvas_config_set_color_extractor(chafa_->config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
    chafa_canvas_config_set_preprocessing_enabled(chafa_->config, FALSE);
    chafa_canvas_config_set_work_factor(chafa_->config, 0.3f);
    if (method == PixelMethod::Symbols) {
        chafa_canvas_config_set_pixel_mode(chafa_->config, CHAFA_PIXEL_MODE_SYMBOLS);
    } else {
        chafa_canvas_config_set_pixel_mode(chafa_->config, method == PixelMethod::Sixel
                                                               ? CHAFA_PIXEL_MODE_SIXELS
                                                               : CHAFA_PIXEL_MODE_KITTY);
        chafa_canvas_config_set_cell_geometry(chafa_->config, cell.width, cell.height);
        ChafaTermDb* database = chafa_term_db_get_default();
        chafa_->termInfo = chafa_term_db_detect(database, environ);
        ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(database);
        chafa_term_info_supplement(chafa_->termInfo, fallback);
        chafa_term_info_unref(fallback);
    }
}

GraphicsPainter::~GraphicsPainter() = default;

// Handing chafa the picture at its working size keeps it from blending
// neighbouring pixels: the emulated colours stay exact.
void GraphicsPainter::drawOnCanvas(const Image& image, const Placement& place, CellPixels cell) {
    scaled_.resize(place.columns * cell.width, place.rows * cell.height);
    scaleNearest(image, scaled_.rows(), {0, 0, scaled_.width, scaled_.height});
    ChafaCanvas* canvas = chafa_->canvasFor(place.columns, place.rows);
    chafa_canvas_draw_all_pixels(
        canvas, kPixelWordType, reinterpret_cast<const guint8*>(scaled_.pixels.data()),
        scaled_.width, scaled_.height, scaled_.width * static_cast<int>(sizeof(std::uint32_t)));
}

void GraphicsPainter::drawSymbols(const Image& image, const Placement& place, CellGrid& grid) {
    drawOnCanvas(image, place, CellPixels{kSymbolCellPixels, kSymbolCellPixels});
    ChafaCanvas* canvas = chafa_->canvas;
    for (int row = 0; row < place.rows; ++row) {
        for (int column = 0; column < place.columns; ++column) {
            const int line = place.row + row;
            const int at = place.column + column;
            if (line < 0 || line >= grid.rows || at < 0 || at >= grid.columns) continue;
            gint foreground = 0;
            gint background = 0;
            chafa_canvas_get_colors_at(canvas, column, row, &foreground, &background);
            const gunichar glyph = chafa_canvas_get_char_at(canvas, column, row);
            grid.at(line, at) = ScreenCell{glyph == 0 ? U' ' : static_cast<char32_t>(glyph),
                                           colourOf(foreground), colourOf(background)};
        }
    }
}

std::string GraphicsPainter::pixelImage(const Image& image, const Placement& place) {
    drawOnCanvas(image, place, cell_);
    GString* printed = chafa_canvas_print(chafa_->canvas, chafa_->termInfo);
    std::string out(printed->str, printed->len);
    g_string_free(printed, TRUE);
    return out;
}

}  // namespace kaleidra
