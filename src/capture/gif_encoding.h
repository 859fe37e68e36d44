#pragma once
// GIF89a's blocks and its LZW coding, written by hand: the encoder of every
// build (the web page's Emscripten has no giflib, and this one is faster).
// Every call appends to `out`; sizes and tables are taken as checked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/zeroed_array.h"
#include "machine/adapter/frame.h"

namespace kaleidra::gif {

// "GIF89a" and the logical screen, with its global colour table.
void appendHeader(std::string& out, int width, int height, const std::vector<Rgb>& globalColours);
// The application extension that has viewers loop the animation forever.
void appendLoopForever(std::string& out);
// The graphic control extension of the image that follows: drawn over what
// is there, shown for `delayCs`, `transparentIndex` (or -1) see-through.
void appendFrameControl(std::string& out, int delayCs, int transparentIndex);
// The image descriptor and its own colour table if `colours` is not empty;
// the coded indices follow (LzwCoder).
void appendImageDescriptor(std::string& out, int left, int top, int width, int height,
                           const std::vector<Rgb>& colours);
void appendTrailer(std::string& out);

// The bits of a colour table's size: 2 entries 1, ..., 256 entries 8.
int tableBits(std::size_t tableSize);

// LZW as GIF uses it: the minimum code size, the data in sub-blocks of at
// most 255 bytes, the terminator. An image is coded in one call or a stretch
// at a time (begin, add..., end). The coder keeps its tables between images,
// so that coding many allocates once.
class LzwCoder {
public:
    void append(std::string& out, const std::uint8_t* indices, std::size_t count, int tableBits);

    void begin(std::string& out, int tableBits);
    void add(const std::uint8_t* indices, std::size_t count);
    // The same as add() of `count` pixels of `index`, without looking at them.
    void addRun(std::uint8_t index, std::size_t count);
    void end();

private:
    static constexpr unsigned kCodeLimit = 4096;  // 12-bit codes
    static constexpr int kBlockSize = 255;

    void put(unsigned code) {
        pending_ |= static_cast<std::uint64_t>(code) << pendingCount_;
        pendingCount_ += size_;
        if (pendingCount_ >= 32) spill();
    }
    // Moves whole bytes of the pending bits to the block.
    void spill();
    void flushBlock();
    // Puts out `prefix` and adds the string it codes extended by `index`.
    void emit(unsigned prefix, unsigned index);
    void reset();
    // Takes `run` more pixels of the colour the current string is a run of.
    void extendRun(std::size_t run);

    // child_: for each string and index, where the entry of that string
    // extended by that index is in a stretch (its code times kEntryBytes),
    // 0 for none (no string's code is 0: codes below the clear code are
    // single indices, never extensions). Each index has a stretch of its
    // own, taken when a string is first extended by it, so the few colours
    // of most pictures make a small table, side by side: the walk from
    // string to string is a chain of loads, each waiting for the one before.
    static constexpr unsigned kEntryBytes = sizeof(std::uint16_t);
    // The stretch of an index no string has been extended by yet: all none.
    static const std::uint16_t kNoStretch[kCodeLimit];
    // Where the stretch of `index` starts in child_, taken if it has none.
    std::size_t stretchFor(unsigned index) {
        const auto* const stretch = stretchOf_[index];
        if (stretch == reinterpret_cast<const unsigned char*>(kNoStretch))
            return takeStretch(index);
        return static_cast<std::size_t>(stretch -
                                        reinterpret_cast<const unsigned char*>(child_.get())) /
               kEntryBytes;
    }
    std::size_t takeStretch(unsigned index);
    // Zeroed from the start, so a new table costs no fill.
    ZeroedArray<std::uint16_t> child_;
    unsigned stretches_ = 0;      // room in child_
    unsigned stretchesUsed_ = 0;  // taken by indices of this image
    // Where each index's stretch starts: a load beside the walk, so that
    // each step waits on one load alone rather than on the sum that makes
    // its address.
    std::array<const unsigned char*, 256> stretchOf_{};
    // Where each code's entry is in child_, to clear only what was used.
    std::array<std::uint32_t, kCodeLimit> slotOf_{};
    // runCodes_[c][k - 1]: the code of k pixels of colour c; the table holds
    // every such run up to the longest, so a run is taken a code at a time
    // rather than a pixel at a time, which is most of a screen of text.
    std::array<std::vector<std::uint16_t>, 256> runCodes_;
    // The last of each runCodes_[c], kept apart: emit looks at it for
    // every code, and it is one load here.
    std::array<std::uint16_t, 256> runTail_{};

    std::string* out_ = nullptr;
    int bits_ = 0;
    unsigned clear_ = 0;
    unsigned mask_ = 0;
    int size_ = 0;
    unsigned next_ = 0;
    int prefix_ = -1;  // the string so far, -1 before the first pixel
    // When >= 0, the string so far is runLength_ pixels of this colour.
    int runColour_ = -1;
    std::size_t runLength_ = 0;

    std::uint64_t pending_ = 0;  // bits not yet in whole bytes, least significant first
    int pendingCount_ = 0;
    char block_[kBlockSize];
    int filled_ = 0;
};

}  // namespace kaleidra::gif
