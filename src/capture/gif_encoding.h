#pragma once
// GIF89a's blocks and its LZW coding, written by hand: the encoder of every
// build (the web page's Emscripten has no giflib, and this one is faster).
// Every call appends to `out`; sizes and tables are taken as checked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
// most 255 bytes, the terminator. The coder keeps its table between calls,
// so that coding many images allocates once.
class LzwCoder {
public:
    void append(std::string& out, const std::uint8_t* indices, std::size_t count, int tableBits);

private:
    static constexpr unsigned kCodeLimit = 4096;  // 12-bit codes

    // child_[(code << bits) | index]: the code of that string extended by
    // that index, 0 for none (no string's code is 0: codes below the clear
    // code are single indices, never extensions).
    std::vector<std::uint16_t> child_;
    // Where each code's entry is in child_, to clear only what was used.
    std::array<std::uint32_t, kCodeLimit> slotOf_{};
};

}  // namespace kaleidra::gif
