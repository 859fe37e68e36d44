/*
 * Decodes one image sent as a run of kitty graphics sequences. Each chunk's base64 text is decoded
 * on its own and appended to a common payload until a chunk announces no successor. The payload is
 * then inflated if the keys ask for it, checked against the stated size and packed into pixel
 * words. The first failure ends the work with its reason in the error field.
 */
#include "support/kitty_decoder.h"

#include <zlib.h>

namespace kaleidra::testing {

namespace {

constexpr std::string_view kStart = "\x1b_G";
constexpr std::string_view kEnd = "\x1b\\";

// Splits control data at the commas: "f=24,s=10" gives f the value 24 and s the value 10. An item
// without an equals sign gets an empty value, and a repeated key keeps its last one.
std::map<std::string, std::string> keysOf(std::string_view control) {
    std::map<std::string, std::string> keys;
    while (!control.empty()) {
        const std::size_t comma = control.find(',');
        const std::string_view pair = control.substr(0, comma);
        const std::size_t equals = pair.find('=');
        keys[std::string(pair.substr(0, equals))] =
            equals == std::string_view::npos ? "" : std::string(pair.substr(equals + 1));
        if (comma == std::string_view::npos) break;
        control.remove_prefix(comma + 1);
    }
    return keys;
}

bool unbase64(std::string_view text, std::string& bytes) {
    static const std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=') break;
        const std::size_t value = alphabet.find(c);
        if (value == std::string_view::npos) return false;
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        // Each character brings 6 bits, and a byte is taken as soon as 8 are waiting. For "TQ=="
        // the values 19 and 16 make 1232 in 12 bits; shifting out the lowest 4 leaves 77, the
        // letter M, and those 4 bits are dropped at the padding.
        if ((count += 6) >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return true;
}

}  // namespace

int KittyPicture::key(const std::string& name) const {
    const auto found = keys.find(name);
    // A missing or empty value reads as 0, but std::stoi throws on text that does not start with a
    // number.
    return found == keys.end() || found->second.empty() ? 0 : std::stoi(found->second);
}

KittyPicture decodeKitty(std::string_view stream, std::size_t start) {
    KittyPicture picture;
    std::string payload;
    for (std::size_t at = start;;) {
        // At the very end of the stream this slice is empty, so a promised chunk that never comes
        // is reported here too.
        if (stream.substr(at, kStart.size()) != kStart) {
            picture.error = "not a kitty graphics sequence at " + std::to_string(at);
            return picture;
        }
        const std::size_t end = stream.find(kEnd, at);
        const std::size_t semicolon = stream.find(';', at);
        // A semicolon beyond the terminator belongs to later data, not to this chunk.
        if (end == std::string_view::npos || semicolon == std::string_view::npos ||
            semicolon > end) {
            picture.error = "an unterminated chunk";
            return picture;
        }
        const auto keys = keysOf(stream.substr(at + kStart.size(), semicolon - at - kStart.size()));
        // Later chunks need not repeat the size and format, so the first one's keys are kept.
        if (at == start) picture.keys = keys;
        if (!unbase64(stream.substr(semicolon + 1, end - semicolon - 1), payload)) {
            picture.error = "not base64";
            return picture;
        }
        at = end + kEnd.size();
        const auto more = keys.find("m");
        if (more == keys.end() || more->second == "0") {
            picture.end = at;
            break;
        }
    }
    picture.width = picture.key("s");
    picture.height = picture.key("v");
    const std::size_t size = static_cast<std::size_t>(picture.width) * picture.height * 3;
    std::string rgb = payload;
    if (picture.keys.count("o") != 0) {
        if (picture.keys.at("o") != "z") {
            picture.error = "an unknown compression";
            return picture;
        }
        rgb.assign(size, '\0');
        // zlib reads the room available from this variable and writes back the length it produced.
        // Data that are too long fail the call, and data that are too short fail the comparison.
        uLongf length = static_cast<uLongf>(size);
        if (uncompress(reinterpret_cast<Bytef*>(rgb.data()), &length,
                       reinterpret_cast<const Bytef*>(payload.data()),
                       static_cast<uLong>(payload.size())) != Z_OK ||
            length != size) {
            picture.error = "the zlib data do not hold the image";
            return picture;
        }
    }
    if (picture.keys.count("f") == 0 || picture.keys.at("f") != "24" || rgb.size() != size) {
        picture.error = "not " + std::to_string(size) + " bytes of RGB";
        return picture;
    }
    picture.pixels.resize(size / 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // Going through an unsigned byte keeps a negative char from spreading ones into the higher
        // channels. The bytes 255, 128, 0 become 0xFFFF8000.
        picture.pixels[i] =
            0xFF000000u | static_cast<std::uint32_t>(static_cast<std::uint8_t>(rgb[3 * i])) << 16 |
            static_cast<std::uint32_t>(static_cast<std::uint8_t>(rgb[3 * i + 1])) << 8 |
            static_cast<std::uint8_t>(rgb[3 * i + 2]);
    }
    return picture;
}

}  // namespace kaleidra::testing
