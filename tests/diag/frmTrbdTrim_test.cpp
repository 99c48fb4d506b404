// The turbidity sensor trim driven as a user drives it, against the simulated transmitter: the
// wizard's Ok and Cancel, the live value between them, the refusals and the factory trim.

#include <gmock/gmock.h>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtEndian>

#include "diag/frmTrbdTrim.h"
#include "link/SimLinkFixture.h"
#include "support/UserInput.h"
#include "ui/UiFieldColours.h"

using namespace linktest;
using testing::ElementsAre;

namespace {

// The colour of the note after the transmitter has refused a trim.
constexpr std::uint32_t kLightRed = 0x008080FF;
// The colour of the reference field once the span part of the wizard has been reached.
constexpr std::uint32_t kLightYellow = 0x0080FFFF;

// The wizard moves on by Ok, and in its two waiting steps it polls the live value once the timers
// run. Tests therefore press buttons for the steps and call idle() for the readings.
class TurbidityTrim : public SimLink {
protected:
    // Text n reads "T<n>".
    TurbidityTrim() { LoadLanguageFile(ctx->language(), programFolder()); }
    // The trim values are read during the load and cleared from the log here, so later checks for
    // an empty log concern the wizard alone.
    frmTrbdTrim* open() {
        w = ctx->windows().show<frmTrbdTrim>();
        sim.clearLog();
        return w;
    }
    QString note() const { return w->txtNote->toPlainText(); }
    // Lets the window's pending passes run, as the event loop does between user actions.
    void idle(int passes = 3) {
        for (int i = 0; i < passes; ++i) clock->runTimersFor(0);
    }
    // Presses Ok without running passes in between, so no live value is read on the way. After
    // Start the notes go T745, T747, T748 (waiting), T750 (zero trimmed), T751, T752 (waiting),
    // T754 (span trimmed), T755. Thus ok(2) reaches the first wait and ok(3) sends the zero trim.
    void ok(int times = 1) {
        for (int i = 0; i < times; ++i) testkit::Press(w->cmdOk);
    }
    // Address 124 in area 12 is what the window polls while it waits. The simulated trims start
    // from the same value.
    void setLive(float fu) { sim.state().memory.setF32(12, 124, fu); }
    float memory(int area, int address) const { return sim.state().memory.f32(area, address); }
    // The trims sent: command and reference.
    std::vector<std::pair<int, float>> trims() const {
        std::vector<std::pair<int, float>> out;
        // The reference is the first four data bytes, most significant first; shorter frames are
        // passed over.
        for (const sim::LoggedRequest& r : sim.requests())
            if (r.accepted() && (r.command() == 136 || r.command() == 137) && r.frame.data.size() >= 4)
                out.emplace_back(r.command(), qFromBigEndian<float>(r.frame.data.data()));
        return out;
    }
    // The requests other than the live value's reads.
    std::vector<std::string> requestsBesidesLiveValue() const {
        // The number of live reads depends on how many passes ran, so they are left out to make
        // the remaining order exact.
        std::vector<std::string> out;
        for (const std::string& line : sim.requestLines())
            if (line != "151 12:124") out.push_back(line);
        return out;
    }

    frmTrbdTrim* w = nullptr;
};

TEST_F(TurbidityTrim, OpensWithTheTrimValuesAndOnlyStartAndRecallEnabled) {
    // In area 1 the offset is at 362 and the gain at 358.
    sim.state().memory.setF32(1, 362, -2.5f);
    sim.state().memory.setF32(1, 358, 1.25f);
    open();
    EXPECT_EQ(w->windowTitle(), "T729");
    EXPECT_EQ(w->LblUserOffset->text(), "-2.5");
    EXPECT_EQ(w->LblUserGain->text(), "1.25");
    EXPECT_TRUE(w->cmdStartTrim->isEnabled());
    EXPECT_TRUE(w->cmdRestore->isEnabled());
    EXPECT_FALSE(w->cmdOk->isEnabled());
    EXPECT_FALSE(w->cmdCancel->isEnabled());
}

TEST_F(TurbidityTrim, AFailedValueReadShowsAQuestionMark) {
    // Only the gain's address is silent. The offset is still shown, so one failed read does not
    // spoil the other.
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(1, 358));
    open();
    EXPECT_EQ(w->LblUserOffset->text(), "0");
    EXPECT_EQ(w->LblUserGain->text(), "?");
}

TEST_F(TurbidityTrim, TheWizardTrimsZeroThenSpanAndShowsWhatTheTrimsLeft) {
    open();
    testkit::Press(w->cmdStartTrim);
    EXPECT_EQ(note(), "T745");
    EXPECT_EQ(BackColor(*w->txtNote), FieldColour::ColorBusy);
    EXPECT_FALSE(w->cmdStartTrim->isEnabled());
    EXPECT_FALSE(w->cmdRestore->isEnabled());
    // Passes are run here to show that an instruction step leaves the transmitter alone; polling
    // begins at T748.
    idle();
    EXPECT_TRUE(sim.requests().empty()) << "the instructions wait without reading";
    ok();
    EXPECT_EQ(note(), "T747");
    ok();
    EXPECT_EQ(note(), "T748");
    setLive(31.25f);
    idle();
    EXPECT_EQ(w->txtMeasValue->text(), "31.25");
    EXPECT_EQ(BackColor(*w->txtMeasValue), FieldColour::ColorBusy);
    EXPECT_GE(sim.requestsFor(151), 1);

    ok();  // zero trim in clear water
    EXPECT_EQ(note(), "T750");
    EXPECT_EQ(w->txtMeasValue->text(), "");
    // The reference for clear water is 0, so the reading of 31.25 is cancelled by an offset of
    // -31.25.
    EXPECT_EQ(w->LblUserOffset->text(), "-31.25");
    EXPECT_FLOAT_EQ(memory(1, 362), -31.25f);

    ok();
    EXPECT_EQ(note(), "T751");
    EXPECT_EQ(BackColor(*w->txtRefValue), kLightYellow);
    ok();
    EXPECT_EQ(note(), "T752");
    setLive(4984.375f);  // in milk
    idle();
    EXPECT_EQ(w->txtMeasValue->text(), "4984.375");

    ok();  // span trim
    EXPECT_EQ(note(), "T754");
    // The reading already includes the offset: 4984.375 + 31.25 = 5015.625. Twice that, less
    // 31.25, is exactly the reference of 10000, so the gain becomes 2.
    EXPECT_EQ(w->LblUserGain->text(), "2");
    EXPECT_FLOAT_EQ(memory(1, 358), 2.0f);
    // The trims are both done, but Start stays locked until the last note has been confirmed.
    EXPECT_FALSE(w->cmdStartTrim->isEnabled());

    ok();
    EXPECT_EQ(note(), "T755");
    EXPECT_TRUE(w->cmdStartTrim->isEnabled());
    EXPECT_TRUE(w->cmdRestore->isEnabled());
    EXPECT_FALSE(w->cmdOk->isEnabled());
    EXPECT_TRUE(w->cmdCancel->isEnabled());
    EXPECT_EQ(w->txtMeasValue->text(), "");
    idle();

    EXPECT_THAT(trims(), ElementsAre(std::pair{136, 0.0f}, std::pair{137, 10000.0f}));
    // Each trim is followed by a read of only the value it changes, the offset after 136 and the
    // gain after 137.
    EXPECT_THAT(requestsBesidesLiveValue(), ElementsAre("136", "151 1:362", "137", "151 1:358"));
}

TEST_F(TurbidityTrim, CancelAtTheFirstStepSendsNothing) {
    open();
    testkit::Press(w->cmdStartTrim);
    testkit::Press(w->cmdCancel);
    // Gives a wizard that had not really ended the chance to send something before the log is
    // checked.
    idle();
    EXPECT_EQ(note(), " Trim function aborted ");
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_TRUE(w->cmdStartTrim->isEnabled());
    EXPECT_TRUE(w->cmdRestore->isEnabled());
    EXPECT_FALSE(w->cmdOk->isEnabled());
    EXPECT_FALSE(w->cmdCancel->isEnabled());
}

TEST_F(TurbidityTrim, CancelAfterTheZeroTrimKeepsTheNewOffsetAndSendsNoSpan) {
    setLive(12.0f);
    open();
    testkit::Press(w->cmdStartTrim);
    // The third Ok sends the zero trim. Cancelling afterwards does not undo it: the offset of -12
    // remains in the transmitter and on the label.
    ok(3);
    ASSERT_EQ(note(), "T750");
    testkit::Press(w->cmdCancel);
    idle();
    EXPECT_EQ(note(), " Trim function aborted ");
    EXPECT_EQ(w->LblUserOffset->text(), "-12");
    EXPECT_FLOAT_EQ(memory(1, 362), -12.0f);
    EXPECT_EQ(sim.requestsFor(136), 1);
    EXPECT_EQ(sim.requestsFor(137), 0);
}

TEST_F(TurbidityTrim, AWriteProtectedTransmitterRefusesTheZeroTrim) {
    sim.state().setWriteProtected(true);
    open();
    testkit::Press(w->cmdStartTrim);
    ok(2);
    idle();
    // Queued before the press that sends the zero trim, as the refusal shows its box during that
    // press.
    dialogs->expectMessage("T744");
    ok();
    dialogs->verifyDone();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, "T744");
    EXPECT_EQ(dialogs->messages()[0].title, "T746");
    EXPECT_EQ(note(), " Trim function aborted ");
    EXPECT_EQ(BackColor(*w->txtNote), kLightRed);
    // The trim went out once and was not repeated after the refusal, and the wizard ended before
    // its span part.
    EXPECT_EQ(sim.requestsFor(136), 1);
    EXPECT_EQ(sim.requestsFor(137), 0);
    EXPECT_TRUE(w->cmdStartTrim->isEnabled());
    EXPECT_FALSE(w->cmdCancel->isEnabled());
}

TEST_F(TurbidityTrim, ARefusedSpanTrimNamesTheResponse) {
    open();
    testkit::Press(w->cmdStartTrim);
    ok(4);
    ASSERT_EQ(note(), "T751");
    // The first Ok after this only moves to the waiting step T752; the second sends the span trim
    // and meets response code 4, which the message names in words.
    sim.inject(137, sim::Fault::responseCode(4));
    ok();
    dialogs->expectMessage("Error! PASSED_PARAMETER_TOO_SMALL");
    ok();
    dialogs->verifyDone();
    EXPECT_EQ(note(), " Trim function aborted ");
    EXPECT_EQ(BackColor(*w->txtNote), kLightRed);
}

TEST_F(TurbidityTrim, ClosingDuringAWaitUnloadsAndSendsNothingMore) {
    open();
    testkit::Press(w->cmdStartTrim);
    // Two presses bring the wizard to the step that polls, so a pass is pending when the window is
    // closed.
    ok(2);
    idle();
    testkit::Press(w->cmdClose);
    EXPECT_FALSE(ctx->windows().isLoaded("frmTrbdTrim"));
    sim.clearLog();
    idle(5);
    EXPECT_TRUE(sim.requests().empty());
}

TEST_F(TurbidityTrim, ASilentLiveValueShowsAQuestionMarkAndTheWaitGoesOn) {
    open();
    testkit::Press(w->cmdStartTrim);
    ok(2);
    const int fault = sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(12, 124));
    // A single pass makes a single failed read. The wizard stays in its step, so the next reading
    // after the fault replaces the question mark.
    idle(1);
    EXPECT_EQ(w->txtMeasValue->text(), "?");
    EXPECT_EQ(note(), "Error on reading value... ");
    sim.removeFault(fault);
    setLive(1.123456789f);
    idle();
    EXPECT_EQ(w->txtMeasValue->text(), "1.123457");  // the single's seven significant digits
    EXPECT_TRUE(w->cmdOk->isEnabled());
    ok();
    EXPECT_EQ(sim.requestsFor(136), 1);
}

TEST_F(TurbidityTrim, RecallRestoresTheFactoryTrimAndReadsItBack) {
    sim.state().memory.setF32(1, 362, -7.0f);
    sim.state().memory.setF32(1, 358, 1.5f);
    open();
    // Filled by the handler below during the press, so it must outlive the recall.
    QStringList shown;
    // What the labels show while the first write is under way.
    sim.setHandler(150, [this, &shown, writes = sim::CommandTable().at(150)](auto& s, const auto& r) {
        // Recorded at the first write only, before memory changes; the second write would
        // otherwise add two more texts. The 0 and 1 are therefore set by the window itself and are
        // not yet read back.
        if (shown.isEmpty()) shown << w->LblUserOffset->text() << w->LblUserGain->text();
        // Passes the request on to the handler taken from the standard table, so that the factory
        // values really are stored.
        return writes(s, r);
    });
    testkit::Press(w->cmdRestore);
    EXPECT_EQ(shown, QStringList({"0", "1"}));
    EXPECT_EQ(note(), "Ok...");
    // Both writes come before both reads, so the final labels show what the transmitter kept.
    EXPECT_THAT(sim.requestLines(), ElementsAre("150 1:362", "150 1:358", "151 1:362", "151 1:358"));
    EXPECT_FLOAT_EQ(memory(1, 362), 0.0f);
    EXPECT_FLOAT_EQ(memory(1, 358), 1.0f);
    EXPECT_EQ(w->LblUserOffset->text(), "0");
    EXPECT_EQ(w->LblUserGain->text(), "1");
}

TEST_F(TurbidityTrim, ARefusedRecallIsNoSuccess) {
    sim.state().memory.setF32(1, 362, -7.0f);
    sim.state().setWriteProtected(true);
    open();
    dialogs->expectMessage("T744");
    testkit::Press(w->cmdRestore);
    dialogs->verifyDone();
    EXPECT_EQ(dialogs->messages().at(0).title, "T746");
    EXPECT_NE(note(), "Ok...");
    // The 0 shown while the write is under way does not remain after the refusal; the label reads
    // the transmitter's -7.
    EXPECT_EQ(w->LblUserOffset->text(), "-7");
}

TEST_F(TurbidityTrim, GuidanceButtonsOnlyChangeTheNote) {
    open();
    // These buttons unlock one another in order: the date enables reading the sample, and reading
    // the sample enables the trim.
    EXPECT_FALSE(w->cmdReadSample->isEnabled());
    testkit::Press(w->cmdReadSampleDate);
    EXPECT_TRUE(w->cmdReadSample->isEnabled());
    EXPECT_EQ(note(), " Select Sample date, and read saved Sample value from transmitter memory...");
    testkit::Press(w->cmdReadSample);
    EXPECT_TRUE(w->cmdTrim->isEnabled());
    testkit::Press(w->cmdStart);
    EXPECT_EQ(note(), " Reading measurement value...");
    testkit::Press(w->cmdStop);
    EXPECT_EQ(note(), " ");
    EXPECT_TRUE(sim.requests().empty());
}

}  // namespace
