/*
 * Points standard error at a temporary file while the object lives; giveBack copies the held text
 * to the real one, while destruction alone drops it.
 */
#include "app/held_standard_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace kaleidra {

HeldStandardError::HeldStandardError() {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return;
    // Numbers from 3 up keep the copy off the standard streams, even if one is closed. It outlives
    // the fclose below.
    held_ = fcntl(fileno(file), F_DUPFD_CLOEXEC, 3);
    std::fclose(file);
    if (held_ < 0) return;
    // Text buffered earlier must still reach the real standard error.
    std::fflush(stderr);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 || dup2(held_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) close(saved_);
        close(held_);
        saved_ = held_ = -1;
    }
}

HeldStandardError::~HeldStandardError() { restore(); }

void HeldStandardError::giveBack() {
    if (held_ < 0) return;
    std::fflush(stderr);
    char buffer[4096];
    ssize_t length = 0;
    if (lseek(held_, 0, SEEK_SET) == 0) {
        while ((length = read(held_, buffer, sizeof buffer)) > 0) {
            // write may take only part of the buffer, so the rest is offered again.
            for (ssize_t written = 0; written < length;) {
                const ssize_t n = write(saved_, buffer + written, length - written);
                if (n <= 0) break;
                written += n;
            }
        }
    }
    restore();
}

void HeldStandardError::restore() {
    if (held_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(held_);
    saved_ = held_ = -1;
}

}  // namespace kaleidra
