#include "capture/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "capture/output_wait.h"

namespace kaleidra {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit

std::string systemReason(int error) { return std::strerror(error); }

// What a path names once symbolic links are followed; `exists` false for a
// name not yet taken (a link may point at one), `direct` for a file that is
// opened and written as it is.
struct Target {
    std::string path;
    bool exists = false;
    bool direct = false;
    int descriptor = -1;  // a descriptor of the program's that the path names
    struct stat info {};
};

// The folder part of a path, with its slash ("" for the working folder).
std::string folderPrefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string folderName(const std::string& path) {
    std::string folder = folderPrefix(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder.empty() ? "." : folder;
}

// A name not yet taken, at the end of a chain of links or not: the links
// are followed by hand to the name they make.
Result<Target, int> resolveNewName(const std::string& path) {
    Target target{path};
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        if (lstat(target.path.c_str(), &target.info) != 0) {
            if (errno == ENOENT) return target;
            return errno;
        }
        if (!S_ISLNK(target.info.st_mode)) {
            target.exists = true;  // made meanwhile
            return target;
        }
        std::vector<char> link(static_cast<std::size_t>(target.info.st_size) + PATH_MAX + 1);
        const ssize_t length = readlink(target.path.c_str(), link.data(), link.size());
        if (length < 0) return errno;
        const std::string points(link.data(), static_cast<std::size_t>(length));
        target.path = points.starts_with('/') ? points : folderPrefix(target.path) + points;
    }
    return ELOOP;
}

// The descriptor a name stands for, by its name alone: /dev/stdout,
// /dev/fd/N, /proc/self/fd/N and the like.
std::optional<int> descriptorByName(const std::string& path) {
    static const std::string kStandard[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
    for (int fd = 0; fd < 3; ++fd) {
        if (path == kStandard[fd]) return fd;
    }
    const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/";
    for (const std::string& folder : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      std::string("/proc/thread-self/fd/"), own}) {
        if (!path.starts_with(folder)) continue;
        const std::string number = path.substr(folder.size());
        if (number.empty() || number.size() > 9 ||
            number.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        return std::stoi(number);
    }
    return std::nullopt;
}

// The descriptor a path names, itself or through links to such a name
// (/dev/stdout is one to /proc/self/fd/1): opening it would open its file
// anew, from the start, and replacing it would cut the file off from
// whoever else writes it, so it is written through the descriptor instead.
std::optional<int> namedDescriptor(const std::string& path) {
    std::string name = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        if (const std::optional<int> fd = descriptorByName(name)) return fd;
        struct stat info {};
        if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
        std::vector<char> link(static_cast<std::size_t>(info.st_size) + PATH_MAX + 1);
        const ssize_t length = readlink(name.c_str(), link.data(), link.size());
        if (length < 0) return std::nullopt;
        const std::string points(link.data(), static_cast<std::size_t>(length));
        name = points.starts_with('/') ? points : folderPrefix(name) + points;
    }
    return std::nullopt;
}

// The kernel follows the links of a name that exists, the special ones of
// /proc (/dev/stdout into a pipe) included. A regular file is replaced at
// the path it really has; one that has none (a file already deleted that
// standard output still writes) is written where it is.
Result<Target, int> resolve(const std::string& path) {
    Target target{path};
    if (const std::optional<int> fd = namedDescriptor(path)) {
        const int flags = fcntl(*fd, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return EBADF;
        if (fstat(*fd, &target.info) != 0) return errno;
        target.exists = target.direct = true;
        target.descriptor = *fd;
        return target;
    }
    if (stat(path.c_str(), &target.info) != 0) {
        if (errno == ENOENT) return resolveNewName(path);
        return errno;
    }
    target.exists = true;
    if (!S_ISREG(target.info.st_mode)) {
        target.direct = !S_ISDIR(target.info.st_mode);
        return target;
    }
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return errno;
    target.path = real;
    std::free(real);
    struct stat there {};
    if (lstat(target.path.c_str(), &there) != 0 || there.st_ino != target.info.st_ino ||
        there.st_dev != target.info.st_dev) {
        target.path = path;
        target.direct = true;
    }
    return target;
}

bool writtenDirectly(const Target& target) {
    return target.direct ||
           (target.exists && !S_ISREG(target.info.st_mode) && !S_ISDIR(target.info.st_mode));
}

bool isFolder(const Target& target) {
    return (target.exists && S_ISDIR(target.info.st_mode)) || target.path.ends_with('/');
}

// A name no other writer uses, in the target's own folder so the rename
// stays within one file system, and no longer than a name may be.
int createTemporary(const std::string& path, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = folderPrefix(path);
    const std::string base = path.substr(folder.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix =
            ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
        std::size_t kept = std::min(base.size(), NAME_MAX - suffix.size());
        while (kept > 0 && kept < base.size() &&
               (static_cast<unsigned char>(base[kept]) & 0xC0) == 0x80) {
            --kept;  // whole UTF-8 sequences, so the name stays readable
        }
        temporary = folder + base.substr(0, kept) + suffix;
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// A file is replaced only where a shell's `>` could write it: a read-only
// file is refused, not quietly swapped for a new one.
Status replaceable(const Target& target) {
    if (target.exists && !writtenDirectly(target) && access(target.path.c_str(), W_OK) != 0) {
        return Error{systemReason(errno)};
    }
    return done();
}

// The reason for a failed write; an output given up for the run's end says so.
std::string failureReason(int error) {
    if (error == ECANCELED) return "given up: the run was ended while it waited for a reader";
    return systemReason(error);
}

// Copies the finished temporary file into `path` in place, for a target
// that cannot be replaced (a file mounted over another). 0 or the error.
int copyInPlace(const std::string& temporary, const std::string& path) {
    const int from = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return errno;
    const int to = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (to < 0) {
        const int error = errno;
        close(from);
        return error;
    }
    int error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) error = errno;
            break;
        }
        if (!writeAllBytes(to, std::string_view(buffer, static_cast<std::size_t>(got)))) {
            error = errno;
            break;
        }
    }
    close(from);
    if (close(to) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

}  // namespace

Status checkOutputPath(const std::string& path) {
    if (path.empty()) return Error{"no file name"};
    if (path == "-") return done();
    const Result<Target, int> target = resolve(path);
    if (!target) return Error{systemReason(target.error())};
    if (writtenDirectly(*target)) return done();
    if (isFolder(*target)) return Error{systemReason(EISDIR)};
    if (Status writable = replaceable(*target); !writable) return writable;
    const std::string folder = folderName(target->path);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return Error{"folder " + printableText(folder) + " does not exist"};
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return Error{"folder " + printableText(folder) +
                     " cannot be written: " + systemReason(errno)};
    }
    return done();
}

Status writeOutputFile(std::string_view bytes, const std::string& path) {
    Result<OutputStream> out = OutputStream::open(path);
    if (!out) return out.error();
    if (Status appended = out->append(bytes); !appended) return appended;
    return out->finish();
}

bool namesStandardOutput(const std::string& path) {
    return path == "-" || namedDescriptor(path) == STDOUT_FILENO;
}

std::optional<FileIdentity> outputTargetIdentity(const std::string& path) {
    struct stat info {};
    if (path == "-") {
        if (fstat(STDOUT_FILENO, &info) != 0) return std::nullopt;
    } else {
        const Result<Target, int> target = resolve(path);
        if (!target || !target->exists) return std::nullopt;
        info = target->info;
    }
    return FileIdentity{static_cast<unsigned long long>(info.st_dev),
                        static_cast<unsigned long long>(info.st_ino)};
}

Result<OutputStream> OutputStream::open(const std::string& path) {
    if (path == "-") return OutputStream(STDOUT_FILENO, false, {}, {});
    const Result<Target, int> target = resolve(path);
    if (!target) return Error{systemReason(target.error())};
    if (target->descriptor >= 0) {
        // Its own copy, so that closing it leaves the program's as it was;
        // the copy shares the offset, and appends where that was opened so.
        const int fd = fcntl(target->descriptor, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) return Error{systemReason(errno)};
        return OutputStream(fd, true, target->path, {});
    }
    if (writtenDirectly(*target)) {
        const int fd = openForWriting(target->path.c_str(), S_ISFIFO(target->info.st_mode));
        if (fd < 0) return Error{failureReason(errno)};
        return OutputStream(fd, true, target->path, {});
    }
    if (isFolder(*target)) return Error{systemReason(EISDIR)};
    if (Status writable = replaceable(*target); !writable) return writable.error();
    std::string temporary;
    const int fd = createTemporary(target->path, temporary);
    if (fd < 0) return Error{systemReason(errno)};
    OutputStream out(fd, true, target->path, std::move(temporary));
    // A file replaced keeps its permissions.
    if (target->exists && fchmod(fd, target->info.st_mode & 07777) != 0) {
        return Error{systemReason(errno)};
    }
    return out;
}

OutputStream::OutputStream(int fd, bool owned, std::string path, std::string temporary)
    : fd_(fd), owned_(owned), path_(std::move(path)), temporary_(std::move(temporary)) {}

OutputStream::OutputStream(OutputStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      owned_(other.owned_),
      path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)) {}

OutputStream& OutputStream::operator=(OutputStream&& other) noexcept {
    if (this != &other) {
        abandon();
        fd_ = std::exchange(other.fd_, -1);
        owned_ = other.owned_;
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
    }
    return *this;
}

OutputStream::~OutputStream() { abandon(); }

void OutputStream::abandon() {
    if (fd_ < 0) return;
    if (owned_) close(fd_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
    fd_ = -1;
}

Status OutputStream::append(std::string_view bytes) {
    if (fd_ < 0) return Error{systemReason(EBADF)};
    if (writeAllBytes(fd_, bytes)) return done();
    const int error = errno;
    abandon();
    return Error{failureReason(error)};
}

Status OutputStream::finish() {
    if (fd_ < 0) return Error{systemReason(EBADF)};
    const int fd = std::exchange(fd_, -1);
    int error = 0;
    // A descriptor written directly may report an interrupted close; what
    // was written stands.
    if (owned_ && close(fd) != 0 && (errno != EINTR || !temporary_.empty())) error = errno;
    if (temporary_.empty()) return error == 0 ? done() : Status(Error{failureReason(error)});
    if (error == 0 && std::rename(temporary_.c_str(), path_.c_str()) == 0) return done();
    if (error == 0) error = errno;
    // A file mounted over the target (one bound into a container) cannot be
    // replaced: it takes the bytes in place instead.
    if (error == EBUSY) error = copyInPlace(temporary_, path_);
    unlink(temporary_.c_str());
    if (error == 0) return done();
    return Error{failureReason(error)};
}

}  // namespace kaleidra
