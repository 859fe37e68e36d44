#pragma once
// Where an output file goes and how it is written, decided in one place.
// "-" is standard output, and a name for a descriptor the program has open
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is written through that
// descriptor, in place. A regular file, or a name not yet taken, is
// written whole or not at all: the bytes go to a temporary file beside it,
// which is then renamed over it, so no reader ever finds a partial file and
// a failure leaves nothing behind; a file that cannot be replaced (one
// mounted over the target) takes the finished bytes in place, and one the
// user may not write is refused, as a shell's `>` refuses it. A symbolic
// link is followed to its target, which is written the same way. Anything
// else that can be opened for writing (a device, a FIFO, a terminal) is
// written directly and never replaced; waiting for its reader ends with
// the run (see output_wait.h).

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kaleidra {

// Whether `path` can take an output, checked before any is written: its
// folder exists and can be written, or it names something written directly.
// The error is the reason (e.g. "folder out does not exist").
Status checkOutputPath(const std::string& path);

// On failure the error is the system's reason (e.g. "No such file or directory").
Status writeOutputFile(std::string_view bytes, const std::string& path);

// "-", or a name for descriptor 1 (/dev/stdout, /dev/fd/1, ...).
bool namesStandardOutput(const std::string& path);

// The file an output would write or replace, where one exists, so that an
// output onto an input can be refused.
struct FileIdentity {
    unsigned long long device = 0, inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> outputTargetIdentity(const std::string& path);

// An output written in pieces, for one too long to hold in memory (a
// recording), by the same rules: a regular file grows under a temporary
// name and appears whole when finish() renames it into place; standard
// output and what is written directly take the pieces as they come.
// Dropped unfinished, it leaves no temporary file behind.
class OutputStream {
public:
    static Result<OutputStream> open(const std::string& path);

    OutputStream(OutputStream&& other) noexcept;
    OutputStream& operator=(OutputStream&& other) noexcept;
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;
    ~OutputStream();

    Status append(std::string_view bytes);
    // Closes the output and puts it in place; it takes nothing after it.
    Status finish();

private:
    OutputStream(int fd, bool owned, std::string path, std::string temporary);
    void abandon();

    int fd_ = -1;
    bool owned_ = false;     // standard output stays open
    std::string path_;       // where a temporary file goes
    std::string temporary_;  // empty when written directly
};

}  // namespace kaleidra
