#pragma once
// The benchmark's workloads, each done by KALEIDRA's primitive and by a peer
// library on identical input. One run of a side does the whole workload once
// and leaves its canvas in a state from which the next run does the same work.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kaleidra::bench {

// One side of a workload, owning its canvas.
class Side {
public:
    virtual ~Side() = default;
    virtual void run() = 0;
    // Pixels of the canvas that hold a colour other than the blank one.
    virtual long paintedPixels() const = 0;
    // Clears the canvas back to its starting state.
    virtual void reset() = 0;
};

struct Workload {
    std::string name;
    std::string peerName;
    double targetRatio;
    // The peer's circles follow another rule than the midpoint ellipse and
    // differ by a few pixels each; every other peer paints exactly our pixels.
    bool circleRuleDiffers;
    std::unique_ptr<Side> ours;
    std::unique_ptr<Side> peer;
};

std::vector<Workload> makeWorkloads();

}  // namespace kaleidra::bench
