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
#include <utility>
#include <vector>

#include "base/utf8.h"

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

// The kernel follows the links of a name that exists, the special ones of
// /proc (/dev/stdout into a pipe) included. A regular file is replaced at
// the path it really has; one that has none (a file already deleted that
// standard output still writes) is written where it is.
Result<Target, int> resolve(const std::string& path) {
    Target target{path};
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

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

Status checkOutputPath(const std::string& path) {
    if (path.empty()) return Error{"no file name"};
    if (path == "-") return done();
    const Result<Target, int> target = resolve(path);
    if (!target) return Error{systemReason(target.error())};
    if (writtenDirectly(*target)) return done();
    if (isFolder(*target)) return Error{systemReason(EISDIR)};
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

Result<OutputStream> OutputStream::open(const std::string& path) {
    if (path == "-") return OutputStream(STDOUT_FILENO, false, {}, {});
    const Result<Target, int> target = resolve(path);
    if (!target) return Error{systemReason(target.error())};
    if (writtenDirectly(*target)) {
        const int fd = ::open(target->path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return Error{systemReason(errno)};
        return OutputStream(fd, true, target->path, {});
    }
    if (isFolder(*target)) return Error{systemReason(EISDIR)};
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
    if (writeAll(fd_, bytes)) return done();
    const int error = errno;
    abandon();
    return Error{systemReason(error)};
}

Status OutputStream::finish() {
    if (fd_ < 0) return Error{systemReason(EBADF)};
    const int fd = std::exchange(fd_, -1);
    int error = 0;
    // A descriptor written directly may report an interrupted close; what
    // was written stands.
    if (owned_ && close(fd) != 0 && (errno != EINTR || !temporary_.empty())) error = errno;
    if (error == 0 && !temporary_.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = errno;
    }
    if (error == 0) return done();
    if (!temporary_.empty()) unlink(temporary_.c_str());
    return Error{systemReason(error)};
}

}  // namespace kaleidra
