#include "hosts/signals/ending_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "machine/failure.h"
#include "machine/invariant.h"

namespace kaleidra {

namespace {

constexpr int kSignalStatusBase = 128;
constexpr std::array kRunEndingSignals = {SIGTERM, SIGINT, SIGHUP};
constexpr std::array kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Signal handlers can reach only what is global; this is all they need.
volatile sig_atomic_t gCaught = 0;
int gWakePipe[2] = {-1, -1};
void (*volatile gEmergencyRestore)() = nullptr;

bool gInScope = false;
// The actions found, by signal number, for the signals caught.
std::array<struct sigaction, NSIG> gOldActions{};
std::array<bool, NSIG> gReplaced{};

void runEmergencyRestore() {
    if (void (*restore)() = gEmergencyRestore) restore();
}

// Ends the process by `number` with its default action, from a handler.
void endBy(int number) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    raise(number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(kSignalStatusBase + number);  // a signal whose default is to go on
}

// Async-signal-safe: write(2), sigaction, raise.
void onEndingSignal(int number) {
    const int savedErrno = errno;
    if (gCaught != 0) {
        runEmergencyRestore();
        endBy(number);
    }
    gCaught = number;
    if (gWakePipe[1] >= 0) {
        const char byte = 's';
        [[maybe_unused]] const ssize_t ignored = write(gWakePipe[1], &byte, 1);
    }
    errno = savedErrno;
}

void onFault(int number) {
    runEmergencyRestore();
    // The action found takes over: a fault recurs as the handler returns and
    // meets it (a sanitizer's report, a core dump); a signal sent, or one
    // that found no handler, is raised again.
    const struct sigaction& old = gOldActions[static_cast<std::size_t>(number)];
    sigaction(number, &old, nullptr);
    if (old.sa_handler == SIG_DFL || old.sa_handler == SIG_IGN) endBy(number);
}

void replaceAction(int number, void (*handler)(int), int flags) {
    const auto index = static_cast<std::size_t>(number);
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    struct sigaction old {};
    if (sigaction(number, &action, &old) != 0) return;
    if (!gReplaced[index]) {
        gOldActions[index] = old;
        gReplaced[index] = true;
    }
}

// A signal the program was started with ignored (nohup, a background job
// of a shell without job control) stays ignored: whoever started it asked
// for that.
void catchUnlessIgnored(int number) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    replaceAction(number, onEndingSignal, SA_RESTART);
}

}  // namespace

EndingSignalScope::EndingSignalScope() {
    KALEIDRA_INVARIANT(!gInScope, "one EndingSignalScope at a time");
    gInScope = true;
    gCaught = 0;
    if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
    for (const int number : kRunEndingSignals) catchUnlessIgnored(number);
}

EndingSignalScope::~EndingSignalScope() {
    gEmergencyRestore = nullptr;
    for (int number = 1; number < NSIG; ++number) {
        const auto index = static_cast<std::size_t>(number);
        if (!gReplaced[index]) continue;
        sigaction(number, &gOldActions[index], nullptr);
        gReplaced[index] = false;
    }
    for (int& end : gWakePipe) {
        if (end >= 0) close(end);
        end = -1;
    }
    gInScope = false;
}

void catchEndingSignal(int number) {
    KALEIDRA_INVARIANT(gInScope, "ending signals are caught within an EndingSignalScope");
    catchUnlessIgnored(number);
}

int caughtEndingSignal() { return gCaught; }

int endingSignalWakeDescriptor() { return gWakePipe[0]; }

void endIfSignalled() {
    if (const int number = gCaught) {
        throw ProgramEnd(kSignalStatusBase + number, "signal " + std::to_string(number));
    }
}

void setEmergencyRestore(void (*restore)()) { gEmergencyRestore = restore; }

void restoreOnFaults() {
    KALEIDRA_INVARIANT(gInScope, "faults are watched within an EndingSignalScope");
    // SA_RESETHAND is not wanted: the handler puts back the action it found.
    for (const int number : kFaultSignals) replaceAction(number, onFault, 0);
}

void SignalEndedHost::pollEvents(EventSink& sink) {
    endIfSignalled();
    inner().pollEvents(sink);
    endIfSignalled();
}

void SignalEndedHost::waitEvents(double deadline, WaitKind kind, EventSink& sink) {
    endIfSignalled();
    inner().waitEvents(deadline, kind, sink);
    endIfSignalled();
}

}  // namespace kaleidra
