// Build-time tool: turns packaged PSF console fonts into the CP437 bitmaps of
// font.h, as a generated C++ source.
//
//   kaleidra_fontgen <8x16.psf.gz> <8x14.psf.gz> <8x8.psf.gz> <out.cpp>
//
// The 8x16 font supplies every CP437 glyph; the smaller fonts are searched
// through their Unicode tables, and any code they lack is reduced from the
// 8x16 glyph.

#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "machine/console/cp437.h"

namespace {

using Glyph = std::vector<std::uint8_t>;  // one byte per row, bit 7 leftmost

struct FontError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PsfFont {
    int height = 0;
    std::vector<Glyph> glyphs;
    std::map<char32_t, int> glyphOfCodePoint;  // empty without a Unicode table
};

std::vector<std::uint8_t> readGzipFile(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) throw FontError(path + ": cannot open");
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[16384];
    int count = 0;
    while ((count = gzread(file, buffer, sizeof buffer)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    const bool failed = count < 0;
    gzclose(file);
    if (failed) throw FontError(path + ": cannot read (corrupt gzip data?)");
    return bytes;
}

class Reader {
public:
    Reader(const std::vector<std::uint8_t>& bytes, const std::string& path)
        : bytes_(bytes), path_(path) {}

    std::size_t position() const { return position_; }
    bool atEnd() const { return position_ >= bytes_.size(); }
    void seek(std::size_t position) {
        if (position > bytes_.size()) truncated();
        position_ = position;
    }
    std::uint8_t u8() {
        const std::uint8_t byte = peek();
        ++position_;
        return byte;
    }
    std::uint8_t peek() const {
        if (position_ >= bytes_.size()) truncated();
        return bytes_[position_];
    }
    void skip(std::size_t count) { seek(position_ + count); }
    // What is left to read.
    std::string_view rest() const {
        return {reinterpret_cast<const char*>(bytes_.data()) + position_,
                bytes_.size() - position_};
    }
    std::uint16_t u16() {
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | (u8() << 8));
    }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | (static_cast<std::uint32_t>(u16()) << 16);
    }
    [[noreturn]] void truncated() const { throw FontError(path_ + ": truncated font file"); }

private:
    const std::vector<std::uint8_t>& bytes_;
    const std::string& path_;
    std::size_t position_ = 0;
};

// Keeps the leftmost 8 dots of each row.
std::vector<Glyph> readGlyphs(Reader& in, int count, int height, int bytesPerRow) {
    std::vector<Glyph> glyphs(static_cast<std::size_t>(count));
    for (Glyph& glyph : glyphs) {
        for (int row = 0; row < height; ++row) {
            glyph.push_back(in.u8());
            for (int extra = 1; extra < bytesPerRow; ++extra) in.u8();
        }
    }
    return glyphs;
}

// The first glyph listed for a code point wins; multi-code-point sequences
// are skipped, as no CP437 code needs one.
void addCodePoint(PsfFont& font, char32_t codePoint, int glyph) {
    font.glyphOfCodePoint.emplace(codePoint, glyph);
}

PsfFont readPsf1(Reader& in) {
    const std::uint8_t mode = in.u8();
    PsfFont font;
    font.height = in.u8();
    const int count = (mode & 0x01) != 0 ? 512 : 256;
    font.glyphs = readGlyphs(in, count, font.height, 1);
    if ((mode & 0x06) == 0) return font;
    for (int glyph = 0; glyph < count && !in.atEnd(); ++glyph) {
        bool inSequence = false;
        for (std::uint16_t value = in.u16(); value != 0xFFFF; value = in.u16()) {
            if (value == 0xFFFE) {
                inSequence = true;
            } else if (!inSequence) {
                addCodePoint(font, value, glyph);
            }
        }
    }
    return font;
}

// One UTF-8 sequence of the font's table; nothing for a malformed one.
std::optional<char32_t> readUtf8(Reader& in) {
    using kaleidra::Utf8Sequence;
    const Utf8Sequence sequence = kaleidra::decodeUtf8(in.rest());
    if (sequence.status == Utf8Sequence::Status::Truncated) in.truncated();
    in.skip(sequence.length);
    if (sequence.status != Utf8Sequence::Status::Complete) return std::nullopt;
    return sequence.codePoint;
}

PsfFont readPsf2(Reader& in, const std::string& path) {
    in.seek(4);
    in.u32();  // version
    const std::uint32_t headerSize = in.u32();
    const std::uint32_t flags = in.u32();
    const std::uint32_t count = in.u32();
    const std::uint32_t bytesPerGlyph = in.u32();
    const std::uint32_t height = in.u32();
    const std::uint32_t width = in.u32();
    const std::uint32_t bytesPerRow = (width + 7) / 8;
    if (count == 0 || count > 65536 || height == 0 || height > 64 || width == 0 ||
        bytesPerGlyph != bytesPerRow * height) {
        throw FontError(path + ": unsupported PSF2 geometry");
    }
    in.seek(headerSize);
    PsfFont font;
    font.height = static_cast<int>(height);
    font.glyphs =
        readGlyphs(in, static_cast<int>(count), font.height, static_cast<int>(bytesPerRow));
    if ((flags & 0x01) == 0) return font;
    for (std::uint32_t glyph = 0; glyph < count && !in.atEnd(); ++glyph) {
        bool inSequence = false;
        for (std::uint8_t byte = in.peek(); byte != 0xFF; byte = in.peek()) {
            if (byte == 0xFE) {
                in.skip(1);
                inSequence = true;
                continue;
            }
            const std::optional<char32_t> codePoint = readUtf8(in);
            if (codePoint && !inSequence) addCodePoint(font, *codePoint, static_cast<int>(glyph));
        }
        in.skip(1);  // the glyph's terminator
    }
    return font;
}

PsfFont loadPsf(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readGzipFile(path);
    Reader in(bytes, path);
    if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A &&
        bytes[3] == 0x86) {
        return readPsf2(in, path);
    }
    if (bytes.size() >= 2 && bytes[0] == 0x36 && bytes[1] == 0x04) {
        in.seek(2);
        PsfFont font = readPsf1(in);
        if (font.height == 0) throw FontError(path + ": glyph height 0");
        return font;
    }
    throw FontError(path + ": not a PSF font (bad magic)");
}

std::optional<Glyph> findGlyph(const PsfFont& font, std::uint8_t code) {
    const auto found = font.glyphOfCodePoint.find(kaleidra::cp437ToUnicode(code));
    if (found == font.glyphOfCodePoint.end()) return std::nullopt;
    return font.glyphs[static_cast<std::size_t>(found->second)];
}

int popcount(unsigned value) {
    int bits = 0;
    for (; value != 0; value &= value - 1) ++bits;
    return bits;
}

// Shrinks a glyph to `height` rows by OR-ing neighbouring rows together, one
// pair at a time: first the pairs that are alike (blank margins, long
// strokes), and among equals the ones holding the fewest source rows, so the
// loss spreads evenly. Distinct strokes stay apart while anything else can give.
Glyph reduceRows(const Glyph& source, int height) {
    struct Band {
        std::uint8_t bits;
        int rows;
    };
    std::vector<Band> bands;
    for (std::uint8_t bits : source) bands.push_back({bits, 1});
    while (static_cast<int>(bands.size()) > height) {
        std::size_t best = 0;
        int bestCost = 0;
        for (std::size_t i = 0; i + 1 < bands.size(); ++i) {
            const int cost = 32 * popcount(bands[i].bits ^ bands[i + 1].bits) + bands[i].rows +
                             bands[i + 1].rows;
            if (i == 0 || cost <= bestCost) {  // ties go to the lowest pair
                best = i;
                bestCost = cost;
            }
        }
        bands[best].bits |= bands[best + 1].bits;
        bands[best].rows += bands[best + 1].rows;
        bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    }
    Glyph glyph;
    for (const Band& band : bands) glyph.push_back(band.bits);
    glyph.resize(static_cast<std::size_t>(height), 0);
    return glyph;
}

struct CellFont {
    int height;
    std::vector<Glyph> glyphs;      // 256, CP437 order
    std::vector<int> derivedCodes;  // codes reduced from the 8x16 font
};

CellFont buildFont16(const PsfFont& font, const std::string& path) {
    if (font.height != 16)
        throw FontError(path + ": expected 16 rows, found " + std::to_string(font.height));
    CellFont cells{16, {}, {}};
    for (int code = 0; code < 256; ++code) {
        if (code == 0) {
            cells.glyphs.emplace_back(16, 0);
        } else if (std::optional<Glyph> glyph = findGlyph(font, static_cast<std::uint8_t>(code))) {
            cells.glyphs.push_back(*glyph);
        } else if (font.glyphs.size() >= 256) {
            // Without a table entry the font is taken to be in CP437 order.
            cells.glyphs.push_back(font.glyphs[static_cast<std::size_t>(code)]);
        } else {
            throw FontError(path + ": no glyph for CP437 code " + std::to_string(code));
        }
    }
    return cells;
}

CellFont buildSmallFont(const PsfFont& font, const std::string& path, int height,
                        const CellFont& font16) {
    if (font.height != height) {
        throw FontError(path + ": expected " + std::to_string(height) + " rows, found " +
                        std::to_string(font.height));
    }
    if (font.glyphOfCodePoint.empty()) throw FontError(path + ": font has no Unicode table");
    CellFont cells{height, {}, {}};
    for (int code = 0; code < 256; ++code) {
        if (code == 0) {
            cells.glyphs.emplace_back(static_cast<std::size_t>(height), 0);
        } else if (std::optional<Glyph> glyph = findGlyph(font, static_cast<std::uint8_t>(code))) {
            cells.glyphs.push_back(*glyph);
        } else {
            cells.glyphs.push_back(
                reduceRows(font16.glyphs[static_cast<std::size_t>(code)], height));
            cells.derivedCodes.push_back(code);
        }
    }
    return cells;
}

std::string hexByte(int value) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[(value >> 4) & 15] + kDigits[value & 15];
}

void emitGlyphTable(std::ostream& out, const CellFont& font) {
    out << "constexpr std::uint8_t kGlyphs8x" << font.height << "[256 * " << font.height
        << "] = {\n";
    for (int code = 0; code < 256; ++code) {
        out << "    ";
        for (std::uint8_t bits : font.glyphs[static_cast<std::size_t>(code)]) {
            out << hexByte(bits) << ", ";
        }
        out << "// " << hexByte(code);
        for (int derived : font.derivedCodes) {
            if (derived == code) out << " (reduced from 8x16)";
        }
        out << "\n";
    }
    out << "};\n\n";
}

std::string generateSource(const CellFont& font8, const CellFont& font14, const CellFont& font16) {
    std::ostringstream out;
    out << "// Generated by kaleidra_fontgen from the packaged console fonts; do not edit.\n"
           "\n"
           "#include <cstdint>\n"
           "\n"
           "#include \"machine/adapter/font.h\"\n"
           "\n"
           "namespace kaleidra {\n"
           "\n"
           "namespace {\n"
           "\n";
    emitGlyphTable(out, font8);
    emitGlyphTable(out, font14);
    emitGlyphTable(out, font16);
    out << "const Font kFont8x8{8, kGlyphs8x8};\n"
           "const Font kFont8x14{14, kGlyphs8x14};\n"
           "const Font kFont8x16{16, kGlyphs8x16};\n"
           "\n"
           "}  // namespace\n"
           "\n"
           "const Font& font8x8() { return kFont8x8; }\n"
           "const Font& font8x14() { return kFont8x14; }\n"
           "const Font& font8x16() { return kFont8x16; }\n"
           "\n"
           "const Font& fontForCellHeight(int cellHeight) {\n"
           "    if (cellHeight >= 16) return kFont8x16;\n"
           "    if (cellHeight >= 14) return kFont8x14;\n"
           "    return kFont8x8;\n"
           "}\n"
           "\n"
           "}  // namespace kaleidra\n";
    return out.str();
}

// Written beside the target and renamed, so a failed run leaves no half file
// that the build would take as up to date.
void writeOutput(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            const std::string reason = std::strerror(errno);
            std::remove(temporary.c_str());
            throw FontError(path + ": cannot write: " + reason);
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        throw FontError(path + ": cannot write: " + reason);
    }
}

void reportDerived(const CellFont& font) {
    if (font.derivedCodes.empty()) return;
    std::cerr << "kaleidra_fontgen: 8x" << font.height << " reduced from 8x16:";
    for (int code : font.derivedCodes) std::cerr << ' ' << hexByte(code);
    std::cerr << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: kaleidra_fontgen <8x16.psf.gz> <8x14.psf.gz> <8x8.psf.gz> <out.cpp>\n";
        return 1;
    }
    try {
        const CellFont font16 = buildFont16(loadPsf(argv[1]), argv[1]);
        const CellFont font14 = buildSmallFont(loadPsf(argv[2]), argv[2], 14, font16);
        const CellFont font8 = buildSmallFont(loadPsf(argv[3]), argv[3], 8, font16);
        reportDerived(font14);
        reportDerived(font8);
        writeOutput(argv[4], generateSource(font8, font14, font16));
    } catch (const FontError& error) {
        std::cerr << "kaleidra_fontgen: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
