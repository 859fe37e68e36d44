#pragma once
// The real program in a process of its own, for the tests that signal it
// while it runs. Two FIFOs in the test's folder hold it at a known point:
// the test reads the first whole (`{text READY}` in the script says the run
// has got there), and the second (`{text GATE}`, or any output into it)
// holds the run until the test has sent its signal or releases it. Every
// wait has a time limit, so a run that never gets there or never ends fails
// the test instead of hanging it; a run still going at the end is killed.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kaleidra::testing {

struct SpawnSettings {
    std::vector<int> ignoredSignals;              // ignored from the start, as nohup does
    std::optional<long> fileSizeLimitBytes = {};  // RLIMIT_FSIZE, as `ulimit -f`
};

class SignalledRun {
public:
    // Makes the two FIFOs in `folder`.
    explicit SignalledRun(const std::string& folder);
    ~SignalledRun();
    SignalledRun(const SignalledRun&) = delete;
    SignalledRun& operator=(const SignalledRun&) = delete;

    const std::string& ready() const { return ready_; }
    const std::string& gate() const { return gate_; }
    // The script items that hold the run where they stand.
    std::string holdItems() const { return "{text " + ready_ + "}{text " + gate_ + "}"; }

    // Starts the binary with `arguments` (after the program's name), its
    // standard error kept; false if it could not be started.
    bool start(const std::vector<std::string>& arguments, const SpawnSettings& settings = {});

    // What the run wrote into READY, once it closed it; nothing if it did
    // not within the time limit.
    std::optional<std::string> readReady();
    void signal(int number) const;
    // Reads GATE whole, which lets the run go on; nothing on a time out.
    std::optional<std::string> releaseGate();
    // The run's wait status once it has ended; nothing if it did not within
    // the time limit (it is killed then).
    std::optional<int> waitForEnd();
    // What the run wrote on standard error (once it has ended).
    std::string err() const;

private:
    std::string ready_, gate_, errFile_;
    pid_t pid_ = -1;
};

}  // namespace kaleidra::testing
