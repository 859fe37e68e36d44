#pragma once
// Owns the terminal while the program runs: raw keyboard mode, the
// alternate screen, a hidden cursor, and the signal handlers that put all of
// it back however the program ends.

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "hosts/terminal/capabilities.h"

namespace kaleidra {

enum class InputState {
    Quiet,   // the wait timed out or a signal woke it
    Ready,   // bytes can be read
    HungUp,  // the terminal is gone
};

class TerminalSession {
public:
    // Takes over standard input and output; fails when they are not a
    // terminal or its modes cannot be set.
    static Result<std::unique_ptr<TerminalSession>> open();
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Gives the terminal back as it was; later calls do nothing.
    void restore();

    void write(std::string_view bytes);
    // What has arrived, without waiting.
    std::string readAvailable();
    // Blocks until input, a signal (a resize, an ending signal) or
    // `timeoutS` seconds have passed.
    InputState waitForInput(double timeoutS);

    // Gives the terminal back and stops, as Ctrl+Z does in a terminal
    // program; once continued the terminal is taken again and takeResize()
    // asks for everything to be drawn anew.
    void suspend();

    // Whether the terminal was resized (or given back and taken again)
    // since the last call.
    bool takeResize();
    TerminalSize size() const;

    // Kitty images stay in the terminal's memory unless deleted on exit.
    void setDeletesKittyImages(bool deletes);

private:
    TerminalSession() = default;
    bool restored_ = false;
};

}  // namespace kaleidra
