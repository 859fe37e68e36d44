#include "support/signalled_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kaleidra::testing {

namespace {

// Far more than any step takes, even under the sanitizers.
constexpr int kTimeLimitMs = 30'000;

int remainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Everything a writer puts into the FIFO at `path` until it closes it.
std::optional<std::string> readFifoWhole(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeLimitMs);
    std::string text;
    std::optional<std::string> whole;
    char buffer[65536];
    for (;;) {
        pollfd wanted{fd, POLLIN, 0};
        // Before any writer has come a FIFO shows neither data nor a hang-up.
        if (poll(&wanted, 1, remainingMs(deadline)) != 1) break;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            whole = text;
            break;
        } else if (errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
    close(fd);
    return whole;
}

}  // namespace

SignalledRun::SignalledRun(const std::string& folder)
    : ready_(folder + "/ready"), gate_(folder + "/gate"), errFile_(folder + "/run.err") {
    mkfifo(ready_.c_str(), 0600);
    mkfifo(gate_.c_str(), 0600);
}

SignalledRun::~SignalledRun() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool SignalledRun::start(const std::vector<std::string>& arguments, const SpawnSettings& settings) {
    std::vector<std::string> all = {KALEIDRA_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        // Every signal as a fresh process has it, whatever the test runner
        // ignores or blocks, then what the case asks for.
        for (int number = 1; number < NSIG; ++number) ::signal(number, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int number : settings.ignoredSignals) ::signal(number, SIG_IGN);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);  // the signals that dump core leave none
        if (settings.fileSizeLimitBytes) {
            const auto bytes = static_cast<rlim_t>(*settings.fileSizeLimitBytes);
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const int err = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) dup2(err, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return true;
}

std::optional<std::string> SignalledRun::readReady() { return readFifoWhole(ready_); }

std::optional<std::string> SignalledRun::releaseGate() { return readFifoWhole(gate_); }

void SignalledRun::signal(int number) const {
    if (pid_ > 0) kill(pid_, number);
}

std::optional<int> SignalledRun::waitForEnd() {
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    // The process's own descriptor wakes the wait as it ends; where the
    // kernel has none, the wait looks again every few milliseconds.
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeLimitMs);
    for (;;) {
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) break;
        const int left = remainingMs(deadline);
        if (ended < 0 || left == 0) {
            if (pidFd >= 0) close(pidFd);
            return std::nullopt;  // the destructor kills it
        }
        pollfd wake{pidFd, POLLIN, 0};
        poll(&wake, pidFd >= 0 ? 1 : 0, pidFd >= 0 ? left : 5);
    }
    if (pidFd >= 0) close(pidFd);
    pid_ = -1;
    return status;
}

std::string SignalledRun::err() const {
    std::ifstream file(errFile_);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace kaleidra::testing
