#include "capture/gif_encoding.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void LzwCoder::spill() {
    // Four bytes at a time while the block has room for them.
    if (filled_ + 4 < kBlockSize) {
        for (int byte = 0; byte < 4; ++byte)
            block_[filled_ + byte] = static_cast<char>(pending_ >> (8 * byte) & 0xFF);
        filled_ += 4;
        pending_ >>= 32;
        pendingCount_ -= 32;
        return;
    }
    while (pendingCount_ >= 8) {
        block_[filled_++] = static_cast<char>(pending_ & 0xFF);
        pending_ >>= 8;
        pendingCount_ -= 8;
        if (filled_ == kBlockSize) flushBlock();
    }
}

void LzwCoder::flushBlock() {
    if (filled_ == 0) return;
    appendByte(*out_, static_cast<unsigned>(filled_));
    out_->append(block_, static_cast<std::size_t>(filled_));
    filled_ = 0;
}

void LzwCoder::reset() {
    for (unsigned code = clear_ + 2; code < next_; ++code) child_[slotOf_[code]] = 0;
    for (unsigned c = 0; c < clear_; ++c) {
        runCodes_[c].resize(1);
        runTail_[c] = static_cast<std::uint16_t>(c);
    }
    next_ = clear_ + 2;
    size_ = bits_ + 1;
}

const std::uint16_t LzwCoder::kNoStretch[kCodeLimit] = {};

std::size_t LzwCoder::takeStretch(unsigned index) {
    const auto* const table = reinterpret_cast<const unsigned char*>(child_.get());
    if (stretchesUsed_ == stretches_) {
        // Room for a few colours at first: a small table comes from the
        // heap, where a large one would be mapped and unmapped.
        const unsigned room = std::min(std::max(4u, 2 * stretches_), clear_);
        ZeroedArray<std::uint16_t> grown =
            zeroedArray<std::uint16_t>(static_cast<std::size_t>(room) * kCodeLimit);
        const std::size_t used = static_cast<std::size_t>(stretchesUsed_) * kCodeLimit;
        if (used > 0) std::copy_n(child_.get(), used, grown.get());
        for (const unsigned char*& stretch : stretchOf_) {
            if (stretch != nullptr && stretch != reinterpret_cast<const unsigned char*>(kNoStretch))
                stretch = reinterpret_cast<const unsigned char*>(grown.get()) + (stretch - table);
        }
        child_ = std::move(grown);
        stretches_ = room;
    }
    const std::size_t start = static_cast<std::size_t>(stretchesUsed_++) * kCodeLimit;
    stretchOf_[index] = reinterpret_cast<const unsigned char*>(child_.get() + start);
    return start;
}

void LzwCoder::emit(unsigned prefix, unsigned index) {
    const std::size_t slot = stretchFor(index) + prefix;
    put(prefix);
    child_[slot] = static_cast<std::uint16_t>(next_ * kEntryBytes);
    slotOf_[next_] = static_cast<std::uint32_t>(slot);
    if (runTail_[index] == prefix) {
        runCodes_[index].push_back(static_cast<std::uint16_t>(next_));
        runTail_[index] = static_cast<std::uint16_t>(next_);
    }
    // The decoder adds a code one code later, so the code size grows once
    // the table holds one code past it.
    ++next_;
    if (next_ > (1u << size_) && size_ < 12) ++size_;
    if (next_ == kCodeLimit) {
        put(clear_);
        reset();
    }
}

void LzwCoder::begin(std::string& out, int tableBits) {
    // GIF codes a table of two colours with 2-bit indices.
    bits_ = std::max(2, tableBits);
    clear_ = 1u << bits_;
    mask_ = clear_ - 1;
    stretchesUsed_ = 0;
    stretchOf_.fill(nullptr);
    for (unsigned c = 0; c < clear_; ++c) {
        runCodes_[c].assign(1, static_cast<std::uint16_t>(c));
        runTail_[c] = static_cast<std::uint16_t>(c);
        stretchOf_[c] = reinterpret_cast<const unsigned char*>(kNoStretch);
    }
    out_ = &out;
    next_ = clear_ + 2;
    size_ = bits_ + 1;
    prefix_ = -1;
    runColour_ = -1;
    pending_ = 0;
    pendingCount_ = 0;
    filled_ = 0;
    appendByte(out, static_cast<unsigned>(bits_));
    put(clear_);
}

namespace {

// How many of the indices from `from` on are `colour`, eight at a time.
std::size_t runOf(const std::uint8_t* from, const std::uint8_t* end, unsigned colour) {
    const std::uint8_t* at = from;
#if defined(__SSE2__)
    // Sixteen at a time where every x86-64 can.
    const __m128i colours = _mm_set1_epi8(static_cast<char>(colour));
    // Long runs (a screen's background) 64 at a time, one test for all.
    for (; end - at >= 64; at += 64) {
        const auto load = [&](int k) {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k)),
                                  colours);
        };
        const __m128i all =
            _mm_and_si128(_mm_and_si128(load(0), load(16)), _mm_and_si128(load(32), load(48)));
        if (_mm_movemask_epi8(all) != 0xFFFF) break;
    }
    for (; end - at >= 16; at += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto same =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, colours)));
        if (same != 0xFFFF) {
            return static_cast<std::size_t>(at - from) +
                   static_cast<std::size_t>(std::countr_zero(~same));
        }
    }
#endif
    const std::uint64_t pattern = 0x0101010101010101ull * colour;
    for (; end - at >= 8; at += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, at, sizeof eight);
        if (const std::uint64_t differing = eight ^ pattern; differing != 0) {
            const int first = std::endian::native == std::endian::little
                                  ? std::countr_zero(differing)
                                  : std::countl_zero(differing);
            return static_cast<std::size_t>(at - from) + static_cast<std::size_t>(first / 8);
        }
    }
    while (at < end && *at == colour) ++at;
    return static_cast<std::size_t>(at - from);
}

}  // namespace

void LzwCoder::extendRun(std::size_t run) {
    const auto colour = static_cast<unsigned>(runColour_);
    const std::vector<std::uint16_t>& codes = runCodes_[colour];
    for (;;) {
        const std::size_t longest = codes.size();
        if (runLength_ + run <= longest) {
            runLength_ += run;
            prefix_ = codes[runLength_ - 1];
            return;
        }
        // The longest run in the table, then the pixel that makes it new.
        run -= longest - runLength_;
        const unsigned prefix = codes[longest - 1];
        emit(prefix, colour);
        prefix_ = static_cast<int>(colour);
        runLength_ = 1;
        if (--run == 0) return;
    }
}

void LzwCoder::add(const std::uint8_t* indices, std::size_t count) {
    const std::uint8_t* at = indices;
    const std::uint8_t* const end = indices + count;
    if (at == end) return;
    if (prefix_ < 0) {
        prefix_ = static_cast<int>(*at++ & mask_);
        runColour_ = prefix_;
        runLength_ = 1;
    }
    while (at < end) {
        if (runColour_ >= 0) {
            // Most strings end with no run to follow: one pixel tells.
            if (*at == static_cast<unsigned>(runColour_)) {
                const std::size_t run = runOf(at, end, static_cast<unsigned>(runColour_));
                extendRun(run);
                at += run;
                if (at == end) return;
            }
            runColour_ = -1;
        }
        // The walk goes from entry to entry by their places in a stretch.
        auto place = static_cast<unsigned>(prefix_) * kEntryBytes;
        // Held in locals: the indices are bytes, which may alias anything.
        const unsigned mask = mask_;
        for (; at < end; ++at) {
            const unsigned index = *at & mask;
            std::uint16_t entry;
            std::memcpy(&entry, stretchOf_[index] + place, sizeof entry);
            if (const unsigned extended = entry; extended != 0) {
                place = extended;
                continue;
            }
            const unsigned prefix = place / kEntryBytes;
            emit(prefix, index);
            place = index * kEntryBytes;
            runColour_ = static_cast<int>(index);
            runLength_ = 1;
            ++at;
            break;
        }
        prefix_ = static_cast<int>(place / kEntryBytes);
    }
}

void LzwCoder::addRun(std::uint8_t index, std::size_t count) {
    // A pixel at a time until a string starts or goes on a run of the colour.
    for (; count > 0 && runColour_ != static_cast<int>(index & mask_); --count) add(&index, 1);
    if (count > 0) extendRun(count);
}

void LzwCoder::end() {
    if (prefix_ >= 0) {
        put(static_cast<unsigned>(prefix_));
        // The decoder adds a code for this last one too before it reads
        // the end code, whose size follows from that.
        if (next_ + 1 > (1u << size_) && size_ < 12) ++size_;
    }
    put(clear_ + 1);
    for (; pendingCount_ > 0; pendingCount_ -= 8) {
        block_[filled_++] = static_cast<char>(pending_ & 0xFF);
        pending_ >>= 8;
        if (filled_ == kBlockSize) flushBlock();
    }
    pendingCount_ = 0;
    flushBlock();
    appendByte(*out_, 0);
    reset();
    out_ = nullptr;
}

void LzwCoder::append(std::string& out, const std::uint8_t* indices, std::size_t count,
                      int tableBits) {
    begin(out, tableBits);
    add(indices, count);
    end();
}

}  // namespace kaleidra::gif
