// The digital output window against the simulated transmitter, driven through its controls as a
// user does: the fields of each output function, the upload and download of a pin, the range of
// the limits' source and the display of a configuration file.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <cstring>

#include "TestPaths.h"
#include "io/DigitalOutputLayout.h"
#include "io/IOWindowTest.h"
#include "io/frmDigOutput.h"
#include "link/LanguageTable.h"
#include "program/ConfigImage.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/WidgetPlaces.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"
#include "ui/UiFieldColours.h"
#include "ui/UiLineSketch.h"

namespace {

// One below the pin's first byte: the function is at 787, and setPin() lays out the rest from
// here.
constexpr int kPin2 = 786;
// Recipe 1's record. The records are 192 bytes apart, so recipe 2 starts at 1136.
constexpr int kRecipe1 = 944;

// Outlives the program context, whose serial port refers to it.
struct WithSimulator {
    sim::Simulator sim{sim::Profile::nk()};
};

// The constructor gives pin 2 distinct values for each number, so a mix-up of two boxes shows. A
// test that needs others calls setPin() before open().
class DigitalOutput : protected WithSimulator, public testkit::KalventoTest {
protected:
    DigitalOutput() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->language().LangIndex = 0;
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
        ctx->state().SelectedPin = 2;
        ctx->state().IOVariant = 1;
        // Pin 2: a high-limit output on the loop current.
        setPin(1, 1, 1, 15.5f, 5.25f, 0.5f, 3, 4, 10);
    }

    void setPin(int function, int switchMode, int source, float hi, float lo, float deadBand, int onDelay,
                int offDelay, int overfeed) {
        auto& m = sim.state().memory;
        m.setByte(3, kPin2 + 1, std::uint8_t(function));
        m.setByte(3, kPin2 + 2, std::uint8_t(switchMode));
        m.setByte(3, kPin2 + 3, std::uint8_t(source));
        // The limits and the dead band are floats at 790, 794 and 798. The three counts follow as
        // 16-bit values: on delay at 802, off delay at 804, overfeed at 806.
        m.setF32(3, kPin2 + 4, hi);
        m.setF32(3, kPin2 + 8, lo);
        m.setF32(3, kPin2 + 12, deadBand);
        m.setI16(3, kPin2 + 16, std::int16_t(onDelay));
        m.setI16(3, kPin2 + 18, std::int16_t(offDelay));
        m.setI16(3, kPin2 + 20, std::int16_t(overfeed));
    }

    frmDigOutput* open() {
        window = ctx->windows().show<frmDigOutput>();
        return window;
    }
    // Finds the box by its object name and gives null for an unknown one, which text() and type()
    // would then dereference.
    QLineEdit* box(const char* name) const { return window->findChild<QLineEdit*>(name); }
    QString text(const char* name) const { return box(name)->text(); }
    // Sets the text without key presses, so the key filters do not apply: a comma, which the
    // filter drops when typed, gets into the box this way.
    void type(const char* name, const QString& t) { box(name)->setText(t); }
    // A user's pick of a list entry.
    void choose(QComboBox* list, int position) {
        list->setCurrentIndex(position);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a user's pick.
        emit list->activated(position);
    }
    void press(const char* name) { testkit::Press(window->findChild<QPushButton*>(name)); }
    // isHidden() asks only about the widget itself. isVisible() would also be false for a box
    // whose parent frame is not on screen.
    bool shown(const char* name) const { return !window->findChild<QWidget*>(name)->isHidden(); }
    const SketchLine* line(const char* name) const { return window->findChild<SketchLine*>(name); }
    QString note() const { return window->LblNote->text(); }

    // The accepted memory requests: "r3:787" a read, "w3:787=15" a write with its value.
    QStringList memoryLog() const { return iotest::MemoryLog(sim); }
    QStringList writes() const { return iotest::Writes(sim); }

    // Index 1 is pin 2. This is the live image itself and not a copy, so it shows what the last
    // upload or file left.
    IOPinSettings& livePin() { return ctx->image().Values.IOChannelConfig.Pin[1]; }

    frmDigOutput* window = nullptr;
};

// ---- Field layout ---------------------------------------------------------------------------

struct LayoutCase {
    const char* what;
    // Needed because some functions do not set the limit groups but leave them as the previous
    // choice had them.
    int before;  // the function chosen first
    int index;   // then this one; -1 for no selection
    bool rangeCovered, sourceShown, overfeedShown, highShown, lowShown, statusShown;
    const char* caption;  // of Label1(21), when shown
    bool timer, manual, freeze;
};

class FieldLayout : public DigitalOutput, public testing::WithParamInterface<LayoutCase> {};

TEST_P(FieldLayout, FollowsTheFunction) {
    const LayoutCase& c = GetParam();
    open();
    choose(window->cmbSelectDOut1, c.before);
    // The second choice is the one under test. Function 4 after 1 still has the high group, and
    // function 6 after 3 has both groups.
    choose(window->cmbSelectDOut1, c.index);
    EXPECT_EQ(shown("fraRangeCover"), c.rangeCovered);
    EXPECT_EQ(shown("cmbSource1"), c.sourceShown);
    EXPECT_EQ(shown("Label1(12)"), c.sourceShown);
    EXPECT_EQ(shown("txtRelayOverfeedTime"), c.overfeedShown);
    // Only "None" hides the switch mode; without a selection, index -1, it stays.
    EXPECT_EQ(shown("cmbRelayContMode(0)"), c.index != 0);
    for (const char* name : {"txtNkIO1HiLimit", "Label1(0)", "txtNkIO1DeadBand"})
        EXPECT_EQ(shown(name), c.highShown);
    for (const char* name : {"txtNkIO1LoLimit", "Label1(45)", "txtNkIO1OffDelay2"})
        EXPECT_EQ(shown(name), c.lowShown);
    EXPECT_EQ(line("Line3(0)")->isVisible(), c.highShown);
    EXPECT_EQ(line("Line3(40)")->isVisible(), c.lowShown);
    // Pulse A follows the high-limit group, pulse B the low-limit group.
    EXPECT_EQ(line("Line4(2)")->y1(), c.highShown ? 2280 : 2760);
    EXPECT_EQ(line("Line4(2)")->y2(), c.highShown ? 2280 : 2760);
    EXPECT_EQ(line("Line4(1)")->isVisible(), c.highShown);
    EXPECT_EQ(line("Line4(6)")->y1(), c.lowShown ? 2280 : 2760);
    EXPECT_EQ(line("Line4(7)")->isVisible(), c.lowShown);
    EXPECT_EQ(line("Line4(0)")->y1(), 2760);
    EXPECT_EQ(shown("fraStatus12"), c.statusShown);
    EXPECT_EQ(shown("Label1(21)"), c.caption != nullptr);
    if (c.caption) {
        EXPECT_EQ(window->Label1[21]->text(), c.caption);
    }
    EXPECT_EQ(shown("fraFlushingTimerSettings"), c.timer);
    EXPECT_EQ(shown("fraFlushingManualControls"), c.manual);
    EXPECT_EQ(shown("fraFreeze"), c.freeze);
}

// The generated language file names list entry n "T<n>": function 4 is text 276.
INSTANTIATE_TEST_SUITE_P(
    DigitalOutput, FieldLayout,
    testing::Values(
        LayoutCase{"None", 1, 0, true, false, false, false, false, true, nullptr, false, false, false},
        LayoutCase{"High", 0, 1, false, true, true, true, false, false, nullptr, false, false, false},
        LayoutCase{"Low", 0, 2, false, true, true, false, true, false, nullptr, false, false, false},
        LayoutCase{"Window", 0, 3, false, true, true, true, true, false, nullptr, false, false, false},
        LayoutCase{"StatusBitKeepsTheGroups", 1, 4, true, false, false, true, false, true,
                   "Selected digital output function: T276", false, false, false},
        LayoutCase{"StatusBit6", 3, 6, true, false, false, true, true, true,
                   "Selected digital output function: T278", false, false, false},
        LayoutCase{"NoSelection", 2, -1, true, false, false, false, true, true,
                   "Selected digital output function: ", false, false, false},
        LayoutCase{"TimerFlushing", 1, 7, true, false, false, true, false, false, nullptr, true, false, true},
        LayoutCase{"ManualFlushing", 2, 8, true, false, false, false, true, false, nullptr, true, true,
                   true}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.what; });

TEST_F(DigitalOutput, SwitchModeMovesTheLevers) {
    open();
    EXPECT_EQ(window->cmbRelayContMode[0]->currentIndex(), 1);  // uploaded: reverse
    // Mode 1 puts the two lever ends at 2040 and 2640, mode 0 at 2190 and 2520. The change has to
    // follow the pick at once, without a transfer.
    EXPECT_EQ(line("Line5(8)")->y2(), 2040);
    EXPECT_EQ(line("Line5(2)")->y2(), 2640);
    choose(window->cmbRelayContMode[0], 0);
    EXPECT_EQ(line("Line5(8)")->y2(), 2190);
    EXPECT_EQ(line("Line5(2)")->y2(), 2520);
    EXPECT_EQ(line("Line5(8)")->x2(), 960);
}

// As drawn in the window: each relay edge stands under the guide of the limit crossing that
// switches it, the sketch fills its height, and the status frame leaves the relay trace in view.
TEST_F(DigitalOutput, TheRelayEdgesStandAtTheirLimitCrossings) {
    open();
    // Function 3 shows both limit groups, so all four edges and their guides are drawn.
    choose(window->cmbSelectDOut1, 3);
    // Applies the pending layout now. Without it the positions read below could be those from
    // before the choice.
    window->layout()->activate();
    const auto drawnX = [this](const char* name) {
        const SketchLine& l = *line(name);
        // A line keeps its coordinates in layout units, and its parent sketch holds the transform
        // to pixels. Adding the sketch's left edge makes x comparable between lines of different
        // sketches.
        const auto& sketch = static_cast<const LineSketch&>(*l.parent());
        return places::InWindow(sketch).left() + sketch.layoutToPixels().map(l.line().p1()).x();
    };
    const std::pair<const char*, const char*> edges[] = {{"Line4(1)", "Line3(2)"},
                                                         {"Line4(4)", "Line3(3)"},
                                                         {"Line4(5)", "Line3(37)"},
                                                         {"Line4(7)", "Line3(38)"}};
    for (const auto& [edge, crossing] : edges) EXPECT_NEAR(drawnX(edge), drawnX(crossing), 0.5) << edge;

    const auto& sketch = static_cast<const LineSketch&>(*line("Line4(0)")->parent());
    // 2850 is the lower end of the drawing in layout units, so it has to land on the sketch's
    // bottom edge.
    EXPECT_NEAR(sketch.layoutToPixels().map(QPointF(0, 2850)).y(), sketch.height(), 1.0);

    // Function 4 keeps the limit group shown but lays the status frame over it.
    choose(window->cmbSelectDOut1, 4);
    window->layout()->activate();
    const QRectF cover = places::InWindow(*window->fraStatus12);
    const QRectF trace = sketch.layoutToPixels()
                             .mapRect(QRectF(1320, 2280, 5520, 480))
                             .translated(places::InWindow(sketch).topLeft());
    // The frame has to hide the limit box, which is still shown beneath it, and yet end before the
    // trace.
    EXPECT_TRUE(cover.contains(places::InWindow(*window->txtNkIO1HiLimit)));
    EXPECT_FALSE(cover.intersects(trace));
}

// The sketch's measured value switches the relays where their pulses do: a relay with a high
// limit goes on when the value rises through the limit and off when it falls below the limit
// less the dead band; one with a low limit goes on below the limit and off above the limit plus
// the dead band. The window draws that value.
TEST_F(DigitalOutput, TheMeasuredValueSwitchesTheRelaysAtThePulsesEdges) {
    using namespace RelaySketch;
    const std::vector<QPointF> value = MeasuredValue();
    ASSERT_FALSE(value.empty());
    EXPECT_EQ(value.front().x(), TraceStart);
    EXPECT_EQ(value.back().x(), TraceEnd);
    bool high = false, low = false;
    std::vector<double> highEdges, lowEdges;
    for (const QPointF& p : value) {  // y grows downwards: a higher value is a smaller y
        // Once on, the relay is compared with its off level instead of its limit. A value between
        // the two keeps the state it had, which is what the dead band is for.
        const bool highNow = high ? p.y() < HighLimitOff : p.y() <= HighLimit;
        const bool lowNow = low ? p.y() > LowLimitOff : p.y() >= LowLimit;
        // An edge takes the x of the curve point where the state changes, so the curve needs a
        // point exactly at each crossing.
        if (highNow != high) highEdges.push_back(p.x());
        if (lowNow != low) lowEdges.push_back(p.x());
        high = highNow;
        low = lowNow;
        EXPECT_GT(p.y(), 350) << "inside the value axis";
        EXPECT_LT(p.y(), TimeAxis) << "above the time axis";
    }
    // Exactly one switching on and one off, in that order; a further crossing anywhere on the
    // curve would add an edge and fail.
    EXPECT_EQ(highEdges, (std::vector<double>{PulseAStart, PulseAEnd}));
    EXPECT_EQ(lowEdges, (std::vector<double>{PulseBStart, PulseBEnd}));

    open();
    const auto* drawn = window->findChild<SketchCurve*>("Image1");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->points(), value);
}

TEST_F(DigitalOutput, KeyFiltersAndTheLowGroupMirrors) {
    open();
    QLineEdit* deadBand = box("txtNkIO1DeadBand");
    deadBand->clear();
    testkit::KeyClicks(deadBand, "1,5.-2");
    // The dead band box drops both the comma and the point but lets the minus through, and its
    // twin in the low group follows.
    EXPECT_EQ(deadBand->text(), "15-2");
    EXPECT_EQ(text("txtNkIO1DeadBand2"), "15-2");
    QLineEdit* limit = box("txtNkIO1HiLimit");
    limit->clear();
    testkit::KeyClicks(limit, "1,5.a-2");
    // The limit box keeps the point, and drops the comma and the letter.
    EXPECT_EQ(limit->text(), "15.-2");
    // The twins do not copy back.
    testkit::KeyClicks(box("txtNkIO1OnDelay2"), "7");
    EXPECT_EQ(text("txtNkIO1OnDelay"), "3");
    EXPECT_EQ(text("txtNkIO1OnDelay2"), "37");
}

// ---- Upload ---------------------------------------------------------------------------------

TEST_F(DigitalOutput, UploadOfTimerFlushingInFahrenheit) {
    // Source 2 is the temperature, whose limits the transmitter holds in °C. The unit set below,
    // 33, has them shown in °F.
    setPin(15, 0, 2, 100.0f, -17.5f, 1.5f, 12, 34, 0);
    auto& m = sim.state().memory;
    // Function code 15 stands for both kinds of flushing; this byte tells them apart. 6 selects
    // the timer, with the second freeze option.
    m.setByte(3, 533, 6);
    m.setI16(3, 534, 30);
    m.setI16(3, 536, 60);
    sim.state().dynamic.svUnit = 33;
    open();
    EXPECT_EQ(window->cmbSelectDOut1->currentIndex(), 7);
    EXPECT_TRUE(window->OutputFreezeOpt[1]->isChecked());
    EXPECT_EQ(text("txtFlushTime"), "30");
    EXPECT_EQ(text("txtFlushInterval"), "60");
    EXPECT_EQ(window->cmbSource1->currentIndex(), 2);
    EXPECT_EQ(text("txtNkIO1HiLimit"), "212");
    // -17.5 × 1.8 + 32 = 0.5, as 100 gives 212 for the high limit.
    EXPECT_EQ(text("txtNkIO1LoLimit"), "0.5");   // -17.5 °C, rounded to a tenth in °F
    EXPECT_EQ(text("txtNkIO1DeadBand"), "1.5");  // never converted
    for (const auto& [plain, twin] : {std::pair{"txtNkIO1DeadBand", "txtNkIO1DeadBand2"},
                                      {"txtNkIO1OnDelay", "txtNkIO1OnDelay2"},
                                      {"txtNkIO1OffDelay", "txtNkIO1OffDelay2"}})
        EXPECT_EQ(text(plain), text(twin));
    EXPECT_EQ(text("txtNkIO1OnDelay"), "12");
    EXPECT_EQ(text("txtNkIO1OffDelay"), "34");
    // The temperature range goes through the same conversion: -4 and 176 °F are -20 and 80 °C.
    EXPECT_EQ(window->lblLRV->text(), "-4");
    EXPECT_EQ(window->lblURV->text(), "176");
    EXPECT_EQ(window->lblUnit1->text(), " °F");
    EXPECT_EQ(note(), "Values read from the connected transmitter");
    EXPECT_EQ(window->windowTitle(), "T314");  // pin 2 of the integrated I/O
    EXPECT_EQ(window->fraDOut[0]->title(), "T315");
    // The live pin holds what is shown, the limits in °F.
    EXPECT_EQ(livePin().Function, 15);
    EXPECT_FLOAT_EQ(livePin().HiLimit, 212.0f);
    EXPECT_EQ(livePin().OffDelay, 34);
    const IOChannelConfig& io = ctx->image().Values.IOChannelConfig;
    EXPECT_EQ(io.FlushFlags, 6);
    EXPECT_EQ(io.FlushTime, 30);
    EXPECT_EQ(io.FlushInterval, 60);
}

struct UploadCase {
    const char* what;
    // As the transmitter holds them; the next fields are the list positions they have to select.
    int function, switchMode, source, flushFlags;
    int index, shownSwitch, shownSource;
    bool manualOff, noFreeze;  // the options chosen for manual flushing
};

class UploadChoices : public DigitalOutput, public testing::WithParamInterface<UploadCase> {};

TEST_P(UploadChoices, MapCodesToListPositions) {
    const UploadCase& c = GetParam();
    setPin(c.function, c.switchMode, c.source, 1, 0, 0, 0, 0, 0);
    // Matters only for function 15: 1 and 4 select manual flushing at position 8, while 3 fits
    // neither kind and falls back to position 0.
    sim.state().memory.setByte(3, 533, std::uint8_t(c.flushFlags));
    open();
    EXPECT_EQ(window->cmbSelectDOut1->currentIndex(), c.index);
    EXPECT_EQ(window->cmbRelayContMode[0]->currentIndex(), c.shownSwitch);
    EXPECT_EQ(window->cmbSource1->currentIndex(), c.shownSource);
    // The flushing options are compared only where manual flushing is shown; the other rows give
    // them no meaning.
    if (c.index == 8) {
        EXPECT_EQ(window->OptManualFlushControl[1]->isChecked(), c.manualOff);
        EXPECT_EQ(window->OutputFreezeOpt[1]->isChecked(), c.noFreeze);
    }
    EXPECT_EQ(livePin().Function, c.function);
    // The live pin keeps the code as read even where the list has no entry for it. Source 7 shows
    // as the fifth entry, position 4, and function 9 as position 0, yet a file or download built
    // on the image still finds 7 and 9.
    EXPECT_EQ(livePin().Source, c.source);
}

INSTANTIATE_TEST_SUITE_P(DigitalOutput, UploadChoices,
                         testing::Values(UploadCase{"ManualOffNoFreeze", 15, 0, 1, 4, 8, 0, 1, true, true},
                                         UploadCase{"ManualOnFrozen", 15, 0, 1, 1, 8, 0, 1, false, false},
                                         UploadCase{"UnknownFlushingFlags", 15, 1, 1, 3, 0, 1, 1, false,
                                                    false},
                                         UploadCase{"UnknownCode", 9, 0, 1, 0, 0, 0, 1, false, false},
                                         UploadCase{"SwitchMode2", 1, 2, 1, 0, 1, 0, 1, false, false},
                                         UploadCase{"Source7", 1, 0, 7, 0, 1, 0, 4, false, false}),
                         [](const testing::TestParamInfo<UploadCase>& info) { return info.param.what; });

// A read that fails keeps the box and the member it would have set, and the note says so.
TEST_F(DigitalOutput, AFailedReadKeepsTheFieldAndTheNoteSaysSo) {
    open();
    ASSERT_EQ(text("txtNkIO1HiLimit"), "15.5");
    // Both values change in the transmitter, but only the limit's address is silent. The new
    // overfeed of 20 shows that the upload went on past the failure.
    sim.state().memory.setF32(3, kPin2 + 4, 99.0f);
    sim.state().memory.setI16(3, kPin2 + 20, 20);
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, kPin2 + 4));
    press("cmdUpload");
    EXPECT_EQ(text("txtNkIO1HiLimit"), "15.5");
    EXPECT_FLOAT_EQ(livePin().HiLimit, 15.5f);
    EXPECT_EQ(text("txtRelayOverfeedTime"), "20");  // the other steps still ran
    EXPECT_EQ(note(), "Error no. 1002");
}

// ---- Download -------------------------------------------------------------------------------

TEST_F(DigitalOutput, TimerFlushingWritesTheFlushingValuesFirstAndZeroes) {
    open();
    choose(window->cmbSelectDOut1, 7);
    testkit::Press(window->OutputFreezeOpt[0]);
    type("txtFlushTime", "45");
    type("txtFlushInterval", "120");
    sim.clearLog();
    press("cmdDownload");
    // Flushing time, interval and flags go out before the pin's function. Flag 2 is the timer with
    // the first freeze option; the second option adds 4, which is the 6 of the upload. The limits,
    // dead band, delays and overfeed are sent as 0 whatever the boxes held.
    EXPECT_EQ(writes(),
              QStringList({"w3:534=45", "w3:536=120", "w3:533=2", "w3:787=15", "w3:788=1", "w3:789=1",
                           "w3:790=0", "w3:794=0", "w3:798=0", "w3:804=0", "w3:802=0", "w3:806=0"}));
    // The boxes are set to the zeros that were sent, the twins included.
    for (const char* name :
         {"txtNkIO1HiLimit", "txtNkIO1LoLimit", "txtNkIO1DeadBand", "txtNkIO1DeadBand2", "txtNkIO1OffDelay",
          "txtNkIO1OffDelay2", "txtNkIO1OnDelay", "txtNkIO1OnDelay2", "txtRelayOverfeedTime"})
        EXPECT_EQ(text(name), "0") << name;
    EXPECT_EQ(note(), "Values downloaded to the connected transmitter...");
    EXPECT_EQ(sim.state().memory.byte(3, kPin2 + 1), 15);
}

TEST_F(DigitalOutput, FlushingWithTemperatureInFahrenheitWritesZeroLimitsAsCelsius) {
    sim.state().dynamic.svUnit = 33;
    setPin(1, 0, 2, 100.0f, 0.0f, 0, 0, 0, 0);
    open();
    choose(window->cmbSelectDOut1, 8);
    testkit::Press(window->OptManualFlushControl[0]);
    testkit::Press(window->OutputFreezeOpt[1]);
    sim.clearLog();
    press("cmdDownload");
    const QStringList w = writes();
    // Flags 5 are manual flushing on, 1, plus the second freeze option, 4.
    EXPECT_EQ(w.mid(0, 2), QStringList({"w3:533=5", "w3:787=15"}));
    // The limits are 0 °F on screen, so the transmitter gets (0 - 32) / 1.8 = -17.8 °C. A plain 0
    // here would read back as 32 °F.
    EXPECT_TRUE(w.contains("w3:790=-17.8"));
    EXPECT_TRUE(w.contains("w3:794=-17.8"));
    // Manual flushing has no time to set, so 3:534 is neither read nor written.
    EXPECT_FALSE(memoryLog().join(",").contains("3:534"));
}

TEST_F(DigitalOutput, LowLimitTakesDeadBandAndDelaysFromItsOwnBoxes) {
    open();
    choose(window->cmbSelectDOut1, 2);
    // The plain box goes first, because its text is copied to the twin; in the other order the 1
    // would replace the 2.
    type("txtNkIO1DeadBand", "1");
    type("txtNkIO1DeadBand2", "2");
    type("txtNkIO1OnDelay2", "22");
    type("txtNkIO1OffDelay2", "33");
    sim.clearLog();
    press("cmdDownload");
    EXPECT_TRUE(writes().contains("w3:798=2"));
    // The twins' values land at the pin's ordinary addresses. The pin has one set of delays, and
    // only the choice of boxes depends on the function.
    EXPECT_TRUE(writes().contains("w3:802=22"));
    EXPECT_TRUE(writes().contains("w3:804=33"));
}

struct LimitCase {
    const char* what;
    const char* typed;
    bool comma;        // the locale's decimal separator
    bool fahrenheit;   // temperature in °F as the source
    const char* sent;  // null: refused with the box
    const char* shown;
};

class LimitRule : public DigitalOutput, public testing::WithParamInterface<LimitCase> {};

// Follows one typed text to the transmitter. The table's comma rows show that a comma is read as
// the decimal separator in both locales, and that the point still works in the comma locale.
TEST_P(LimitRule, WritesTheHighLimit) {
    const LimitCase& c = GetParam();
    if (c.comma) ctx->services().locale = platform::Locale::comma();
    if (c.fahrenheit) {
        sim.state().dynamic.svUnit = 33;
        // The unit affects the limit only with source 2, so the pin is set to temperature before
        // the window loads. 212 then goes out as 100.
        setPin(1, 0, 2, 0, 0, 0, 0, 0, 0);
    }
    open();
    type("txtNkIO1HiLimit", c.typed);
    if (!c.sent) dialogs->expectMessage("HiLimit value error, please fix and try again!");
    sim.clearLog();
    press("cmdDownload");
    const QStringList w = writes();
    if (c.sent) {
        // The high limit is the fourth write, after function, switch and source.
        EXPECT_EQ(w.at(3), QString("w3:790=") + c.sent);
    } else {
        // A refused limit is not sent in any form, so the transmitter keeps its old value.
        EXPECT_FALSE(w.join(",").contains("3:790"));
        EXPECT_EQ(dialogs->messages().back().title, "Input error!");
        EXPECT_EQ(dialogs->messages().back().icon, platform::MsgIcon::Critical);
    }
    // The steps after the limit still run.
    EXPECT_EQ(w.mid(w.size() - 5).join(",").count("w3:"), 5);
    EXPECT_TRUE(w.last().startsWith("w3:806="));
    // A blank box is filled with the 0 that was sent; refused text stays for the user to correct.
    EXPECT_EQ(text("txtNkIO1HiLimit"), c.shown);
}

INSTANTIATE_TEST_SUITE_P(DigitalOutput, LimitRule,
                         testing::Values(LimitCase{"Blank", "  ", false, false, "0", "0"},
                                         LimitCase{"CommaInPointLocale", "12,5", false, false, "12.5",
                                                   "12,5"},
                                         LimitCase{"CommaInCommaLocale", "12,5", true, false, "12.5", "12,5"},
                                         LimitCase{"PointInCommaLocale", "12.5", true, false, "12.5", "12.5"},
                                         LimitCase{"LoneMinus", "-", false, false, nullptr, "-"},
                                         LimitCase{"Fahrenheit", "212", false, true, "100", "212"}),
                         [](const testing::TestParamInfo<LimitCase>& info) { return info.param.what; });

// The overfeed label offers up to 60000: the count goes out unsigned and comes back so.
TEST_F(DigitalOutput, OverfeedOf60000IsWrittenAndReadBack) {
    open();
    type("txtRelayOverfeedTime", "60000");
    press("cmdDownload");
    // As a signed 16-bit value the count reads as 60000 - 65536 = -5536, so the test turns it back
    // to unsigned before it compares.
    EXPECT_EQ(std::uint16_t(sim.state().memory.i16(3, kPin2 + 20)), 60000);
    // Emptied so that the 60000 seen afterwards can only come from the upload.
    type("txtRelayOverfeedTime", "");
    press("cmdUpload");
    EXPECT_EQ(text("txtRelayOverfeedTime"), "60000");
}

TEST_F(DigitalOutput, ACountOutOfRangeIsRefusedAndSkipped) {
    open();
    // One more than an unsigned 16-bit count can hold, 65535; sent as it is, it would wrap to 0.
    type("txtNkIO1OnDelay", "65536");
    dialogs->expectMessage("OnDelay value error, please fix and try again!");
    sim.clearLog();
    press("cmdDownload");
    EXPECT_FALSE(writes().join(",").contains("3:802"));
    EXPECT_TRUE(writes().last().startsWith("w3:806="));
}

TEST_F(DigitalOutput, WriteProtectionShowsOneNoteAndWritesNothingMore) {
    open();
    const QString before = note();
    sim.state().setWriteProtected(true);
    dialogs->expectMessage("Write protect is set");
    sim.clearLog();
    press("cmdDownload");
    // The one request is the refused write of the function. It ends the download, and the note
    // keeps its old text because the message box has already told the user.
    EXPECT_EQ(writes().size(), 1);
    EXPECT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages().back().title, "Note");
    EXPECT_EQ(note(), before);
}

TEST_F(DigitalOutput, AFailedWriteIsNotReportedAsDownloaded) {
    open();
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, kPin2 + 2));
    sim.clearLog();
    press("cmdDownload");
    EXPECT_EQ(note(), "Error no. 1002");
    // The switch at 788 got no answer, but the download runs to its last value. The error then
    // takes the place of the success text.
    EXPECT_TRUE(writes().last().startsWith("w3:806="));  // the steps after it still ran
}

// ---- Range of the source --------------------------------------------------------------------

struct RangeCase {
    const char* what;
    int source;
    // The date decides where a curve's range comes from: up to 20121114 from the first and last
    // point, from 20121115 on from the range values in the recipe record.
    std::int32_t firmware;
    int points;  // of the active recipe 2, a curve
    const char *lrv, *urv, *unit;
};

class SourceRange : public DigitalOutput, public testing::WithParamInterface<RangeCase> {};

TEST_P(SourceRange, ShowsTheRangeOfTheSource) {
    const RangeCase& c = GetParam();
    auto& m = sim.state().memory;
    constexpr int kOffset = 192;  // recipe 2
    // This byte names the active recipe. All the record values below therefore go to recipe 2, and
    // reading recipe 1 by mistake would show other numbers.
    m.setByte(12, 182, 2);
    m.setByte(3, 524, 28);
    m.setByte(3, kRecipe1 + kOffset + 10, 4);  // a point table
    m.setByte(3, kRecipe1 + kOffset + 11, std::uint8_t(c.points));
    m.setF32(3, kRecipe1 + kOffset + 16, 250.0f);  // URV
    m.setF32(3, kRecipe1 + kOffset + 20, 5.0f);    // LRV
    // Points are 8 bytes apart and get 10, 20, 30 and so on, so the last label tells which point
    // was read. Five points end at 50; a count of 17 taken as it stands would end at 170, not at
    // the expected 20.
    for (int i = 0; i < 17; ++i) m.setF32(3, kRecipe1 + kOffset + 36 + 8 * i, 10.0f * (i + 1));
    // Set in the program's own values before the window opens, without touching the simulator's
    // date.
    ctx->memoryValues().FirmwareDate = c.firmware;
    open();
    choose(window->cmbSource1, c.source);
    EXPECT_EQ(window->lblLRV->text(), c.lrv);
    EXPECT_EQ(window->lblURV->text(), c.urv);
    EXPECT_EQ(window->lblUnit1->text(), c.unit);
    EXPECT_EQ(window->lblRUnit1->text(), c.unit);
    if (c.source == 0) {
        // Recipe[] is indexed by the recipe's number, unlike Pin[], which counts from zero.
        const UserFunctionRecipe& row = ctx->image().UserFunctionRecipes.Recipe[2];
        EXPECT_EQ(row.TransferFunctionCode, 4);
        EXPECT_FLOAT_EQ(row.UpperRangeValue, 250.0f);
        EXPECT_EQ(ctx->memoryValues().MeasType, 28);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DigitalOutput, SourceRange,
    testing::Values(RangeCase{"CurveBeforeTheRecordRange", 0, 20121114, 5, "10", "50", "NTU"},
                    RangeCase{"RecordRangeOfAConsistencyTransmitter", 0, 20121115, 5, "5", "250", "NTU"},
                    RangeCase{"PointCount0TakesTwoPoints", 0, 20121114, 0, "10", "20", "NTU"},
                    RangeCase{"PointCount17TakesTwoPoints", 0, 20121114, 17, "10", "20", "NTU"},
                    RangeCase{"LoopCurrent", 1, 20161214, 5, "4", "20", " mA"},
                    RangeCase{"PercentOfRange", 3, 20161214, 5, "-10", "110", "% of range"}),
    [](const testing::TestParamInfo<RangeCase>& info) { return info.param.what; });

TEST_F(DigitalOutput, PointCount0ReadsTheLastPointAt988) {
    sim.state().memory.setByte(3, kRecipe1 + 10, 5);  // recipe 1 a spline
    sim.state().memory.setByte(3, kRecipe1 + 11, 0);
    open();
    sim.clearLog();
    choose(window->cmbSource1, 0);
    // With count 0 two points are taken: the second lies at 944 + 36 + 8 = 988.
    EXPECT_TRUE(memoryLog().contains("r3:988"));
}

TEST_F(DigitalOutput, TheFifthSourceShowsAQuestionMarkAndKeepsTheRange) {
    open();
    ASSERT_EQ(window->lblLRV->text(), "4");
    choose(window->cmbSource1, 4);
    EXPECT_EQ(window->lblUnit1->text(), "?");
    EXPECT_EQ(window->lblRUnit1->text(), "?");
    // A source without a range changes the unit only, so the 4 and 20 of the loop current stay in
    // the labels.
    EXPECT_EQ(window->lblLRV->text(), "4");
    EXPECT_EQ(window->lblURV->text(), "20");
}

// An active recipe without a row shows "?" and writes no row of the live recipes.
TEST_F(DigitalOutput, AnActiveRecipeOutside1To4ShowsAQuestionMark) {
    sim.state().memory.setByte(12, 182, 9);
    open();
    const UserFunctionRecipes before = ctx->image().UserFunctionRecipes;
    sim.clearLog();
    choose(window->cmbSource1, 0);
    EXPECT_EQ(window->lblLRV->text(), "?");
    EXPECT_EQ(window->lblUnit1->text(), "?");
    EXPECT_EQ(ctx->image().UserFunctionRecipes, before);
    // Reading the recipe number is all that happens. 9 would address a record past the fourth, so
    // no further request may follow.
    EXPECT_EQ(memoryLog(), QStringList({"r12:182"}));
}

// ---- Configuration file ---------------------------------------------------------------------

class FileDisplay : public DigitalOutput {
protected:
    // The point-separator configuration file with `replace` applied, chosen with the open button.
    void openFile(const QList<std::pair<QByteArray, QByteArray>>& replace) {
        const QString path = dataFolder() + "/condata/do.cfg";
        iotest::WriteConfigCopy(path, replace);
        dialogs->expectOpenFile(path);
        press("cmdOpenFile");
    }
};

TEST_F(FileDisplay, ShowsThePinOfTheFileWithItsTemperatureRange) {
    open();
    sim.clearLog();
    // 15 turns the pin into a flushing output, source 2 and unit 33 make its range a temperature
    // in °F, and 7 gives the on delay a value the transmitter does not hold.
    openFile({{"NkIO2Function=12", "NkIO2Function=15"},
              {"NkIO2Source=32", "NkIO2Source=2"},
              {"NkIO2OnDelay=10", "NkIO2OnDelay=7"},
              {"SVUnitsCode=32", "SVUnitsCode=33"}});
    EXPECT_EQ(window->cmbSelectDOut1->currentIndex(), 7);
    EXPECT_EQ(window->cmbSource1->currentIndex(), 2);
    EXPECT_EQ(window->cmbRelayContMode[0]->currentIndex(), 0);  // the file's 22 is no switch mode
    EXPECT_EQ(text("txtNkIO1HiLimit"), "201");
    EXPECT_EQ(text("txtNkIO1OnDelay"), "7");
    EXPECT_EQ(text("txtNkIO1OnDelay2"), "7");
    // The unit comes from the file: the simulator was not switched to °F in this test.
    EXPECT_EQ(window->lblLRV->text(), "-4");
    EXPECT_EQ(window->lblURV->text(), "176");
    EXPECT_EQ(window->lblUnit1->text(), " °F");
    // The file display names the pin in English, whatever the language.
    EXPECT_EQ(window->windowTitle(), " Settings for Digital Output 2 (connector 2, Pin 2)");
    EXPECT_TRUE(note().startsWith("Values read from saved file:  ' "));
    EXPECT_TRUE(note().endsWith("do.cfg ' ."));
    EXPECT_EQ(BackColor(*window->LblNote), FieldColour::ColorBusy);
    EXPECT_EQ(ctx->state().ConfigFromFile, 1);
    // Read requests are allowed here, but none of the file's values may reach the transmitter.
    EXPECT_FALSE(memoryLog().join(",").contains("w"));  // nothing written
}

TEST_F(FileDisplay, ACancelledDialogChangesNothingButTheFileFlag) {
    open();
    const QString before = note();
    // An empty answer stands for the user cancelling the dialog.
    dialogs->expectOpenFile(std::nullopt);
    press("cmdOpenFile");
    // The flag is set although no file was read, so it cannot serve as proof that the window shows
    // one.
    EXPECT_EQ(ctx->state().ConfigFromFile, 1);
    EXPECT_EQ(note(), before);
}

}  // namespace
