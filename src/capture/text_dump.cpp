/*
 * Walks the frame's cells twice, first for the character codes and then for the attributes, so
 * both halves have the same rows in the same order.
 */
#include "capture/text_dump.h"

#include "machine/console/cp437.h"

namespace kaleidra {

std::string formatTextDump(const Frame& frame) {
    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int row = 0; row < frame.textRows; ++row) {
        for (int column = 0; column < frame.textColumns; ++column) {
            out += cp437ToUtf8(frame.cell(row, column).code);
        }
        out += '\n';
    }
    out += "--\n";
    for (int row = 0; row < frame.textRows; ++row) {
        for (int column = 0; column < frame.textColumns; ++column) {
            const std::uint8_t attribute = frame.cell(row, column).attribute;
            if (column > 0) out += ' ';
            // The high four bits come first, so 0x1F is written as "1F".
            out += kHexDigits[attribute >> 4];
            out += kHexDigits[attribute & 0x0F];
        }
        out += '\n';
    }
    return out;
}

}  // namespace kaleidra
