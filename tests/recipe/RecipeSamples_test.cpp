// The rules of the lab samples: run time and time stamp texts, the list entries, the delete
// choices, the write rule, the one-reference ends, and the read of a row against the simulated
// transmitter.

#include <gtest/gtest.h>

#include "link/DeviceMemoryValues.h"
#include "recipe/RecipeSampleHistory.h"
#include "recipe/RecipeSamples.h"
#include "sim/MemoryRecords.h"
#include "sim/Simulator.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"

namespace {

TEST(SampleTimes, RunTimeTruncatesEachPartTowardZero) {
    const std::pair<const char*, const char*> cases[] = {
        {"3725", "1:2:5"}, {"-3725", "-1:-2:-5"}, {"0", "0:0:0"},          {"86399", "23:59:59"},
        {"abc", "0:0:0"},  {"", "0:0:0"},         {"4294967296", "0:0:0"}, {"-2147483648", "-596523:-14:-8"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatRunTime(seconds), text) << seconds;
}

TEST(SampleTimes, TimeStampIsTheDateInTheLocalesFormAndLeavesOutMidnight) {
    const platform::Locale dotted{',', "dd.MM.yyyy", "HH:mm:ss"};
    const platform::Locale us{'.', "M/d/yyyy", "h:mm:ss AP"};
    EXPECT_EQ(FormatTimeStamp("0", dotted), "01.01.1970");
    EXPECT_EQ(FormatTimeStamp("x", dotted), "01.01.1970");
    EXPECT_EQ(FormatTimeStamp("3725", dotted), "01.01.1970 01:02:05");
    EXPECT_EQ(FormatTimeStamp("-1", dotted), "31.12.1969 23:59:59");
    // No time-zone or daylight-saving shift: midsummer noon stays noon.
    EXPECT_EQ(FormatTimeStamp("1719835200", dotted), "01.07.2024 12:00:00");
    EXPECT_EQ(FormatTimeStamp("1719835200", us), "7/1/2024 12:00:00 PM");
    EXPECT_EQ(FormatTimeStamp("1719792000", us), "7/1/2024");
}

TEST(SampleEntries, TheLastCharacterNamesTheRecord) {
    EXPECT_EQ(SampleIndexOfEntry("SampleH2O"), 9);
    EXPECT_EQ(SampleIndexOfEntry("Sample 1"), 0);
    EXPECT_EQ(SampleIndexOfEntry("Sample 9"), 8);
    EXPECT_EQ(SampleIndexOfEntry("Sample 0"), std::nullopt);
    EXPECT_EQ(SampleIndexOfEntry("SAMPLES"), std::nullopt);
    EXPECT_EQ(SampleIndexOfEntry(""), std::nullopt);
}

TEST(SampleEntries, DeleteChoicesAndTheirOrder) {
    EXPECT_EQ(RowsToDelete(0), (std::vector<int>{0}));
    EXPECT_EQ(RowsToDelete(7), (std::vector<int>{7}));
    EXPECT_EQ(RowsToDelete(10), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(RowsToDelete(11), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(RowsToDelete(-1).empty());
    EXPECT_TRUE(RowsToDelete(12).empty());
    EXPECT_EQ(SampleRecordOfRow(0), 9);
    EXPECT_EQ(SampleRecordOfRow(1), 0);
    EXPECT_EQ(SampleRecordOfRow(9), 8);
}

TEST(SampleWrites, UnknownRowsAreNeverWritten) {
    EXPECT_EQ(SampleWriteFor(SampleFlag::Unknown, true), std::nullopt);
    EXPECT_EQ(SampleWriteFor(SampleFlag::Unknown, false), std::nullopt);
    const auto taken = SampleWriteFor(SampleFlag::Taken, true);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->state, 2);
    EXPECT_TRUE(taken->labValueFromBox);
    const auto noLab = SampleWriteFor(SampleFlag::Taken, false);
    EXPECT_EQ(noLab->state, 1);
    EXPECT_FALSE(noLab->labValueFromBox);
    const auto empty = SampleWriteFor(SampleFlag::Empty, true);
    EXPECT_EQ(empty->state, 255);
    EXPECT_FALSE(empty->labValueFromBox);
}

TEST(ReferenceEnds, EndsAndLimits) {
    const ReferenceEnds e = ReferenceEndsOf(1000.0f, -10.0f, 20.0f, 50.0f);
    EXPECT_EQ(e.minusFu, 900.0f);
    EXPECT_EQ(e.plusFu, 1200.0f);
    EXPECT_EQ(e.minusDisplay, 40.0f);
    EXPECT_EQ(e.plusDisplay, 70.0f);
    // A positive minus deviation puts the "minus" end above the reference.
    EXPECT_EQ(ReferenceEndsOf(1000.0f, 10.0f, 20.0f, 50.0f).minusFu, 1100.0f);
    EXPECT_TRUE(ReferenceInLimits(10000.0f));
    EXPECT_TRUE(ReferenceInLimits(0.5f));
    EXPECT_FALSE(ReferenceInLimits(10000.01f));
    EXPECT_FALSE(ReferenceInLimits(0.0f));
    EXPECT_FALSE(ReferenceInLimits(-5.0f));
}

// The window marks each box while its field is read and shows the text the read leaves, so the
// order of the steps and the texts after a failed read are what the user sees.
class SampleRowReads : public testkit::KalventoTest {
protected:
    SampleRowReads() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->memoryValues().FirmwareDate = 20170101;
    }
    // Reads row 1 (sample record 0) of recipe 3, the read at offset `failing` of the record
    // unanswered (none: -1); the steps as "<field>?" before a read and "<field>=<text>" after it.
    std::vector<std::string> readRow(const sim::SampleBlock& s, int failing, SampleRowRead& out) {
        sim::PutSample(sim.state().memory, 3, 0, s);
        const int fault = failing < 0
                              ? -1
                              : sim.inject(sim::Fault::silent(),
                                           sim::Trigger::onMemory(3, sim::SampleBase(3, 0) + failing));
        std::vector<std::string> steps;
        out = ReadSampleRow(*ctx, 3, 1, [&](SampleField field, const std::optional<QString>& shown) {
            const QString name = QChar("DRFL"[int(field)]) + (shown ? "=" + *shown : QString("?"));
            steps.push_back(name.toStdString());
        });
        if (fault >= 0) sim.removeFault(fault);
        return steps;
    }
    sim::Simulator sim{sim::Profile::nk()};
};

TEST_F(SampleRowReads, EachFieldIsMarkedInTurnAndAFailedReadLeavesItsDashes) {
    using Steps = std::vector<std::string>;
    struct Case {
        const char* name;
        std::uint8_t state;
        int failing;
        SampleFlag flag;
        Steps steps;
    };
    const Case cases[] = {
        {"all read", 2, -1, SampleFlag::Taken,
         Steps{"D?", "D=12.5", "R?", "R=1:2:5", "R?", "R=1:2:5/01.01.1970", "F?", "F=30", "L?", "L=4.25"}},
        {"run time lost", 2, 4, SampleFlag::Taken,
         Steps{"D?", "D=12.5", "R?", "R=---", "R?", "R=---/01.01.1970", "F?", "F=30", "L?", "L=4.25"}},
        {"time stamp lost", 2, 8, SampleFlag::Taken,
         Steps{"D?", "D=12.5", "R?", "R=1:2:5", "R?", "R=1:2:5", "F?", "F=30", "L?", "L=4.25"}},
        {"lab value lost", 2, 20, SampleFlag::Taken,
         Steps{"D?", "D=12.5", "R?", "R=1:2:5", "R?", "R=1:2:5/01.01.1970", "F?", "F=30", "L?", "L=---"}},
        {"taken without lab value", 1, -1, SampleFlag::Taken,
         Steps{"D?", "D=12.5", "R?", "R=1:2:5", "R?", "R=1:2:5/01.01.1970", "F?", "F=30", "L?", "L=---"}},
        {"empty", 255, -1, SampleFlag::Empty, Steps{}},
        {"state lost", 2, 0, SampleFlag::Unknown, Steps{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleRowRead row;
        EXPECT_EQ(readRow({c.state, 3725, 0, 12.5f, 4.25f, 30.0f}, c.failing, row), c.steps);
        EXPECT_EQ(row.flag, c.flag);
        EXPECT_EQ(row.labTaken, c.flag == SampleFlag::Taken && c.state == 2);
        // A read that failed is told, so the window can name the row.
        EXPECT_EQ(row.result, c.failing < 0 ? hart::SUCCESS : hart::TOO_FEW_CHARS);
        if (c.steps.empty()) continue;
        EXPECT_EQ(row.runTime.toStdString(), c.steps[5].substr(2));
        EXPECT_EQ(row.labValue.toStdString(), c.steps.back().substr(2));
    }
}

}  // namespace
