#pragma once
// How the program ends. Both unwind to main, which restores the host and
// reports; nothing else catches them.

#include <stdexcept>
#include <string>

namespace kaleidra {

// A failure the program does not handle, such as "Illegal function call":
// the message is shown and the run ends with status 1.
class ProgramFailure : public std::runtime_error {
public:
    explicit ProgramFailure(const std::string& message) : std::runtime_error(message) {}
};

// The adapter lacks the screen mode asked for. Start-up handles it; anywhere
// else it ends the program like any other failure.
class ModeUnavailable : public ProgramFailure {
public:
    ModeUnavailable() : ProgramFailure("Illegal function call") {}
};

// The program ends normally (Quit, Esc, window closed) or the host ends it
// (a headless key script used up: status 3).
class ProgramEnd {
public:
    explicit ProgramEnd(int status, std::string reason = {})
        : status_(status), reason_(std::move(reason)) {}
    int status() const { return status_; }
    const std::string& reason() const { return reason_; }

private:
    int status_;
    std::string reason_;
};

inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kOverflow = "Overflow";

// Out of line and cold: the checks that call them sit in every drawing
// call, which then carry no code or frame for the throw.
[[noreturn, gnu::cold, gnu::noinline]] inline void failIllegalFunctionCall() {
    throw ProgramFailure(kIllegalFunctionCall);
}
[[noreturn, gnu::cold, gnu::noinline]] inline void failOverflow() {
    throw ProgramFailure(kOverflow);
}

}  // namespace kaleidra
