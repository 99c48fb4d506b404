// The remote display unit's pin window against the simulated transmitter: its load, its terminal
// labels and its file mode, driven as a user does.

#include <gtest/gtest.h>
#include <QPushButton>
#include <QStringList>

#include "io/IOWindowTest.h"
#include "io/UiPinEditor.h"
#include "io/frmRemoteIO.h"
#include "program/ConfigImage.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"
#include "ui/UiClickLabel.h"
#include "ui/UiFieldColours.h"
#include "ui/frmWait.h"

namespace {

// Start of each pin's settings block in memory area 3. The blocks lie 28 bytes apart, and a
// field's address is the base plus its offset.
constexpr int kPinBase[] = {758, 786, 814};

using iotest::EditorLoad;
using iotest::StandInEditor;

using iotest::WithSimulator;

// The simulator base comes first, so it is built before the program context and destroyed after
// it.
class RemoteIO : protected WithSimulator, public testkit::KalventoTest {
protected:
    RemoteIO() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->state().IOVariant = 2;
        // Each pin gets its own values, so a block read into the wrong pin is noticed: pin 3 has
        // switch 3, low limit -7.5 and off delay 90, and only pin 2 has its input switch set.
        for (int pin = 0; pin < 3; ++pin) {
            const int b = kPinBase[pin];
            sim.state().memory.setByte(3, b + 2, std::uint8_t(pin + 1));            // switch
            sim.state().memory.setF32(3, b + 8, -2.5f * float(pin + 1));            // low limit
            sim.state().memory.setI16(3, b + 18, std::int16_t(30 * (pin + 1)));     // off delay
            sim.state().memory.setByte(3, b + 23, std::uint8_t(pin == 1 ? 1 : 0));  // input switch
        }
    }
    ~RemoteIO() override { ctx->windows().unloadAll(); }

    // Replaces the four editor windows with recorders, so a click shows which one was opened and
    // with what selection. It has to be called before the click.
    void standInEditors() {
        for (const char* name : {"frmDigInput", "frmDigOutput", "frmIout2", "frmUserfunc"})
            ctx->windows().registerForm(name,
                                        [this, name] { return new StandInEditor(*ctx, name, editors); });
    }
    frmRemoteIO* open() {
        w = ctx->windows().show<frmRemoteIO>();
        return w;
    }
    // The index is the label's place in the array, one less than the terminal number: index 12 is
    // terminal 13.
    void click(int index) { emit w->Lbl1[std::size_t(index)]->clicked(); }
    // Pins are counted from 1, as in the program's SelectedPin, while the array starts at 0.
    IOPinSettings& livePin(int n) { return ctx->image().Values.IOChannelConfig.Pin[std::size_t(n - 1)]; }
    // The accepted memory reads with their element size and count, e.g. "3:758 1x4".
    QStringList reads() const {
        QStringList out;
        for (const auto& r : sim.requests()) {
            // Command 151 is the memory read; its data bytes 6 and 7 hold the element size and
            // count.
            if (r.command() != 151) continue;
            const auto& d = r.frame.data;
            out << QString("%1:%2 %3x%4").arg(r.area()).arg(r.address()).arg(d.at(6)).arg(d.at(7));
        }
        return out;
    }
    QString note() const { return w->LblNote->text(); }
    std::uint32_t noteColour() const { return BackColor(*w->LblNote); }

    frmRemoteIO* w = nullptr;
    std::vector<EditorLoad> editors;
};

TEST_F(RemoteIO, LoadReadsTheFourPiecesOfEachPinAndWritesNothing) {
    open();
    QStringList expected;
    for (int b : kPinBase)
        expected << QString("3:%1 1x4").arg(b) << QString("3:%1 4x3").arg(b + 4)
                 << QString("3:%1 2x3").arg(b + 16) << QString("3:%1 1x2").arg(b + 22);
    EXPECT_EQ(reads(), expected);
    EXPECT_TRUE(iotest::Writes(sim).isEmpty());
    // One value from each of the four pieces, at offsets 2, 8, 18 and 23, shows that every kind of
    // read is stored in the right field.
    EXPECT_EQ(livePin(3).Switch, 3);
    EXPECT_FLOAT_EQ(livePin(2).LoLimit, -5.0f);
    EXPECT_EQ(livePin(3).OffDelay, 90);
    EXPECT_EQ(livePin(2).InSwitch, 1);
    EXPECT_EQ(note(), "Select pin/function for configuration: click yellow label");
    EXPECT_EQ(noteColour(), 0x00FFFFC0u);
    const frmWait* busy = ctx->windows().find<frmWait>();
    // The wait window may never have been loaded; if it was, it must be hidden again with its
    // gauge back at 0.
    EXPECT_TRUE(busy == nullptr || (busy->isHidden() && busy->gauge() == 0));
    // An active label is yellow, a passive one is not.
    EXPECT_EQ(BackColor(*w->Lbl1[12]), 0x0000FFFFu);
    EXPECT_NE(BackColor(*w->Lbl1[3]), 0x0000FFFFu);
}

// Every label of the strip: the active ones clear the note, select their pin and open their
// editor; the others change nothing.
TEST_F(RemoteIO, EachTerminalLabelOpensItsEditor) {
    standInEditors();
    struct Case {
        int index;
        const char* editor;  // none: a passive label
        int pin;             // 0: SelectedPin stays
    };
    // Each output has three labels, for example 9, 10 and 18 for pin 1, while each input has one.
    // The loop and recipe labels open an editor without choosing a pin.
    const Case cases[] = {{0, "frmDigInput", 1},   {1, "frmDigInput", 2},   {2, "frmDigInput", 3},
                          {3, nullptr, 0},         {4, nullptr, 0},         {6, "frmUserfunc", 0},
                          {8, nullptr, 0},         {9, "frmDigOutput", 1},  {10, "frmDigOutput", 1},
                          {18, "frmDigOutput", 1}, {11, "frmDigOutput", 2}, {12, "frmDigOutput", 2},
                          {19, "frmDigOutput", 2}, {13, "frmDigOutput", 3}, {14, "frmDigOutput", 3},
                          {20, "frmDigOutput", 3}, {15, nullptr, 0},        {16, nullptr, 0},
                          {17, "frmIout2", 0},     {26, nullptr, 0},        {37, nullptr, 0}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Each case starts from a freshly opened window, so neither a note nor an editor left by
        // the previous click can affect it.
        ctx->windows().unloadAll();
        editors.clear();
        open();
        // No label selects pin 7, so finding 7 afterwards proves that the click left the selection
        // alone.
        ctx->state().SelectedPin = 7;
        ctx->state().SelectedLoop = 1;
        click(c.index);
        const frmWait* busy = ctx->windows().find<frmWait>();
        EXPECT_TRUE(busy == nullptr || busy->isHidden());
        if (!c.editor) {
            EXPECT_TRUE(editors.empty());
            EXPECT_EQ(note(), "Select pin/function for configuration: click yellow label");
            EXPECT_EQ(ctx->state().SelectedPin, 7);
            continue;
        }
        ASSERT_EQ(editors.size(), 1u);
        EXPECT_EQ(editors[0].name, c.editor);
        // An entry with pin 0 expects the 7 set above to survive.
        EXPECT_EQ(editors[0].selectedPin, c.pin ? c.pin : 7);
        EXPECT_EQ(ctx->state().SelectedLoop, 1);
        EXPECT_EQ(note(), "");
        EXPECT_EQ(noteColour(), 0x00E0E0E0u);
    }
}

// A file opened here is the editors' while the note is yellow; a terminal click ends that first.
TEST_F(RemoteIO, AnOpenedFileIsShownUntilATerminalClickEndsIt) {
    standInEditors();
    const QString path = dataFolder() + "/condata/remote.cfg";
    iotest::WriteConfigCopy(path, {});
    open();
    dialogs->expectOpenFile(path);
    testkit::Press(w->cmdOpenFile);
    EXPECT_EQ(note(), "Values read from saved file:  ' " + path +
                          " ' . To select function for each I/O pin, click yellow I/O label in the picture");
    EXPECT_EQ(noteColour(), 0x0000FFFFu);
    // The editors take their values from the file as long as this holds.
    EXPECT_TRUE(PinEditorsFromFile(*ctx));
    EXPECT_EQ(ctx->state().ConfigFromFile, 1);

    // A cancelled dialog leaves the file mode as it was.
    dialogs->expectOpenFile(std::nullopt);
    testkit::Press(w->cmdOpenFile);
    EXPECT_TRUE(PinEditorsFromFile(*ctx));

    click(0);
    ASSERT_EQ(editors.size(), 1u);
    // The editor records the mode as it loads, so the file mode must end before the editor opens,
    // not after.
    EXPECT_FALSE(editors[0].fromFile);
    EXPECT_FALSE(PinEditorsFromFile(*ctx));
}

// The real output editor opened from terminal 13 reads pin 2's block from the transmitter.
TEST_F(RemoteIO, TerminalThirteenOpensTheOutputEditorOnPinTwo) {
    open();
    // Opening the window reads all three blocks; those reads must not be mistaken for the
    // editor's.
    sim.clearLog();
    click(12);
    EXPECT_EQ(ctx->state().SelectedPin, 2);
    ASSERT_TRUE(ctx->windows().isLoaded("frmDigOutput"));
    const QStringList r = reads();
    ASSERT_FALSE(r.isEmpty());
    // The editor may begin with the bytes at 786 or with the floats at 790; a read of either
    // proves that it is on pin 2's block.
    EXPECT_TRUE(r.filter("3:786").size() + r.filter("3:790").size() > 0) << r.join(",").toStdString();
    EXPECT_TRUE(r.filter("3:758").isEmpty());
}

}  // namespace
