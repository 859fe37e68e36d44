#include "hosts/signals/ending_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "capture/output_wait.h"
#include "machine/failure.h"
#include "machine/invariant.h"

namespace kaleidra {

namespace signal_state {
volatile sig_atomic_t caught = 0;
}  // namespace signal_state

namespace {

volatile sig_atomic_t& gCaught = signal_state::caught;

constexpr int kSignalStatusBase = 128;
// Every signal whose default action ends the process, but the faults (and
// the real-time ones, added in the scope): each ends the run instead, so its
// outputs are written and its front end given back.
constexpr std::array kRunEndingSignals = {SIGTERM, SIGINT,    SIGHUP,  SIGQUIT,   SIGUSR1,
                                          SIGUSR2, SIGPIPE,   SIGALRM, SIGSTKFLT, SIGXCPU,
                                          SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,     SIGPWR};
constexpr std::array kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Signal handlers can reach only what is global; this is all they need.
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

// The kernel's SIGXFSZ for a write past the file-size limit comes as if
// the process had sent it to itself. It is no request to end: the write
// fails with EFBIG, and the output reports it as any failed write.
bool fileSizeLimitReached(int number, const siginfo_t* info) {
    return number == SIGXFSZ && info != nullptr && info->si_code == SI_USER &&
           info->si_pid == getpid();
}

// Async-signal-safe: write(2), getpid, sigaction, raise.
void onEndingSignal(int number, siginfo_t* info, void*) {
    if (fileSizeLimitReached(number, info)) return;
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

void onFault(int number, siginfo_t*, void*) {
    runEmergencyRestore();
    // The action found takes over: a fault recurs as the handler returns and
    // meets it (a sanitizer's report, a core dump); a signal sent, or one
    // that found no handler, is raised again.
    const struct sigaction& old = gOldActions[static_cast<std::size_t>(number)];
    sigaction(number, &old, nullptr);
    if (old.sa_handler == SIG_DFL || old.sa_handler == SIG_IGN) endBy(number);
}

void replaceAction(int number, void (*handler)(int, siginfo_t*, void*), int flags) {
    const auto index = static_cast<std::size_t>(number);
    struct sigaction action {};
    action.sa_sigaction = handler;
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
    replaceAction(number, onEndingSignal, SA_RESTART | SA_SIGINFO);
}

}  // namespace

EndingSignalScope::EndingSignalScope() {
    KALEIDRA_INVARIANT(!gInScope, "one EndingSignalScope at a time");
    gInScope = true;
    gCaught = 0;
    if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
    for (const int number : kRunEndingSignals) catchUnlessIgnored(number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) catchUnlessIgnored(number);
    // An output that waits for a reader gives up once the run is to end.
    setOutputWaitEnd(gWakePipe[0]);
}

EndingSignalScope::~EndingSignalScope() {
    setOutputWaitEnd(-1);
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

int caughtEndingSignal() { return gCaught; }

int endingSignalWakeDescriptor() { return gWakePipe[0]; }

// Apart, so that the check every step makes builds no string and needs no
// stack guard.
void signal_state::endForSignal(int number) {
    throw ProgramEnd(kSignalStatusBase + number, "signal " + std::to_string(number));
}

void setEmergencyRestore(void (*restore)()) { gEmergencyRestore = restore; }

void restoreOnFaults() {
    KALEIDRA_INVARIANT(gInScope, "faults are watched within an EndingSignalScope");
    // SA_RESETHAND is not wanted: the handler puts back the action it found.
    for (const int number : kFaultSignals) replaceAction(number, onFault, SA_SIGINFO);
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
