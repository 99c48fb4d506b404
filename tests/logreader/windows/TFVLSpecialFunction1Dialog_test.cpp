// The output simulation dialog against the simulated transmitter: reading, writing and
// verifying the function parameters, the FTV3 gate, and the simulation over the stored records.

#include "logreader/windows/TFVLSpecialFunction1Dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "logreader/FrameBuilder.h"
#include "logreader/log/DecodeRecord.h"
#include "logreader/windows/ConfigPageFixture.h"
#include "logreader/windows/TFVLScopeDialog.h"

namespace {

using namespace testframes;
using configtest::ConfigPage;

class OutputSimulation : public ConfigPage {
protected:
    explicit OutputSimulation(std::int32_t firmwareDate = 20161214)
        : ConfigPage(sim::Profile::logging(126, 2, firmwareDate)) {}

    // The File.. menu's "NQ Output simulation".
    TFVLSpecialFunction1Dialog& Open() {
        dialogs->expectMenu(logcmd::kSpecialFunction);
        click(12316);
        dialogs->verifyDone();
        auto* d = page().findChild<TFVLSpecialFunction1Dialog*>(QStringLiteral("15000"));
        if (!d) throw std::runtime_error("no output simulation dialog");
        return *d;
    }
    // A click, then, for a transfer it started, the link thread's passes and the dialog's ticks
    // until the dialog has shown the result.
    using ConfigPage::click;
    void click(int id) {
        ConfigPage::click(id);
        auto* d = page().findChild<TFVLSpecialFunction1Dialog*>(QStringLiteral("15000"));
        for (int i = 0; d && i < 200 && d->PendingWord() != word::kNone; ++i) {
            page().Thread().RunPass();
            d->UpdateButtons();
        }
    }
    QLineEdit& Box(TFVLSpecialFunction1Dialog& d, int f, int p) { return control<QLineEdit>(d, 15010 + 5 * f + p); }
    void Type(TFVLSpecialFunction1Dialog& d, int f, std::initializer_list<const char*> texts) {
        int p = 0;
        for (const char* t : texts) Box(d, f, p++).setText(QString::fromLatin1(t));
    }
    float Single(int address) { return memory().f32(3, address); }
    // The value of `item` in record `index`, as a float (none when the record lacks it).
    std::optional<float> Value(long index, int item) {
        LogDecodeState state;
        state.FirmwareDate = 20991231;
        DecodedRecord v;
        DecodeRecord(state, page().Rows.Store().Record(index), v);
        if (!v.Present[static_cast<std::size_t>(item)]) return std::nullopt;
        return std::bit_cast<float>(v.Value[static_cast<std::size_t>(item)]);
    }
};

TEST_F(OutputSimulation, WriteVerifiesWhatTheTransmitterKept) {
    Connect();
    TFVLSpecialFunction1Dialog& d = Open();
    EXPECT_EQ(d.windowTitle(), "NQ Output simulation");
    EXPECT_EQ(Box(d, 2, 0).text(), "0") << "FTV3 on this firmware";
    Type(d, 1, {"1,5", "2.5 mA", " 3", "-4e1", "5"});
    dialogs->expectMessage("Parameters will be written to the device\nAre you sure?", platform::MsgResult::Yes);
    dialogs->expectMessage("Parameters written successfully");
    click(15043);
    dialogs->verifyDone();
    EXPECT_EQ(Single(916), 1.5f);
    EXPECT_EQ(Single(920), 2.5f);
    EXPECT_EQ(Single(924), 3.0f);
    EXPECT_EQ(Single(3414), -40.0f);
    EXPECT_EQ(Single(3300), 5.0f);
    EXPECT_EQ(Link().CommandWord, word::kNone);

    // A value the transmitter refuses.
    sim.state().logger.refusedSingles.insert(920);
    Type(d, 1, {"7", "8", "9", "10", "11"});
    dialogs->expectMessage("Are you sure?", platform::MsgResult::Yes);
    dialogs->expectMessage("Error found");
    click(15043);
    dialogs->verifyDone();
    EXPECT_EQ(dialogs->messages().back().icon, platform::MsgIcon::Critical);
    EXPECT_EQ(Single(916), 7.0f);
    EXPECT_EQ(Single(920), 2.5f);
}

TEST_F(OutputSimulation, NothingIsSentForABadBoxOrANo) {
    Connect();
    TFVLSpecialFunction1Dialog& d = Open();
    Type(d, 0, {"abc"});
    dialogs->expectMessage("Invalid parameter\nFuAM1 abc");
    click(15042);
    dialogs->verifyDone();
    Type(d, 0, {"1", "2", "3", "4", "x5"});
    dialogs->expectMessage("Invalid parameter\nFuN1 x5");
    click(15042);
    Type(d, 0, {"1", "2", "3", "4", "5"});
    dialogs->expectMessage("Are you sure?", platform::MsgResult::No);
    click(15042);
    dialogs->verifyDone();
    EXPECT_EQ(Single(3276), 0.0f);
    EXPECT_EQ(Single(3296), 0.0f);
}

TEST_F(OutputSimulation, ReadShowsAllThreeFunctions) {
    for (int f = 0; f < 3; ++f)
        for (int p = 0; p < 5; ++p)
            memory().setF32(3, int(SpecialFunctionAddresses[f][p]), float(10 * f + p) + 0.25f);
    Connect();
    TFVLSpecialFunction1Dialog& d = Open();
    click(15030);
    EXPECT_EQ(Box(d, 0, 0).text(), "0.250000");
    EXPECT_EQ(Box(d, 1, 4).text(), "14.250000");
    EXPECT_EQ(Box(d, 2, 3).text(), "23.250000");
    // The three functions' boxes of one parameter stand on one line.
    for (int f = 1; f < 3; ++f)
        for (int p = 0; p < 5; ++p) EXPECT_EQ(Box(d, f, p).y(), Box(d, 0, p).y()) << f << " " << p;
}

// A parameter the transmitter does not send keeps what its box showed, marked as not read, and
// the user is told which; the next read that brings it takes the mark away.
TEST_F(OutputSimulation, AFailedReadKeepsTheBoxMarkedAndSaysSo) {
    for (int p = 0; p < 5; ++p) memory().setF32(3, int(SpecialFunctionAddresses[1][p]), float(p) + 0.5f);
    Connect();
    TFVLSpecialFunction1Dialog& d = Open();
    Type(d, 1, {"7"});
    const int silent = sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 916));
    dialogs->expectMessage("Parameters not read from the device:\nFuAM2");
    click(15030);
    dialogs->verifyDone();
    EXPECT_EQ(dialogs->messages().back().title, "Error");
    EXPECT_EQ(Box(d, 1, 0).text(), "7") << "not the value it had before, shown as read";
    EXPECT_TRUE(d.MarkedNotRead(Box(d, 1, 0)));
    EXPECT_EQ(Box(d, 1, 1).text(), "1.500000");
    EXPECT_FALSE(d.MarkedNotRead(Box(d, 1, 1)));

    sim.removeFault(silent);
    click(15030);
    EXPECT_EQ(Box(d, 1, 0).text(), "0.500000");
    EXPECT_FALSE(d.MarkedNotRead(Box(d, 1, 0)));
}

// The window is never held while the link thread reads: the click returns at once, the window
// takes input meanwhile, and its timer shows the values when the word is done.
TEST_F(OutputSimulation, ReadLeavesTheWindowLiveAndItsTimerShowsTheValues) {
    memory().setF32(3, int(SpecialFunctionAddresses[0][0]), 4.25f);
    Connect();
    TFVLSpecialFunction1Dialog& d = Open();
    ConfigPage::click(15030);
    EXPECT_EQ(d.PendingWord(), word::kReadFunctions);
    EXPECT_EQ(Link().CommandWord, word::kReadFunctions) << "handed to the link thread, not yet done";
    EXPECT_EQ(main().cursor().shape(), main().WaitCursor.shape());
    EXPECT_FALSE(d.ReadButton->isEnabled());
    Type(d, 1, {"typed meanwhile"});
    d.UpdateButtons();
    EXPECT_EQ(d.PendingWord(), word::kReadFunctions) << "nothing shown before the word is done";
    EXPECT_EQ(Box(d, 0, 0).text(), "0");
    for (int i = 0; i < 200 && Link().CommandWord != word::kNone; ++i) page().Thread().RunPass();
    d.UpdateButtons();
    EXPECT_EQ(d.PendingWord(), word::kNone);
    EXPECT_EQ(Box(d, 0, 0).text(), "4.250000");
    EXPECT_NE(main().cursor().shape(), main().WaitCursor.shape());
    EXPECT_TRUE(d.ReadButton->isEnabled());
}

TEST_F(OutputSimulation, ButtonsWaitForAFreeLink) {
    Connect();
    TFVLSpecialFunction1Dialog& d = Open();
    d.UpdateButtons();
    EXPECT_TRUE(d.ReadButton->isEnabled());
    EXPECT_TRUE(d.WriteButton[2]->isEnabled());
    Link().Reading = true;  // a log read: its stop must not take the word's place
    d.UpdateButtons();
    EXPECT_FALSE(d.ReadButton->isEnabled());
    EXPECT_FALSE(d.WriteButton[0]->isEnabled());
    EXPECT_TRUE(d.SimulateButton->isEnabled());
    Link().Reading = false;
    Link().CommandWord = word::kReadConfig;
    d.UpdateButtons();
    EXPECT_FALSE(d.WriteButton[1]->isEnabled());
}

// FTV3 comes with type-126 firmware after 20161122.
class OutputSimulationBeforeFtv3 : public OutputSimulation {
protected:
    OutputSimulationBeforeFtv3() : OutputSimulation(20161122) {}
};

TEST_F(OutputSimulationBeforeFtv3, Ftv3IsEmptySkippedAndGreyed) {
    Connect();
    TFVLSpecialFunction1Dialog& d = Open();
    d.show();
    EXPECT_EQ(Box(d, 2, 0).text(), "");
    EXPECT_EQ(Box(d, 1, 0).text(), "0");
    EXPECT_FALSE(d.WriteButton[2]->isEnabled());
    // A firmware without FTV3 need not answer for it: its boxes stay empty and nothing is said.
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 3896));
    click(15030);
    EXPECT_EQ(Box(d, 2, 0).text(), "");
    EXPECT_EQ(Box(d, 0, 0).text(), "0.000000");
    // Enter walks down each column (FuN first) and on to the next; FTV3 is stepped over.
    Box(d, 1, 3).setFocus();
    d.NextParameterBox();
    EXPECT_EQ(d.focusWidget(), &Box(d, 0, 4)) << "from FTV2's FuD past FTV3 to FTV's FuN";
    d.NextParameterBox();
    EXPECT_EQ(d.focusWidget(), &Box(d, 0, 0));
    dialogs->expectMenu(std::nullopt);
    click(15032);
    dialogs->verifyDone();
    const platform::PopupMenu menu = dialogs->menus().back();
    ASSERT_EQ(menu.entries.size(), 11u);
    EXPECT_EQ(menu.entries[0].text, "Recalculate FTV to CALC1");
    EXPECT_EQ(menu.entries[6].text, "Recalculate FTV2 to CALC3");
    EXPECT_TRUE(menu.entries[6].enabled);
    EXPECT_FALSE(menu.entries[8].enabled);
    EXPECT_EQ(menu.entries[8].command, 15039);
}

TEST_F(OutputSimulation, EnterWalksIntoFtv3WhenTheFirmwareHasIt) {
    Connect();
    TFVLSpecialFunction1Dialog& d = Open();
    d.show();
    Box(d, 1, 3).setFocus();
    d.NextParameterBox();
    EXPECT_EQ(d.focusWidget(), &Box(d, 2, 4));
    Box(d, 2, 3).setFocus();
    d.NextParameterBox();
    EXPECT_EQ(d.focusWidget(), &Box(d, 0, 4)) << "after FTV3 back to FTV";
}

TEST_F(OutputSimulation, SimulateRecalculatesTheDataRecords) {
    Connect();
    page().Rows.Decode.FirmwareDate = 20991231;
    std::vector<LogFrame> frames = {
        Data(100, {{11, 1.0f}, {116, 2.0f}, {117, 3.0f}}),
        Data(101, {{116, 4.0f}}),                                           // FuB missing, B = 0
        Data(102, {{11, 1.0f}, {117, 3.0f}}),                               // FuA missing
        Event(103, 3, 6, 3, "an event"),
    };
    LogFrame full = Data(104, {{116, 1.0f}});
    full[8] = 24;  // 24 items: 116 and 23 unknown numbers without values
    for (int i = 0; i < 23; ++i) full[10 + i] = static_cast<std::uint8_t>(200 + i);
    for (int i = 0; i < 4; ++i) full[33 + i] = static_cast<std::uint8_t>(std::bit_cast<std::uint32_t>(1.0f) >> 8 * i);
    full[2] = 38;
    SetFrameChecksum(full);
    frames.push_back(full);
    LogFrame longest = Data(105, {{116, 1.0f}});
    longest[2] = 252;  // room for the item number, not for its value
    SetFrameChecksum(longest);
    frames.push_back(longest);
    for (LogFrame f : frames) page().Rows.AppendRow(f, true, false);
    const LogFrame untouched = page().Rows.Store().Record(4);

    TFVLSpecialFunction1Dialog& d = Open();
    Type(d, 0, {"10", "0", "0", "0", "0,5"});  // FTV: FuA 10, FuN 0.5
    dialogs->expectMenu(15033);
    click(15032);
    dialogs->verifyDone();
    EXPECT_EQ(Value(0, 164), 20.5f);
    EXPECT_EQ(Value(1, 164), 40.5f) << "a zero coefficient makes its variable optional";
    EXPECT_EQ(Value(2, 164), std::nullopt);
    EXPECT_EQ(page().Rows.Store().Record(4), untouched) << "24 items: no room";
    EXPECT_EQ(page().Rows.Store().Record(5), longest) << "past 255 bytes: no room";
    for (long i = 0; i < 4; ++i) {
        const LogFrame& f = page().Rows.Store().Record(i);
        EXPECT_TRUE(IsValidFrame(f, 0, FrameLength(f))) << i;
    }
    const LogFrame once = page().Rows.Store().Record(0);
    EXPECT_EQ(page().Rows.Decode.ItemShownOnDiagram[164], true);
    EXPECT_GE(main().ScopeDialog->ItemToRow(164), 0) << "CALC1 gets a diagram row";

    // Again, and with a coefficient for FuB: the item is not added twice.
    dialogs->expectMenu(15033);
    click(15032);
    EXPECT_EQ(page().Rows.Store().Record(0), once);
    Type(d, 0, {"10", "1", "0", "0", "0,5"});
    dialogs->expectMenu(15033);
    click(15032);
    dialogs->verifyDone();
    EXPECT_EQ(Value(0, 164), 23.5f);
    EXPECT_EQ(FrameLength(page().Rows.Store().Record(0)), FrameLength(once));
    EXPECT_EQ(Value(1, 164), 40.5f) << "FuB now needed: the record keeps its old value";
}

TEST_F(OutputSimulation, SimulateDuringAParseCancelsIt) {
    Connect();
    TFVLSpecialFunction1Dialog& d = Open();
    page().ParseFileSize = 1000;
    click(*d.SimulateButton);
    EXPECT_TRUE(page().CancelRequested);
    EXPECT_TRUE(dialogs->menus().size() == 1u) << "no menu besides the File.. menu";
    page().ParseFileSize = 0;
}

}  // namespace
