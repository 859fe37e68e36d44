// The benchmark compares like with like: every peer workload paints as many
// pixels as KALEIDRA's does, run once on a blank canvas. Circles follow two
// rules that differ by a few pixels each, so there the counts must agree
// within a tenth (a circle drawn twice or skipped would not).

#include <gtest/gtest.h>

#include "bench/workloads.h"

namespace kaleidra::bench {
namespace {

TEST(RasterPeers, EachPeerPaintsThePixelCountOfOurs) {
    for (Workload& w : makeWorkloads()) {
        w.ours->reset();
        w.peer->reset();
        w.ours->run();
        w.peer->run();
        const long ours = w.ours->paintedPixels(), peer = w.peer->paintedPixels();
        EXPECT_GT(ours, 0) << w.name;
        if (w.circleRuleDiffers) {
            EXPECT_NEAR(peer, ours, ours / 10) << w.name << " against " << w.peerName;
        } else {
            EXPECT_EQ(peer, ours) << w.name << " against " << w.peerName;
        }
    }
}

}  // namespace
}  // namespace kaleidra::bench
