#include "capture/output_wait.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace kaleidra {

namespace {

// No event says that a FIFO has found a reader: its open is tried again
// this often, which costs nothing a user could notice.
constexpr int kReaderRetryMs = 50;
// Once the run is to end, a reader that still takes bytes is given this
// long for each piece, so that what it reads is whole; one that stops is
// given up.
constexpr int kEndingGraceMs = 1000;

int gEndDescriptor = -1;
void (*gWaitNotice)(bool) = nullptr;

bool runEnding() {
    if (gEndDescriptor < 0) return false;
    pollfd end{gEndDescriptor, POLLIN, 0};
    return poll(&end, 1, 0) == 1 && (end.revents & POLLIN);
}

// Tells the front end for as long as it lives that an output waits.
class WaitNotice {
public:
    WaitNotice() {
        if (gWaitNotice) gWaitNotice(true);
    }
    ~WaitNotice() {
        if (gWaitNotice) gWaitNotice(false);
    }
    WaitNotice(const WaitNotice&) = delete;
    WaitNotice& operator=(const WaitNotice&) = delete;
};

// Waits until `fd` has room; false once the run is to end and no room came
// within the grace.
bool waitForRoom(int fd) {
    pollfd now{fd, POLLOUT, 0};
    if (poll(&now, 1, 0) == 1) return true;
    const WaitNotice notice;
    for (;;) {
        const bool ending = runEnding();
        pollfd watched[2] = {{fd, POLLOUT, 0}, {ending ? -1 : gEndDescriptor, POLLIN, 0}};
        const int ready = poll(watched, 2, ending ? kEndingGraceMs : -1);
        if (ready < 0 && errno != EINTR) return false;
        if (ready == 0) return false;
        if (watched[0].revents != 0) return true;  // room, or an error the write will tell
    }
}

// A descriptor that blocks on a pipe or socket: each write is kept to what
// fits once poll says there is room, so that it never blocks.
bool blocksOnReader(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && !(flags & O_NONBLOCK);
}

}  // namespace

void setOutputWaitEnd(int descriptor) { gEndDescriptor = descriptor; }

void setOutputWaitNotice(void (*waiting)(bool)) { gWaitNotice = waiting; }

int openForWriting(const char* path, bool fifo) {
    std::optional<WaitNotice> notice;
    for (;;) {
        const int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0 || errno == EINTR) {
            if (fd >= 0) return fd;
            continue;
        }
        // ENXIO: a FIFO with no reader, for now.
        if (!fifo || errno != ENXIO) return -1;
        if (!notice) notice.emplace();
        if (gEndDescriptor >= 0) {
            pollfd end{gEndDescriptor, POLLIN, 0};
            if (poll(&end, 1, kReaderRetryMs) == 1) {
                errno = ECANCELED;
                return -1;
            }
        } else {
            poll(nullptr, 0, kReaderRetryMs);
        }
    }
}

bool writeAllBytes(int fd, std::string_view bytes) {
    const bool paced = blocksOnReader(fd);
    while (!bytes.empty()) {
        if (paced && !waitForRoom(fd)) {
            errno = ECANCELED;
            return false;
        }
        const std::size_t piece =
            paced ? std::min<std::size_t>(bytes.size(), PIPE_BUF) : bytes.size();
        const ssize_t written = write(fd, bytes.data(), piece);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
            if (!waitForRoom(fd)) {
                errno = ECANCELED;
                return false;
            }
            continue;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace kaleidra
