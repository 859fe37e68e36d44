#include "capture/gif_encoding.h"

#include <algorithm>
#include <bit>

namespace kaleidra::gif {

namespace {

void appendByte(std::string& out, unsigned value) { out += static_cast<char>(value & 0xFF); }

void appendWord(std::string& out, unsigned value) {
    appendByte(out, value);
    appendByte(out, value >> 8);
}

void appendTable(std::string& out, const std::vector<Rgb>& colours) {
    for (const Rgb& c : colours) {
        appendByte(out, c.r);
        appendByte(out, c.g);
        appendByte(out, c.b);
    }
}

// Codes, least significant bit first, packed into data sub-blocks.
class CodeStream {
public:
    explicit CodeStream(std::string& out) : out_(out) {}

    void put(unsigned code, int size) {
        bits_ |= static_cast<std::uint64_t>(code) << count_;
        count_ += size;
        while (count_ >= 8) {
            block_[filled_++] = static_cast<char>(bits_ & 0xFF);
            bits_ >>= 8;
            count_ -= 8;
            if (filled_ == kBlockSize) flushBlock();
        }
    }

    // The last partial byte, the last block and the terminator.
    void finish() {
        if (count_ > 0) block_[filled_++] = static_cast<char>(bits_ & 0xFF);
        flushBlock();
        appendByte(out_, 0);
    }

private:
    static constexpr int kBlockSize = 255;

    void flushBlock() {
        if (filled_ == 0) return;
        appendByte(out_, static_cast<unsigned>(filled_));
        out_.append(block_, static_cast<std::size_t>(filled_));
        filled_ = 0;
    }

    std::string& out_;
    std::uint64_t bits_ = 0;
    int count_ = 0;
    char block_[kBlockSize];
    int filled_ = 0;
};

}  // namespace

int tableBits(std::size_t tableSize) {
    return std::max(1, static_cast<int>(std::bit_width(tableSize)) - 1);
}

void appendHeader(std::string& out, int width, int height, const std::vector<Rgb>& globalColours) {
    out += "GIF89a";
    appendWord(out, static_cast<unsigned>(width));
    appendWord(out, static_cast<unsigned>(height));
    // A global table, 8 bits of colour resolution, unsorted.
    appendByte(out, 0x80u | 0x70u | static_cast<unsigned>(tableBits(globalColours.size()) - 1));
    appendByte(out, 0);  // background colour
    appendByte(out, 0);  // square pixels
    appendTable(out, globalColours);
}

void appendLoopForever(std::string& out) {
    out += "\x21\xFF\x0B";
    out += "NETSCAPE2.0";
    out += std::string("\x03\x01\x00\x00\x00", 5);  // loop count 0: forever
}

void appendFrameControl(std::string& out, int delayCs, int transparentIndex) {
    out += "\x21\xF9\x04";
    // Disposal 1: the image stays for the next to be drawn over.
    appendByte(out, (1u << 2) | (transparentIndex >= 0 ? 1u : 0u));
    appendWord(out, static_cast<unsigned>(delayCs));
    appendByte(out, transparentIndex >= 0 ? static_cast<unsigned>(transparentIndex) : 0u);
    appendByte(out, 0);
}

void appendImageDescriptor(std::string& out, int left, int top, int width, int height,
                           const std::vector<Rgb>& colours) {
    appendByte(out, 0x2C);
    appendWord(out, static_cast<unsigned>(left));
    appendWord(out, static_cast<unsigned>(top));
    appendWord(out, static_cast<unsigned>(width));
    appendWord(out, static_cast<unsigned>(height));
    appendByte(out,
               colours.empty() ? 0u : 0x80u | static_cast<unsigned>(tableBits(colours.size()) - 1));
    appendTable(out, colours);
}

void appendTrailer(std::string& out) { appendByte(out, 0x3B); }

void LzwCoder::append(std::string& out, const std::uint8_t* indices, std::size_t count,
                      int tableBits) {
    // GIF codes a table of two colours with 2-bit indices.
    const int bits = std::max(2, tableBits);
    const unsigned clear = 1u << bits;
    const unsigned end = clear + 1;
    const unsigned firstFree = clear + 2;
    const std::size_t slots = static_cast<std::size_t>(kCodeLimit) << bits;
    if (child_.size() < slots) child_.assign(slots, 0);
    const unsigned mask = clear - 1;

    appendByte(out, static_cast<unsigned>(bits));
    CodeStream codes(out);
    int size = bits + 1;
    unsigned next = firstFree;
    auto reset = [&] {
        for (unsigned code = firstFree; code < next; ++code) child_[slotOf_[code]] = 0;
        next = firstFree;
        size = bits + 1;
    };
    // A code is added for every code put out; the decoder adds it one code
    // later, so the code size grows once the table holds one code past it.
    auto added = [&] {
        ++next;
        if (next > (1u << size) && size < 12) ++size;
    };

    codes.put(clear, size);
    if (count > 0) {
        unsigned prefix = indices[0] & mask;
        for (std::size_t i = 1; i < count; ++i) {
            const unsigned index = indices[i] & mask;
            const std::size_t slot = (static_cast<std::size_t>(prefix) << bits) | index;
            if (const unsigned extended = child_[slot]; extended != 0) {
                prefix = extended;
                continue;
            }
            codes.put(prefix, size);
            child_[slot] = static_cast<std::uint16_t>(next);
            slotOf_[next] = static_cast<std::uint32_t>(slot);
            added();
            if (next == kCodeLimit) {
                codes.put(clear, size);
                reset();
            }
            prefix = index;
        }
        codes.put(prefix, size);
        // The decoder adds a code for this last one too before it reads
        // the end code, whose size follows from that.
        if (next + 1 > (1u << size) && size < 12) ++size;
    }
    codes.put(end, size);
    codes.finish();
    reset();
}

}  // namespace kaleidra::gif
