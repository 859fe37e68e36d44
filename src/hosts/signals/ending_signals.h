#pragma once
// Every signal whose default action ends the process (SIGTERM, SIGINT,
// SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, the real-time ones, ...), faults aside,
// ends a run the way Quit does, in every front end. The handler only records
// the signal and wakes whatever waits, an output waiting for a reader
// included (which then gives up); the run unwinds from its next step with
// status 128 + the signal's number, so its outputs are written and the
// front end is given back. A second such signal before the first is served
// ends the process at once, after the emergency restore. SIGXFSZ that the
// kernel raises for a write past the file-size limit is not an end: that
// write fails (EFBIG) and is reported as any failed output.

#include <csignal>

#include "machine/host.h"

namespace kaleidra {

// While it lives, the ending signals are caught; the actions found are put
// back when it goes. One at a time.
class EndingSignalScope {
public:
    EndingSignalScope();
    ~EndingSignalScope();
    EndingSignalScope(const EndingSignalScope&) = delete;
    EndingSignalScope& operator=(const EndingSignalScope&) = delete;
};

// The first ending signal caught in the scope, 0 while none has come.
int caughtEndingSignal();

// Readable from the moment an ending signal comes, for waits that poll
// descriptors; -1 outside a scope.
int endingSignalWakeDescriptor();

namespace signal_state {
extern volatile sig_atomic_t caught;  // written by the handlers
[[noreturn, gnu::cold, gnu::noinline]] void endForSignal(int number);
}  // namespace signal_state

// Ends the program (ProgramEnd, 128 + the signal's number) once one came.
// Every step of the program asks, so the question is inline.
inline void endIfSignalled() {
    if (const int number = signal_state::caught) [[unlikely]]
        signal_state::endForSignal(number);
}

// Puts back at once what must not be left behind (the terminal's modes)
// when the process is about to end without unwinding: a second ending
// signal, or a fault such as SIGSEGV. Called in a signal handler, so it
// must be async-signal-safe. nullptr: nothing to put back.
void setEmergencyRestore(void (*restore)());

// Faults and aborts (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
// SIGSYS) run the emergency restore, then take the action they had.
void restoreOnFaults();

// A host that serves ending signals at every step and every wait; the
// host it wraps wakes its waits on the wake descriptor or on EINTR.
class SignalEndedHost : public ForwardingHost {
public:
    using ForwardingHost::ForwardingHost;

    void pollEvents(EventSink& sink) override;
    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override;
};

}  // namespace kaleidra
