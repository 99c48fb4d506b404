// The HART statistics window driven through its fields and buttons, with the link counting
// into it.

#include <gmock/gmock.h>

#include "diag/frmErrors.h"
#include "link/SimLinkFixture.h"
#include "support/UserInput.h"

using namespace linktest;

namespace {

// Opens no window by itself, so a test can see whether the link's counting loads it.
class StatisticsWindow : public SimLink {
protected:
    frmErrors* window() { return ctx->windows().find<frmErrors>(); }
    // Looks a field up by its object name, which also reaches the hidden ones. A wrong name fails
    // the test and reads as empty instead of dereferencing null. The window must be loaded first.
    QString field(const QString& name) {
        auto* box = window()->findChild<QLineEdit*>(name);
        EXPECT_NE(box, nullptr) << name.toStdString();
        return box ? box->text() : QString();
    }
    // Leaves four frames, one error and one repeat: request, bad answer, request again, good
    // answer. A failed ASSERT_EQ leaves only this helper, not the calling test.
    void answerAfterOneChecksumError() {
        sim.inject(sim::Fault::badChecksum(), sim::Trigger::onCommand(15).nth(1));
        ASSERT_EQ(exchange(15), 0);
    }
};

TEST_F(StatisticsWindow, ANewWindowShowsZeroEverywhereAndHidesThreeCounters) {
    frmErrors* w = ctx->windows().show<frmErrors>();
    // The field names are built from the counter names, so a counter without a matching "txt"
    // field fails here too.
    for (std::size_t i = 0; i < kHartCounterCount; ++i)
        EXPECT_EQ(field(QString("txt") + HartMonitorCounters::Name(static_cast<HartCounter>(i))), "0");
    EXPECT_EQ(field("txtErr"), "0");
    EXPECT_EQ(field("txtOKPros"), "0");
    for (const char* hidden : {"txtSAMPLE_NOT_TAKEN", "txtPULP_NOT_ALLOWED", "txtRECIPE_NOT_CALIBRATED"})
        EXPECT_FALSE(w->findChild<QLineEdit*>(hidden)->isVisible()) << hidden;
    // Shows that the window itself is visible; in a hidden window the three checks above would
    // pass for any field.
    EXPECT_TRUE(w->findChild<QLineEdit*>("txtEE_BUSY")->isVisible());
}

TEST_F(StatisticsWindow, TheFirstCountLoadsTheWindowHidden) {
    EXPECT_FALSE(ctx->windows().isLoaded("frmErrors"));
    // Every attempt at command 0 stays unanswered. The three attempts count two frames each, 6 in
    // total, and only the second and third are repeats, hence 2.
    sim.inject(0, sim::Fault::silent());
    exchange(0);
    ASSERT_TRUE(ctx->windows().isLoaded("frmErrors"));
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(field("txtTOO_FEW_CHARS"), "3");
    EXPECT_EQ(field("txtTotal"), "6");
    EXPECT_EQ(field("txtRe"), "2");
}

TEST_F(StatisticsWindow, AChecksumErrorThenAnAnswerGives75Percent) {
    answerAfterOneChecksumError();
    EXPECT_EQ(field("txtTotal"), "4");
    EXPECT_EQ(field("txtRe"), "1");
    EXPECT_EQ(field("txtCSUM_ERROR"), "1");
    EXPECT_EQ(field("txtErr"), "1");
    // One error in four frames: (4 - 1) / 4.
    EXPECT_EQ(field("txtOKPros"), "75.00");
}

TEST_F(StatisticsWindow, ThePercentageUsesTheLocaleSeparator) {
    // Set before the exchange, as the percentage is turned into text while the link counts.
    ctx->services().locale = platform::Locale::comma();
    answerAfterOneChecksumError();
    EXPECT_EQ(field("txtOKPros"), "75,00");
}

TEST_F(StatisticsWindow, TheFirstFrameReads100Percent) {
    ctx->windows().load("frmErrors");
    // One frame without an error is 100.00, whereas a window with no frames yet shows a plain "0".
    ctx->counters().increment(HartCounter::Total);
    EXPECT_EQ(field("txtOKPros"), "100.00");
}

TEST_F(StatisticsWindow, StatusBitsCountWithoutErrors) {
    // 0x41 is two status bits, 0x40 for the changed configuration and 0x01 for the primary
    // variable. Both are counted, yet the answer is valid, so neither lowers the percentage.
    sim.inject(3, sim::Fault::deviceStatus(0x41));
    EXPECT_EQ(exchange(3), 0);
    EXPECT_EQ(field("txtCONFIGURATION_CHANGED"), "1");
    EXPECT_EQ(field("txtPRIMARY_VAR_OUT_OF_LIMITS"), "1");
    EXPECT_EQ(field("txtErr"), "0");
    EXPECT_EQ(field("txtOKPros"), "100.00");
}

TEST_F(StatisticsWindow, TheFrameTotalStopsTwoBelowTheLimit) {
    ctx->windows().load("frmErrors");
    // One below the largest 32-bit signed value, already over the cap, so it is stored as
    // 2147483645. The exchange afterwards must not move the total any further.
    ctx->counters().set(HartCounter::Total, 2147483646);
    EXPECT_EQ(field("txtTotal"), "2147483645");
    EXPECT_EQ(exchange(15), 0);
    EXPECT_EQ(field("txtTotal"), "2147483645");
    EXPECT_EQ(field("txtOKPros"), "100.00");
}

TEST_F(StatisticsWindow, ResetKeepsFiveCounters) {
    frmErrors* w = ctx->windows().show<frmErrors>();
    for (int i = 0; i < 3; ++i) ctx->counters().increment(HartCounter::EE_BUSY);
    for (int i = 0; i < 2; ++i) ctx->counters().increment(HartCounter::TOO_FEW_CHARS);
    ctx->counters().increment(HartCounter::CORR_TOO_BIG);
    // Total and repeats get values first, so the zeros after the reset come from the reset and not
    // from fields that were never counted. EE_BUSY and CORR_TOO_BIG stand for the counters that
    // survive.
    ctx->counters().set(HartCounter::Total, 10);
    ctx->counters().set(HartCounter::Re, 4);
    testkit::Press(w->cmdReset);
    EXPECT_EQ(field("txtEE_BUSY"), "3");
    EXPECT_EQ(field("txtCORR_TOO_BIG"), "1");
    for (const char* zero : {"txtTOO_FEW_CHARS", "txtErr", "txtRe", "txtTotal", "txtOKPros"})
        EXPECT_EQ(field(zero), "0") << zero;
}

TEST_F(StatisticsWindow, ClosingDropsTheCountsAndTheNextExchangeStartsFromZero) {
    ctx->windows().show<frmErrors>();
    sim.inject(sim::Fault::silent(), sim::Trigger::onCommand(0).nth(1));
    exchange(0);
    testkit::Press(window()->cmdClose);
    EXPECT_FALSE(ctx->windows().isLoaded("frmErrors"));
    // Closing unloads the window and clears the counters behind it, not just the fields.
    EXPECT_EQ(ctx->counters().value(HartCounter::Total), 0);

    // The counting loads a new window, hidden although the closed one was shown. Its total of 2 is
    // this exchange's request and answer alone.
    exchange(15);
    ASSERT_TRUE(ctx->windows().isLoaded("frmErrors"));
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(field("txtTotal"), "2");
    EXPECT_EQ(field("txtTOO_FEW_CHARS"), "0");
}

TEST_F(StatisticsWindow, LanguageTextsByNumber) {
    frmErrors* w = ctx->windows().load<frmErrors>();
    // Each text is replaced by its own number, so a caption shows which number it was given; the
    // returned list names what could not be set.
    const QStringList missing =
        platform::ApplyTextBlock(*w, frmErrors::TextBlock(), [](int n) { return QString("T%1").arg(n); });
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
    EXPECT_EQ(w->windowTitle(), "T322");
    EXPECT_EQ(w->lblCap[0]->text(), "T323");
    EXPECT_EQ(w->lblCap[41]->text(), "T364");
    // Caption 42 breaks the sequence: up to 41 the number is 323 plus the index, from 43 on 322
    // plus the index, as 46 gives 368.
    EXPECT_EQ(w->lblCap[42]->text(), "T372");
    EXPECT_EQ(w->lblCap[43]->text(), "T365");
    EXPECT_EQ(w->lblCap[46]->text(), "T368");
    EXPECT_EQ(w->cmdClose->text(), "T369");
    EXPECT_EQ(w->cmdReset->text(), "T371");
}

}  // namespace
