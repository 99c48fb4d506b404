/*
 * Runs the start sequence, Smart_alku, against a simulated transmitter and checks what was asked,
 * what was shown and what is remembered. A test picks a profile, may inject faults or change the
 * simulated memory, queues the answers to message boxes, and then calls start(). The request log
 * shows the order of commands, the recording progress object shows the texts, and the context
 * holds the identity read. Expected texts such as T12 are entries of the test's language file.
 */
#include <gmock/gmock.h>

#include "link/DeviceMemoryValues.h"
#include "link/clsComm.h"
#include "shell/Identification.h"
#include "shell/StartFixture.h"

namespace {

using platform::MsgResult;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

// Every text the start shows, in order; "<red>" and "<grey>" mark the warning colour.
class RecordingProgress : public StartProgress {
public:
    void setState(const QString& text) override { states.push_back(text); }
    void setResponse(const QString& text) override { responses.push_back(text); }
    // The colour change goes into the same list as the texts, so its place among them is kept.
    void setResponseWarning(bool on) override { responses.push_back(on ? "<red>" : "<grey>"); }
    std::vector<QString> states, responses;
};

class IdentificationTest : public starttest::StartFixture {
protected:
    IdentificationTest() { LoadLanguageFile(ctx->language(), programFolder()); }
    // May be called twice in a test. The recorded texts and the request log then go on growing
    // unless the test clears them in between.
    void start() { Smart_alku(*ctx, progress, status); }
    const DeviceIdentity& identity() const { return ctx->state().DeviceIdentity; }

    RecordingProgress progress;
    StartStatus status;
};

TEST_F(IdentificationTest, AnNkTransmitterIsIdentifiedInLongFramesAfterOnePoll) {
    sim.useProfile(sim::Profile::nk());
    start();
    // An entry such as "151 3:730" is command 151 reading memory 3 at address 730; command 150
    // writes in the same form. A single "0" means that the first poll was answered at its first
    // try.
    EXPECT_THAT(requestLog(), ElementsAre("0", "174", "151 1:291", "151 3:730", "151 12:0", "132", "15"));
    EXPECT_EQ(status.PortStatus, "ok");
    EXPECT_EQ(status.IdentStatus, "ok");
    EXPECT_EQ(ctx->linkState().AddrMode, 2);
    EXPECT_TRUE(portOpen());
    EXPECT_EQ(configures(), 1);
    EXPECT_EQ(identity().ModelCode, "NKM");
    EXPECT_EQ(identity().DeviceTitle, "T42");
    EXPECT_EQ(identity().FamilyKey, "TERN_TRBD");
    EXPECT_EQ(identity().SerialNoText, " 74565");
    EXPECT_EQ(ctx->live().DeviceInfo.Manufacturer, "TERVIK  ");
    EXPECT_EQ(ctx->state().IOVariant, 1);
    EXPECT_EQ(ctx->memoryValues().FirmwareDate, 20161214);
    EXPECT_EQ(ctx->ComPort, starttest::kPort);
    EXPECT_THAT(progress.states, ElementsAre("COM5"));
    // Neighbouring literals without a comma join into one text: "T29", "5" and "T30" are one entry
    // with the port number in the middle. The commas alone separate the entries, so adding one
    // changes what is expected.
    EXPECT_THAT(progress.responses, ElementsAre("T29"
                                                "5"
                                                "T30",
                                                ".. S: ",
                                                "T11"
                                                "1",
                                                "T12 S: 1", "T15",
                                                "T18"
                                                "20161214 ...",
                                                "T23", "N...", "T12"));
}

TEST_F(IdentificationTest, ATransmitterAnsweringTheSecondPollGetsTheLineSettingsOnceMore) {
    sim.useProfile(sim::Profile::nk());
    // The first three requests of command 0 stay unanswered, which uses up the first poll. The
    // fourth request is the second poll's first try, hence 4 requests and "S: 2" below.
    sim.inject(sim::Fault::silent(), sim::Trigger::onCommand(0).firstOnes(3));  // one haCommand: three tries
    start();
    EXPECT_EQ(status.IdentStatus, "ok");
    EXPECT_EQ(sim.requestsFor(0), 4);
    EXPECT_EQ(configures(), 2);
    EXPECT_THAT(progress.responses, Contains("T12 S: 2"));
}

TEST_F(IdentificationTest, NoAnswerClosesThePortAfterThreePolls) {
    sim.useProfile(sim::Profile::nk());
    sim.inject(sim::Fault::silent());
    start();
    // Three polls of three tries each. The line settings are sent again after the first poll only,
    // so the count stays at 2 and does not follow the polls.
    EXPECT_EQ(sim.requestsFor(0), 9);
    EXPECT_EQ(configures(), 2);  // the open, and once after the first poll
    EXPECT_EQ(status.PortStatus, "ok");
    EXPECT_EQ(status.IdentStatus, "no");
    EXPECT_FALSE(portOpen());
    EXPECT_EQ(ctx->linkState().AddrMode, 2);
    ASSERT_GE(progress.responses.size(), 2u);
    EXPECT_EQ(progress.responses[progress.responses.size() - 2], "T13");
    EXPECT_EQ(progress.responses.back(), "T41");
}

TEST_F(IdentificationTest, APortThatCannotBeOpenedShowsTheSystemErrorAndTheAdvice) {
    WriteSetupStp(dataFolder(), "200", 0);  // no device behind this number
    // Only the start of the first box is given, because the error in brackets comes from the
    // system. The advice follows as a second box, and the order of the two is checked below.
    dialogs->expectMessage("COM200: Error (").expectMessage("T27");
    start();
    ASSERT_EQ(dialogs->messages().size(), 2u);
    EXPECT_EQ(dialogs->messages()[0].title, "Kalvento, Error in communication");
    EXPECT_EQ(dialogs->messages()[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(dialogs->messages()[1].title, "Kalvento, Help");
    EXPECT_EQ(status.PortStatus, "no");
    EXPECT_FALSE(ctx->serial().IsMarkedOpen(200));
    EXPECT_EQ(progress.responses.back(), "T41");
    EXPECT_TRUE(sim.requests().empty());
}

TEST_F(IdentificationTest, OldFirmwareGetsItsAlarmMaskRepaired) {
    sim.useProfile(sim::Profile::oldFirmware(20090101));
    start();
    // The mask goes from 134688 to 133664. The difference is 1024, a single bit, and the other
    // bits have to stay as they were.
    EXPECT_EQ(sim.state().memory.i32(3, 262), 133664);
    // The change mark is written after the mask, as the log below shows: read the mask, write it,
    // then write the mark.
    EXPECT_EQ(sim.state().memory.byte(13, 12), 1);
    EXPECT_THAT(requestLog(), ElementsAre("0", "174", "151 1:291", "151 3:730", "151 12:0", "151 3:262",
                                          "150 3:262", "150 13:12", "132", "15"));
    EXPECT_THAT(progress.responses, Contains(" AlarmCurrentMask: 134688"));
}

TEST_F(IdentificationTest, FirmwareFromTheFixedDateReadsNoMask) {
    // The first date that counts as fixed. Dates are whole numbers in year, month, day order, so
    // 20090101 is smaller and gets the repair while 20091102 does not.
    sim.useProfile(sim::Profile::oldFirmware(20091102));
    start();
    EXPECT_EQ(sim.state().memory.i32(3, 262), 134688);
    EXPECT_THAT(requestLog(), Not(Contains("151 3:262")));
}

TEST_F(IdentificationTest, AFailedMaskWriteSkipsTheChangeMark) {
    sim.useProfile(sim::Profile::oldFirmware(20090101));
    // Only writes are refused, so the mask is read but cannot be stored. The mark must then stay
    // 0, since it would report a change that did not happen, and the identification still ends
    // with "ok".
    sim.inject(sim::Fault::responseCode(7), sim::Trigger::onCommand(150));
    start();
    EXPECT_EQ(sim.state().memory.byte(13, 12), 0);
    EXPECT_THAT(requestLog(), Not(Contains("150 13:12")));
    EXPECT_EQ(status.IdentStatus, "ok");
}

TEST_F(IdentificationTest, AnIOBoardThatDoesNotMatchTheVariantIsShownOnRed) {
    sim.useProfile(sim::Profile::nk());
    sim.state().memory.setByte(1, 291, 5);  // remote display board, variant 1
    start();
    // The order is not checked here, only that both colours and both texts occur among the others.
    EXPECT_THAT(progress.responses,
                testing::IsSupersetOf({QString("T16"), QString("<red>"), QString("T19"), QString("<grey>")}));
}

class BurstModeTest : public IdentificationTest {
protected:
    // Burst mode is switched on after the profile is chosen and before the start, so the question
    // T21 comes up; each test queues its own answer.
    BurstModeTest() {
        sim.useProfile(sim::Profile::nk());
        sim.state().setBurstMode(true);
    }
};

TEST_F(BurstModeTest, YesSwitchesItOffWithThreeRequests) {
    dialogs->expectMessage("T21", MsgResult::Yes);
    start();
    EXPECT_EQ(dialogs->messages().at(0).title, "Burst-mode ");
    // The command is sent three times even though the simulator accepts it. The answer is kept as
    // text, with 6 for Yes.
    EXPECT_EQ(sim.requestsFor(109), 3);
    EXPECT_FALSE(sim.state().burstMode);
    EXPECT_EQ(ctx->live().HartIdentity.BurstModeOn, 0);
    EXPECT_EQ(ctx->state().MsgAnswer.trimmed(), "6");
    EXPECT_THAT(progress.responses, testing::IsSupersetOf({QString("T22"), QString("T23")}));
}

TEST_F(BurstModeTest, NoLeavesItOnAndSaysNothingOfIt) {
    dialogs->expectMessage("T21", MsgResult::No);
    start();
    EXPECT_EQ(sim.requestsFor(109), 0);
    EXPECT_TRUE(sim.state().burstMode);
    EXPECT_THAT(progress.responses, Not(Contains("T23")));
    EXPECT_THAT(progress.responses, Not(Contains("T25")));
    // After a No the sequence runs to its usual last text, so burst mode does not count as a
    // failure.
    EXPECT_EQ(progress.responses.back(), "T12");
    EXPECT_EQ(status.IdentStatus, "ok");
}

TEST_F(IdentificationTest, ShortAnswersCarryThePollingAddressAndTheBurstBit) {
    sim.useProfile(sim::Profile::nk());
    // The low bits of the address byte are the polling address, so 03 gives 3. Bit 40 reports
    // burst mode, which the second start below uses.
    sim.inject(0, sim::Fault::addressByte(0x03));
    start();
    EXPECT_EQ(ctx->live().HartIdentity.Polling_Add, 3);
    EXPECT_THAT(progress.responses, Contains("T25"));

    sim.clearFaults();
    sim.inject(0, sim::Fault::addressByte(0x40));
    // Cleared because T25 from the first start would otherwise satisfy the check after the second
    // one.
    progress.responses.clear();
    dialogs->expectMessage("T21", MsgResult::No);
    start();
    EXPECT_EQ(ctx->live().HartIdentity.BurstModeOn, 1);
    // Still polling address 3 from before: the multidrop text, then burst mode still on.
    EXPECT_THAT(progress.responses, testing::IsSupersetOf({QString("T25"), QString("T24")}));
}

TEST_F(IdentificationTest, NorlanModeIsTitledAndReadsNoMakersMemory) {
    sim.useProfile(sim::Profile::norlan());
    start();
    // No command 151 appears, so neither the board variant nor the firmware date is read in this
    // mode. The manufacturer is still filled to eight characters with blanks.
    EXPECT_THAT(requestLog(), ElementsAre("0", "174", "132", "15"));
    EXPECT_EQ(identity().DeviceTitle, "TERVIK N-Smart (NORLAN-mode)");
    EXPECT_EQ(identity().FamilyKey, "NORN_PRE");
    EXPECT_EQ(ctx->live().DeviceInfo.Manufacturer, "TERVIK  ");
}

struct ModelCase {
    const char* model;
    bool served;
};

class MakersModels : public IdentificationTest, public testing::WithParamInterface<ModelCase> {};

// For a model that is not served, the start stops right after command 174, closes the port and
// asks the program to end once. The text T41, shown when no transmitter answers, must not appear.
TEST_P(MakersModels, OnlyNkAndNqAreServed) {
    sim.useProfile(sim::Profile::nk());
    sim.state().model = GetParam().model;
    if (!GetParam().served) dialogs->expectMessage("T20");
    start();
    EXPECT_EQ(status.ProgramEnded, !GetParam().served);
    EXPECT_EQ(exits, GetParam().served ? 0 : 1);
    if (!GetParam().served) {
        EXPECT_THAT(requestLog(), ElementsAre("0", "174"));
        EXPECT_FALSE(portOpen());
        EXPECT_THAT(progress.responses, Not(Contains("T41")));
    }
}

// The first two letters decide, in capitals: "NQ2" is served, "nkm" is not, and "N" is too short
// to match.
INSTANTIATE_TEST_SUITE_P(Start, MakersModels,
                         testing::Values(ModelCase{"NKM", true}, ModelCase{"NQ2", true},
                                         ModelCase{"nkm", false}, ModelCase{"NX1", false},
                                         ModelCase{"N", false}, ModelCase{"", false}));

TEST_F(IdentificationTest, AnotherMakerAfterAnNkStartsFromNothingKnown) {
    sim.useProfile(sim::Profile::nk());
    start();
    sim.useProfile(sim::Profile::otherMaker(17));
    // Only the second start's requests should be compared. The first start left a firmware date of
    // 20161214 and a variant of 1, so the zeros below prove that both were reset.
    sim.clearLog();
    start();
    EXPECT_THAT(requestLog(), ElementsAre("0", "174", "132", "15"));
    EXPECT_EQ(identity().DeviceTitle, "--");
    EXPECT_EQ(identity().FamilyKey, "");
    EXPECT_EQ(identity().ModelCode, "XT100");
    EXPECT_EQ(ctx->memoryValues().FirmwareDate, 0);
    EXPECT_EQ(ctx->state().IOVariant, 0);
    EXPECT_EQ(ctx->live().DeviceInfo.Manufacturer, "        ");
}

TEST_F(IdentificationTest, FailedIdentityReadsKeepTheirResetValues) {
    sim.useProfile(sim::Profile::nk());
    // Every read of the maker's memory is refused, and command 15 as well, yet the transmitter
    // still counts as identified. The variant and the date keep 0, and the last text shows
    // response code 2.
    sim.inject(sim::Fault::responseCode(2), sim::Trigger::onCommand(151));
    sim.inject(15, sim::Fault::responseCode(2));
    start();
    EXPECT_EQ(ctx->state().IOVariant, 0);
    EXPECT_EQ(ctx->memoryValues().FirmwareDate, 0);
    // A date of 0 means that nothing was read, so no date text may be shown.
    for (const QString& r : progress.responses) EXPECT_FALSE(r.startsWith("T18")) << r.toStdString();
    EXPECT_EQ(progress.responses.back(), "E2... ");
    EXPECT_EQ(status.IdentStatus, "ok");
}

}  // namespace
