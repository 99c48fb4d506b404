// The basic configuration's upload as a sequence, without its window.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "configwin/BasicConfigLink.h"
#include "link/SimLinkFixture.h"

namespace {

using BasicConfigUpload = linktest::SimLink;

TEST_F(BasicConfigUpload, ReadsInItsOrderAndReportsEachStepsResult) {
    sim.inject(12, sim::Fault::silent());
    std::vector<std::pair<BasicRead, HartResult>> steps;
    ReadBasicConfiguration(*ctx, [&](BasicRead read, HartResult r) { steps.emplace_back(read, r); });

    using enum BasicRead;
    const std::vector<std::pair<BasicRead, HartResult>> want = {
        {PrimaryOutput, hart::SUCCESS},  {Identity, hart::SUCCESS},          {SecondaryUnit, hart::SUCCESS},
        {Message, hart::TOO_FEW_CHARS},  {TagDescriptorDate, hart::SUCCESS}, {SensorInfo, hart::SUCCESS},
        {AveragingAndLed, hart::SUCCESS}};
    EXPECT_EQ(steps, want);

    // The plain commands in the upload's order, each after the one before it.
    std::vector<int> sent = sim.commands();
    auto at = sent.begin();
    for (int command : {15, 0, 3, 12, 13, 14}) {
        at = std::find(at, sent.end(), command);
        ASSERT_NE(at, sent.end()) << command;
    }
}

}  // namespace
