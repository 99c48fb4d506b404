// nk-sim's fault script: lines of faults and their triggers.

#include <gtest/gtest.h>

#include "sim/FaultScript.h"

namespace {

using K = sim::Fault::Kind;

TEST(FaultScript, ReadsFaultsWithTheirTriggers) {
    std::vector<sim::ScriptedFault> f;
    std::string error;
    ASSERT_TRUE(
        sim::ParseFaultScript("# comment\n"
                              "silent cmd=0 first=2\n"
                              "\n"
                              "response-code 7 mem=3:241\n"
                              "gap 400 at=6 cmd=0x0F nth=3\n"
                              "garbage 00,86,13 from=2   # trailing comment\n",
                              f, error))
        << error;
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].fault.kind, K::Silent);
    EXPECT_EQ(f[0].trigger.command, 0);
    EXPECT_EQ(f[0].trigger.first, 1);
    EXPECT_EQ(f[0].trigger.count, 2);
    EXPECT_EQ(f[1].fault.value, 7);
    EXPECT_EQ(f[1].trigger.area, 3);
    EXPECT_EQ(f[1].trigger.address, 241);
    EXPECT_EQ(f[2].fault.kind, K::Gap);
    EXPECT_EQ(f[2].fault.at, 6);
    EXPECT_EQ(f[2].trigger.command, 15);
    EXPECT_EQ(f[2].trigger.first, 3);
    EXPECT_EQ(f[2].trigger.count, 1);
    EXPECT_EQ(f[3].fault.bytes, (std::vector<std::uint8_t>{0x00, 0x86, 0x13}));
    EXPECT_EQ(f[3].trigger.count, 0);
}

TEST(FaultScript, RefusesWhatItDoesNotUnderstandAndNamesTheLine) {
    const char* bad[] = {"lost",       "late-start",    "late-start soon", "raw 1FF",
                         "silent cmd", "silent cmd=-1", "silent when=2",   "response-code 7 mem=3"};
    for (const char* line : bad) {
        std::vector<sim::ScriptedFault> f{{}};
        std::string error;
        EXPECT_FALSE(sim::ParseFaultScript(std::string("silent\n") + line, f, error)) << line;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
        EXPECT_EQ(f.size(), 1u) << "left as it was";
    }
}

}  // namespace
