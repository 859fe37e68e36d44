// The terminal's key decoder on arbitrary bytes cut at arbitrary places: how
// the bytes arrive must not change the keys they make, a flush leaves
// nothing pending, and no byte makes more than one key.

#include <vector>

#include "fuzz_input.h"
#include "hosts/terminal/key_decoder.h"

using namespace kaleidra;
using namespace kaleidra::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t cuts = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    KeyDecoder whole;
    std::vector<KeyEvent> wholeKeys;
    whole.feed(bytes, wholeKeys);
    whole.flush(wholeKeys);
    if (whole.hasPending()) fail("bytes pending after a flush");
    if (wholeKeys.size() > bytes.size()) fail("more keys than bytes");

    // The same bytes in pieces of 1 to 8 bytes, the sizes taken from the
    // first byte in turn.
    KeyDecoder pieces;
    std::vector<KeyEvent> pieceKeys;
    std::size_t at = 0;
    for (int turn = 0; at < bytes.size(); ++turn) {
        const std::size_t length = 1 + ((cuts >> (turn % 8)) & 7);
        pieces.feed(bytes.substr(at, length), pieceKeys);
        at += length;
    }
    pieces.flush(pieceKeys);
    if (pieceKeys != wholeKeys) fail("keys depend on how the bytes arrive");
    return 0;
}
