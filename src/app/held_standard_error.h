#pragma once
// Standard error held back for a while: the libraries a front end loads
// print complaints of their own while it is tried ("XDG_RUNTIME_DIR is
// invalid"), which mean nothing to a user whose run goes on in the next
// front end. What was held is dropped, or given back if the try is kept.

namespace kaleidra {

class HeldStandardError {
public:
    HeldStandardError();
    // Drops what was held.
    ~HeldStandardError();
    HeldStandardError(const HeldStandardError&) = delete;
    HeldStandardError& operator=(const HeldStandardError&) = delete;

    // Writes what was held to the real standard error, which takes over again.
    void giveBack();

private:
    void restore();

    int saved_ = -1;  // the real standard error
    int held_ = -1;   // an unnamed file that takes its place meanwhile
};

}  // namespace kaleidra
