// The loop current trim window driven through its controls against the simulated transmitter,
// and reached from the start window through the diagnostics menu.

#include <gmock/gmock.h>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <bit>
#include <sstream>

#include "diag/frmDiagnostics.h"
#include "diag/frmLoopTrim.h"
#include "link/SimLinkFixture.h"
#include "program/ConfigImage.h"
#include "shell/StartFixture.h"
#include "shell/frmAlku.h"
#include "support/UserInput.h"
#include "ui/UiFieldColours.h"

using namespace linktest;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Contains;
using testing::IsEmpty;
using testing::Not;

namespace {

// The colour expected on a field whose loop is held at a current, as after 12 is sent to loop 2,
// or when the return from fixed mode fails. Once the loop is returned, the field is white again.
constexpr std::uint32_t kFixed = 0x00000FFF;

// The accepted requests: memory requests as "151 3:352", the others with the float they carry.
std::vector<std::string> Traffic(const sim::Simulator& sim) {
    // Accepted does not mean carried out: a 46 refused by write protection and a 40 answered with
    // response code 16 are still listed. The tests below can therefore tell a refused request from
    // one that was not sent.
    std::vector<std::string> lines;
    for (const sim::LoggedRequest& r : sim.requests()) {
        if (!r.accepted()) continue;
        std::ostringstream line;
        line << r.command();
        if (r.command() == 150 || r.command() == 151) {
            line << " " << r.area() << ":" << r.address();
        } else if (r.frame.data.size() >= 4) {
            // The float travels with its most significant byte first, so each new byte shifts the
            // earlier ones up: 41 C8 00 00 becomes 0x41C80000, which prints as 25. A request with
            // fewer than four data bytes is listed by its command number alone.
            std::uint32_t bits = 0;
            for (std::size_t i = 0; i < 4; ++i) bits = (bits << 8) | r.frame.data[i];
            line << " " << std::bit_cast<float>(bits);
        }
        lines.push_back(line.str());
    }
    return lines;
}

// Gives each test a transmitter with known trims in area 3: loop 1 has its offset at 352 and its
// gain at 356, loop 2 at 512 and 516. The starting values are exact in binary, so the label texts
// can be compared without rounding.
class LoopTrimWindow : public SimLink {
protected:
    LoopTrimWindow() {
        LoadLanguageFile(ctx->language(), programFolder());
        // With 1 the window offers loop 2, with 0 it covers it. A test that wants the other case
        // has to change this before it calls open().
        ctx->state().IOVariant = 1;
        auto& m = sim.state().memory;
        m.setF32(3, 352, 0.25f);
        m.setF32(3, 356, 1.5f);
        m.setF32(3, 512, -0.125f);
        m.setF32(3, 516, 0.75f);
        m.setByte(3, 814, 5);
    }
    // A loop the window holds is returned while the port is open.
    ~LoopTrimWindow() override { ctx->windows().unloadAll(); }
    // Passes the note with Start and then empties the log, so the five reads of the load do not
    // show up in a test's traffic. After the window has been closed or unloaded, w must be renewed
    // by another open() before it is used.
    frmLoopTrim* open() {
        w = ctx->windows().show<frmLoopTrim>();
        testkit::Press(w->cmdStartTrim);
        sim.clearLog();
        return w;
    }
    std::vector<std::string> traffic() const { return Traffic(sim); }
    float memory(int address) const { return sim.state().memory.f32(3, address); }

    frmLoopTrim* w = nullptr;
};

TEST_F(LoopTrimWindow, OpensUnderTheNoteAndShowsBothLoopsTrims) {
    w = ctx->windows().show<frmLoopTrim>();
    // The trims are read while the window loads, before Start is pressed, and loop 2's follow the
    // byte at 814. The window is shown directly here because open() would clear these reads from
    // the log.
    EXPECT_THAT(traffic(), ElementsAre("151 3:352", "151 3:356", "151 3:814", "151 3:512", "151 3:516"));
    EXPECT_EQ(w->windowTitle(), "T531");
    EXPECT_TRUE(w->fraNote->isVisible());
    EXPECT_FALSE(w->fraTrim->isVisible());
    EXPECT_EQ(w->LblUserOffset[0]->text(), "0.25");
    EXPECT_EQ(w->LblUserGain[0]->text(), "1.5");
    EXPECT_EQ(w->LblUserOffset[1]->text(), "-0.125");
    EXPECT_EQ(w->LblUserGain[1]->text(), "0.75");
    // Pin counts from 0, so the byte 5 from address 814 lands under index 2 of the shared image.
    EXPECT_EQ(ctx->image().Values.IOChannelConfig.Pin[2].Type, 5);

    testkit::Press(w->cmdStartTrim);
    EXPECT_FALSE(w->fraNote->isVisible());
    EXPECT_TRUE(w->fraTrim->isVisible());
    EXPECT_TRUE(w->txt4mA[1]->isVisible());
    EXPECT_TRUE(w->cmdRecall[1]->isEnabled());
    EXPECT_FALSE(w->picCover->isVisible());
}

TEST_F(LoopTrimWindow, WithoutIOLoop2IsCoveredAndNothingIsRead) {
    ctx->state().IOVariant = 0;
    open();
    EXPECT_THAT(sim.requests(), IsEmpty());
    EXPECT_TRUE(w->picCover->isVisible());
    for (QWidget* loop2 : std::initializer_list<QWidget*>{w->txtFixedCur2, w->txt4mA[1], w->txt20mA[1], w->cmdSet[5],
                                                          w->cmdTrim4mA[1], w->LblUserGain[1], w->cmdRecall[1]})
        EXPECT_FALSE(loop2->isVisible()) << loop2->objectName().toStdString();
    EXPECT_FALSE(w->cmdRecall[1]->isEnabled());
    // Loop 1 keeps its controls but shows no trim either; values taken from the transmitter would
    // read 0.25 and 1.5 here.
    EXPECT_TRUE(w->LblUserOffset[0]->text().isEmpty());
    EXPECT_TRUE(w->LblUserGain[0]->text().isEmpty());
    EXPECT_TRUE(w->cmdTrim4mA[0]->isVisible());
}

// The loop counts from 0 and high picks the 20 mA point instead of the 4 mA one. Together they
// select the box, the two buttons and the expected message texts.
struct TrimCase {
    int loop;
    bool high;
    const char* reference;
    // Three lines mean that the reference was sent, two that it was held back. The test derives
    // its expectation of a message box from this size, so a new case must keep to these lengths.
    std::vector<std::string> traffic;
    const char* status;  // after the action
};

// Each accepted reference is sent once (the loop set to its point first, as the transmitter trims
// only a fixed loop), then the loop leaves fixed mode and the trim is read back; a reference outside
// the range is not sent, but the loop still leaves fixed mode.
TEST_F(LoopTrimWindow, TrimsWithinTheAcceptedReferencesOnly) {
    // The ends of both ranges are accepted: 2 and 6 for the low point, 16 and 25 for the high one,
    // while 0.01 beyond is refused. Blanks around the number do not matter, as " 16 " shows. Loop
    // 1 uses commands 45, 46 and 40 where loop 2 uses 172, 173 and 171.
    const TrimCase cases[] = {
        {0, false, "2", {"45 2", "40 0", "151 3:352"}, ""},
        {0, false, "6", {"45 6", "40 0", "151 3:352"}, ""},
        {0, false, "1.99", {"40 0", "151 3:352"}, "T1017"},
        {0, false, "6.01", {"40 0", "151 3:352"}, "T1018"},
        {0, true, " 16 ", {"46 16", "40 0", "151 3:356"}, ""},
        {0, true, "25.01", {"40 0", "151 3:356"}, "T1027"},
        {0, true, "15.99", {"40 0", "151 3:356"}, "T1026"},
        {1, false, "1.99", {"171 0", "151 3:512"}, "T1022"},
        {1, false, "6.01", {"171 0", "151 3:512"}, "T1023"},
        {1, false, "4", {"172 4", "171 0", "151 3:512"}, ""},
        {1, true, "25", {"173 25", "171 0", "151 3:516"}, ""},
        {1, true, "15.99", {"171 0", "151 3:516"}, "T1029"},
        {1, true, "25.01", {"171 0", "151 3:516"}, "T1030"},
    };
    // Both tables are indexed by loop and then by point, so successText[1][0] is 1024, the text
    // after a 4 mA trim of loop 2.
    const int successText[2][2] = {{1020, 1028}, {1024, 1031}};
    const int successTitle[2][2] = {{1021, 1021}, {1025, 1032}};
    open();
    for (const TrimCase& c : cases) {
        const auto loop = std::size_t(c.loop);
        QLineEdit* box = (c.high ? w->txt20mA : w->txt4mA)[loop];
        const bool sent = c.traffic.size() == 3;
        // The box appears while the trim button is being pressed, so its answer has to be queued
        // beforehand. A reference outside the range raises no box and reports on the status line
        // only.
        if (sent) dialogs->expectMessage(QString("T%1").arg(successText[c.loop][c.high]));
        // There are three "Set" places per loop: 0 and 2 are the 4 mA and 20 mA points of loop 1,
        // 3 and 5 those of loop 2. For example, loop 1 in the table with high set gives 3 * 1 + 2
        // = 5.
        testkit::Press(w->cmdSet[std::size_t(3 * c.loop + (c.high ? 2 : 0))]);
        box->setText(c.reference);
        // Cleared after "Set", so that the request fixing the loop is not taken for part of the
        // trim.
        sim.clearLog();
        testkit::Press((c.high ? w->cmdTrim20mA : w->cmdTrim4mA)[loop]);
        EXPECT_THAT(traffic(), ElementsAreArray(c.traffic)) << c.reference;
        if (sent) {
            EXPECT_EQ(dialogs->messages().back().title, QString("T%1").arg(successTitle[c.loop][c.high]));
        }
        EXPECT_EQ(w->txtStatus->text(), c.status) << c.reference;
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_EQ(BackColor(*box), FieldColour::White);
    }
}

// The simulated transmitter trims from the reference, and the window shows what it left.
TEST_F(LoopTrimWindow, ATrimLeavesTheNewOffsetAndGainInTheTransmitter) {
    // Starting from offset 0 and gain 1, each trim's result depends on the typed reference alone.
    sim.state().memory.setF32(3, 352, 0.0f);
    sim.state().memory.setF32(3, 356, 1.0f);
    open();
    testkit::Press(w->cmdSet[0]);
    EXPECT_EQ(sim.state().fixedCurrent, 4.0f);
    w->txt4mA[0]->setText("4.5");
    dialogs->expectMessage("T1020");
    testkit::Press(w->cmdTrim4mA[0]);
    // The loop was fixed at 4 mA and the reference says 4.5, so the offset becomes 0 + (4 - 4.5) =
    // -0.5.
    EXPECT_FLOAT_EQ(memory(352), -0.5f);
    EXPECT_EQ(w->LblUserOffset[0]->text(), "-0.5");
    EXPECT_EQ(sim.state().fixedCurrent, 0.0f);

    // A loop that follows the measurement is not trimmed: the transmitter refuses.
    w->txt20mA[0]->setText("19");
    // The first trim has already taken the loop out of fixed mode. Without a new "Set" the 20 mA
    // trim is refused, and the gain stays at 1.
    dialogs->expectMessage("Error no. ");
    testkit::Press(w->cmdTrim20mA[0]);
    EXPECT_FLOAT_EQ(memory(356), 1.0f);

    testkit::Press(w->cmdSet[2]);
    w->txt20mA[0]->setText("19");
    dialogs->expectMessage("T1028");
    testkit::Press(w->cmdTrim20mA[0]);
    // Fixed at 20 mA and measured as 19, the gain of 1 is multiplied by 20 / 19. The label rounds
    // this to seven significant digits, 1.052632.
    EXPECT_FLOAT_EQ(memory(356), 20.0f / 19.0f);
    EXPECT_EQ(w->LblUserGain[0]->text(), QString::number(20.0f / 19.0f, 'g', 7));
}

TEST_F(LoopTrimWindow, ATextThatIsNoNumberIsMarkedAndNothingIsSent) {
    open();
    // Unlike a number outside the range, a text that cannot be read sends nothing at all, not even
    // the return from fixed mode.
    w->txt20mA[0]->setText("abc");
    testkit::Press(w->cmdTrim20mA[0]);
    EXPECT_EQ(w->txt20mA[0]->text(), "?");
    EXPECT_EQ(BackColor(*w->txt20mA[0]), FieldColour::ColorBusy);
    EXPECT_EQ(w->txtStatus->text(), "?:");
    EXPECT_EQ(BackColor(*w->txtStatus), FieldColour::ColorBusy);

    w->txtFixedCur2->setText("1,2,3");
    testkit::Press(w->cmdFixedCur2);
    EXPECT_EQ(w->txtFixedCur2->text(), "?");
    EXPECT_EQ(w->txtStatus->text(), "Loop current value?:");
    EXPECT_THAT(sim.requests(), IsEmpty());
}

TEST_F(LoopTrimWindow, FixedCurrentsColourTheirFields) {
    open();
    w->txtFixedCur2->setText("12");
    testkit::Press(w->cmdFixedCur2);
    EXPECT_EQ(BackColor(*w->txtFixedCur2), kFixed);
    EXPECT_EQ(sim.state().loop2.fixedCurrent, 12.0f);
    // A fixed current of 0 means that the loop follows the measurement again, so the field loses
    // its colour.
    w->txtFixedCur2->setText("0");
    testkit::Press(w->cmdFixedCur2);
    EXPECT_EQ(BackColor(*w->txtFixedCur2), FieldColour::White);

    // "Set" marks the box as waiting for a reference, which is a different colour from the one for
    // a typed fixed current.
    testkit::Press(w->cmdSet[5]);
    EXPECT_EQ(BackColor(*w->txt20mA[1]), FieldColour::ColorBusy);
    EXPECT_EQ(w->txtStatus->text(), "T1016");
    EXPECT_EQ(BackColor(*w->txtStatus), FieldColour::ColorBusy);
    // Loop 2 is fixed and released by the same command, 171: a current holds it and 0 lets it go.
    EXPECT_THAT(traffic(), ElementsAre("171 12", "171 0", "171 20"));
}

TEST_F(LoopTrimWindow, AWriteProtectedTrimShowsTheBoxAndTheLoopStaysFixed) {
    open();
    // The loop has to be fixed before the protection is switched on, because "Set" is refused
    // under it too.
    testkit::Press(w->cmdSet[2]);
    sim.state().setWriteProtected(true);
    w->txt20mA[0]->setText("20.1");
    sim.clearLog();
    dialogs->expectMessage("T1009");
    testkit::Press(w->cmdTrim20mA[0]);
    EXPECT_EQ(dialogs->messages().back().title, "T1010");
    EXPECT_EQ(w->txtStatus->text(), "T1010");
    // The trim was sent and refused, and no "40 0" follows it. The loop therefore stays at 20 mA
    // and the typed reference stays in its box.
    EXPECT_THAT(traffic(), ElementsAre("46 20.1"));
    EXPECT_EQ(w->txt20mA[0]->text(), "20.1");
    EXPECT_EQ(sim.state().fixedCurrent, 20.0f);

    // "Set" fails the same way.
    dialogs->expectMessage("T1009");
    testkit::Press(w->cmdSet[0]);
    EXPECT_EQ(w->txtStatus->text(), "T1010");
    // The fixture's destructor unloads the window, which then returns the loop it still holds, so
    // the transmitter has to take writes again by then.
    sim.state().setWriteProtected(false);
}

TEST_F(LoopTrimWindow, AFailedReturnFromFixedModeKeepsTheFixedColour) {
    open();
    const int fault = sim.inject(40, sim::Fault::responseCode(16));
    // A reference of 1 is below the accepted 2, so no 45 is sent and the return with 40 is the
    // only step that can fail on the way to the read.
    w->txt4mA[0]->setText("1");
    dialogs->expectMessage("Error no. ");
    testkit::Press(w->cmdTrim4mA[0]);
    EXPECT_EQ(BackColor(*w->txt4mA[0]), kFixed);
    EXPECT_EQ(dialogs->messages().back().title, "T1010");
    EXPECT_THAT(traffic(), Not(Contains(testing::StartsWith("45"))));
    // The offset is read back even though the return failed.
    EXPECT_EQ(traffic().back(), "151 3:352");
    sim.removeFault(fault);
}

// Closing the window by itself leaves a fixed loop fixed; unloaded by the start window, it first
// returns the loops it holds, and says so when the transmitter does not answer.
TEST_F(LoopTrimWindow, OnlyAnUnloadFromOutsideReturnsTheFixedLoops) {
    open();
    testkit::Press(w->cmdSet[0]);
    testkit::Press(w->cmdClose);
    EXPECT_FALSE(ctx->windows().isLoaded("frmLoopTrim"));
    EXPECT_EQ(sim.state().fixedCurrent, 4.0f);

    // The first window left loop 1 at 4 mA; this is a newly loaded one, which fixes both loops
    // itself.
    open();
    testkit::Press(w->cmdSet[0]);
    testkit::Press(w->cmdSet[5]);
    sim.clearLog();
    ctx->windows().unload("frmLoopTrim");
    // Loop 1 is returned before loop 2, each by a 0 to its own command.
    EXPECT_THAT(traffic(), ElementsAre("40 0", "171 0"));
    EXPECT_EQ(sim.state().fixedCurrent, 0.0f);
    EXPECT_EQ(sim.state().loop2.fixedCurrent, 0.0f);

    // Loop 2 returned by its own 0: only loop 1 is left to return, and it does not answer.
    open();
    testkit::Press(w->cmdSet[0]);
    w->txtFixedCur2->setText("12");
    testkit::Press(w->cmdFixedCur2);
    w->txtFixedCur2->setText("0");
    testkit::Press(w->cmdFixedCur2);
    const int fault = sim.inject(40, sim::Fault::responseCode(16));
    sim.clearLog();
    dialogs->expectMessage("Loop 1 did not return to normal mode");
    ctx->windows().unload("frmLoopTrim");
    // How often the return is tried is left open, but a "171 0" would fail this check: the window
    // knows that loop 2 was already released by the typed 0.
    EXPECT_THAT(traffic(), testing::AllOf(Not(IsEmpty()), testing::Each(std::string("40 0"))));
    EXPECT_EQ(dialogs->messages().back().title, "T1010");
    sim.removeFault(fault);
}

TEST_F(LoopTrimWindow, RecallWritesTheFactoryTrimAndReadsItBack) {
    open();
    testkit::Press(w->cmdRecall[0]);
    testkit::Press(w->cmdRecall[1]);
    // For each loop both factory values are written before either is read back, so the labels show
    // what the transmitter holds and not what was sent.
    EXPECT_THAT(traffic(), ElementsAre("150 3:352", "150 3:356", "151 3:352", "151 3:356", "150 3:512", "150 3:516",
                                       "151 3:512", "151 3:516"));
    EXPECT_EQ(memory(352), 0.0f);
    EXPECT_EQ(memory(356), 1.0f);
    EXPECT_EQ(memory(512), 0.0f);
    EXPECT_EQ(memory(516), 1.0f);
    for (QLabel* l : {w->LblUserOffset[0], w->LblUserOffset[1]}) EXPECT_EQ(l->text(), "0");
    for (QLabel* l : {w->LblUserGain[0], w->LblUserGain[1]}) EXPECT_EQ(l->text(), "1");
    EXPECT_TRUE(w->txtStatus->text().isEmpty());

    // A refused write says so on the status line; the trim shown is the one read back.
    sim.state().memory.setF32(3, 512, 0.5f);
    sim.state().setWriteProtected(true);
    testkit::Press(w->cmdRecall[1]);
    EXPECT_EQ(w->txtStatus->text(), "T1009");
    EXPECT_EQ(w->LblUserOffset[1]->text(), "0.5");

    // A read that fails shows no value.
    const int fault = sim.inject(151, sim::Fault::responseCode(2));
    testkit::Press(w->cmdRecall[0]);
    EXPECT_EQ(w->LblUserOffset[0]->text(), "?");
    EXPECT_EQ(w->LblUserGain[0]->text(), "?");
    sim.removeFault(fault);
}

// From the start window, as a user goes: the menu opens the trim window, whose trim leaves a new
// loop-1 offset in the transmitter.
class LoopTrimRoad : public starttest::StartFixture {};

TEST_F(LoopTrimRoad, TheMenuOpensTheTrimWhichTrimsTheTransmitter) {
    sim.useProfile(sim::Profile::nk());
    auto* alku = ctx->windows().show<frmAlku>();
    testkit::Press(alku->cmdLe_Smart);
    testkit::Press(alku->cmdDiagnostic);
    // find() gives a null pointer when the press did not open the window, and the assertion ends
    // the test before the pointer is used.
    auto* menu = ctx->windows().find<frmDiagnostics>();
    ASSERT_NE(menu, nullptr);
    testkit::Press(menu->cmdLoopTrim);
    auto* trim = ctx->windows().find<frmLoopTrim>();
    ASSERT_NE(trim, nullptr);
    ASSERT_TRUE(trim->isVisible());
    EXPECT_EQ(trim->LblUserOffset[0]->text(), "0");

    testkit::Press(trim->cmdStartTrim);
    testkit::Press(trim->cmdSet[0]);
    trim->txt4mA[0]->setText("4.25");
    dialogs->expectMessage(QString());
    testkit::Press(trim->cmdTrim4mA[0]);
    // The offset started at 0, so a reference of 4.25 at the 4 mA point leaves 4 - 4.25 = -0.25.
    EXPECT_FLOAT_EQ(sim.state().memory.f32(3, 352), -0.25f);
    EXPECT_EQ(trim->LblUserOffset[0]->text(), "-0.25");
    EXPECT_EQ(sim.state().fixedCurrent, 0.0f);
}

}  // namespace
