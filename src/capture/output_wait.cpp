#include "capture/output_wait.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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
int gInputDescriptor = -1;
bool (*gInterrupted)() = nullptr;

bool readable(int fd) {
    if (fd < 0) return false;
    pollfd watched{fd, POLLIN, 0};
    return poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN);
}

bool runEnding() { return readable(gEndDescriptor); }

bool userInterrupted() { return gInterrupted != nullptr && gInterrupted(); }

enum class Waited { Ready, TimedOut, GivenUp };

// Waits up to `timeoutMs` (-1: no limit) for `fd` to take bytes (-1: for
// nothing), for the run's end, or for the user's interrupt. Once the run is
// to end, only a short grace is left.
Waited waitFor(int fd, int timeoutMs) {
    if (userInterrupted()) return Waited::GivenUp;
    const bool ending = runEnding();
    if (ending && fd < 0) return Waited::GivenUp;
    if (ending) timeoutMs = kEndingGraceMs;
    for (;;) {
        pollfd watched[3] = {{fd, POLLOUT, 0},
                             {ending ? -1 : gEndDescriptor, POLLIN, 0},
                             {gInterrupted ? gInputDescriptor : -1, POLLIN, 0}};
        const int ready = poll(watched, 3, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Waited::GivenUp;
        if (ready == 0) return ending ? Waited::GivenUp : Waited::TimedOut;
        if (watched[0].revents != 0) return Waited::Ready;  // room, or an error the write tells
        if (watched[1].revents != 0) return fd < 0 ? Waited::GivenUp : waitFor(fd, kEndingGraceMs);
        if (watched[2].revents != 0 && userInterrupted()) return Waited::GivenUp;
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

bool hasRoom(int fd) {
    pollfd watched{fd, POLLOUT, 0};
    return poll(&watched, 1, 0) == 1;
}

}  // namespace

void setOutputWaitEnd(int descriptor) { gEndDescriptor = descriptor; }

void setOutputWaitInput(int descriptor, bool (*interrupted)()) {
    gInputDescriptor = descriptor;
    gInterrupted = interrupted;
}

int openForWriting(const char* path, bool fifo) {
    for (;;) {
        const int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) return fd;
        if (errno == EINTR) continue;
        // ENXIO: a FIFO with no reader, for now.
        if (!fifo || errno != ENXIO) return -1;
        if (waitFor(-1, kReaderRetryMs) == Waited::GivenUp) {
            errno = ECANCELED;
            return -1;
        }
    }
}

bool writeAllBytes(int fd, std::string_view bytes) {
    const bool paced = blocksOnReader(fd);
    while (!bytes.empty()) {
        if (paced && !hasRoom(fd) && waitFor(fd, -1) != Waited::Ready) {
            errno = ECANCELED;
            return false;
        }
        const std::size_t piece =
            paced ? std::min<std::size_t>(bytes.size(), PIPE_BUF) : bytes.size();
        const ssize_t written = write(fd, bytes.data(), piece);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
            if (waitFor(fd, -1) != Waited::Ready) {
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
