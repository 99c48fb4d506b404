// nk-sim's fault script: lines of faults and their triggers.

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "sim/FaultScript.h"

namespace {

using K = sim::Fault::Kind;

// Parses a script of six lines held in a string and checks each resulting fault with its trigger.
// The comment line, the blank line and the trailing comment leave no entry, so four faults come
// out, in script order.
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
    // first=2 becomes first 1 with count 2, nth=3 below becomes first 3 with count 1, and from=2,
    // which names no number of hits, is stored as count 0.
    EXPECT_EQ(f[0].trigger.count, 2);
    EXPECT_EQ(f[1].fault.value, 7);
    EXPECT_EQ(f[1].trigger.area, 3);
    EXPECT_EQ(f[1].trigger.address, 241);
    EXPECT_EQ(f[2].fault.kind, K::Gap);
    EXPECT_EQ(f[2].fault.at, 6);
    // Numbers may be written in decimal or with 0x: 0x0F is 15. The byte list of garbage is
    // hexadecimal without a prefix, so 86 there means 0x86.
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
        // rfind with position 0 matches only at the start, so the line number is fixed and the
        // wording after it is free.
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
        EXPECT_EQ(f.size(), 1u) << "left as it was";
    }
}

// The script's file: a missing one is called missing, and each refusal names the file.
TEST(FaultScript, AFileItCannotTakeIsNamedWithWhy) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    QFile script(dir.filePath("faults.txt"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("silent cmd=0\nlost\n");
    // Closing writes out what QFile still buffers; ReadFaultScript opens the file by its path and
    // needs both lines there.
    script.close();
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {folder + "/missing.txt", "'" + folder + "/missing.txt' does not exist"},
        {folder, "'" + folder + "' is a folder"},
        {"/dev/zero", "'/dev/zero' is a device"},
        {folder + "/faults.txt", "'" + folder + "/faults.txt', line 2: "},
    };
    for (const auto& c : cases) {
        std::vector<sim::ScriptedFault> f;
        std::string error;
        EXPECT_FALSE(sim::ReadFaultScript(c.path, f, error)) << c.path;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

}  // namespace
