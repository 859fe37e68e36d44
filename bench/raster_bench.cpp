// KALEIDRA's primitives against peer libraries on identical work. Each side
// runs in rounds of about a millisecond, the two sides taking turns (A B A B)
// so that both see the same machine state; the per-run median of the rounds
// gives the ratio ours / peer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/workloads.h"

namespace kaleidra::bench {
namespace {

// Each workload becomes one benchmark whose iterations are the rounds. Both sides are first given
// a number of runs that fills a round, then timed in turn, and each round is reduced to
// microseconds per run. The spreads collect in results, which is printed after the last benchmark
// and points into main's vector of workloads.
constexpr int kRounds = 101;
constexpr double kRoundS = 1e-3;

using Clock = std::chrono::steady_clock;

double secondsOf(Side& side, int runs) {
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) side.run();
    // Makes the compiler finish pending writes to memory before the clock is read again.
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs that fill about one round.
int runsPerRound(Side& side) {
    int runs = 1;
    while (secondsOf(side, runs) < kRoundS / 2 && runs < (1 << 20)) runs *= 2;
    // Scales the trial count to a full round. At 10 us a run, doubling stops at 64 runs (640 us),
    // and 64 * 1000 / 640 gives 100. A run longer than a round still counts as one.
    return std::max(1, static_cast<int>(runs * kRoundS / std::max(secondsOf(side, runs), 1e-9)));
}

struct Spread {
    double median, min, max;
};
// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; with 101
// rounds the median is element 50.
Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

struct Result {
    const Workload* workload;
    Spread ours, peer;
};
std::vector<Result> results;

void compare(benchmark::State& state, Workload* w) {
    const int oursRuns = runsPerRound(*w->ours);
    const int peerRuns = runsPerRound(*w->peer);
    std::vector<double> ours, peer;
    for (auto _ : state) {
        const double a = secondsOf(*w->ours, oursRuns);
        const double b = secondsOf(*w->peer, peerRuns);
        ours.push_back(a / oursRuns * 1e6);
        peer.push_back(b / peerRuns * 1e6);
        // The library's own time column thus shows both sides together; the counters separate
        // them.
        state.SetIterationTime(a + b);
    }
    const Result r{w, spreadOf(ours), spreadOf(peer)};
    state.counters["ours_us"] = r.ours.median;
    state.counters["peer_us"] = r.peer.median;
    state.counters["ratio"] = r.ours.median / r.peer.median;
    results.push_back(r);
}

void printTable() {
    std::printf("\n%-34s %-20s %22s %22s %7s %7s\n", "workload", "peer", "ours us (min-max)",
                "peer us (min-max)", "ratio", "target");
    for (const Result& r : results) {
        const double ratio = r.ours.median / r.peer.median;
        char oursText[64], peerText[64];
        std::snprintf(oursText, sizeof oursText, "%.2f (%.2f-%.2f)", r.ours.median, r.ours.min,
                      r.ours.max);
        std::snprintf(peerText, sizeof peerText, "%.2f (%.2f-%.2f)", r.peer.median, r.peer.min,
                      r.peer.max);
        std::printf("%-34s %-20s %22s %22s %7.3f %5s%.2f %s\n", r.workload->name.c_str(),
                    r.workload->peerName.c_str(), oursText, peerText, ratio,
                    "<=", r.workload->targetRatio,
                    ratio <= r.workload->targetRatio ? "met" : "MISSED");
    }
}

}  // namespace
}  // namespace kaleidra::bench

int main(int argc, char** argv) {
    using namespace kaleidra::bench;
    std::vector<Workload> workloads = makeWorkloads();
    for (Workload& w : workloads) {
        // The fixed iteration count spares the library its trial calls of compare, each of which
        // would add a row to results. The vector must not grow from here on, as &w would dangle.
        benchmark::RegisterBenchmark(w.name.c_str(), compare, &w)
            ->Iterations(kRounds)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
