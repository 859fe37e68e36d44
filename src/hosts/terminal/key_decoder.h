#pragma once
// Turns the bytes a terminal sends into PC key events: UTF-8 characters in
// CP437, control characters, and the escape sequences of the cursor and
// function keys. A lone Esc cannot be told from the start of a sequence until
// a moment has passed; the caller waits for that and then calls flush().

#include <string>
#include <string_view>
#include <vector>

#include "machine/console/key_event.h"

namespace kaleidra {

class KeyDecoder {
public:
    // Appends the keys completed by `bytes`; an unfinished sequence is kept.
    void feed(std::string_view bytes, std::vector<KeyEvent>& keys);

    // Whether bytes wait for more to decide what they are.
    bool hasPending() const { return !pending_.empty(); }

    // No more bytes came in time: what is pending is taken as it stands, so a
    // lone Esc becomes the Esc key.
    void flush(std::vector<KeyEvent>& keys);

private:
    // Decodes one key or sequence at the front of `pending_`; returns the
    // number of bytes it used, or 0 when they are not complete yet.
    std::size_t decodeFront(std::vector<KeyEvent>& keys) const;

    std::string pending_;
};

// Ctrl+C as the decoder reports it; the host ends the program on it.
bool isInterruptKey(const KeyEvent& key);
// Ctrl+Z as the decoder reports it; the host suspends on it.
bool isSuspendKey(const KeyEvent& key);

}  // namespace kaleidra
