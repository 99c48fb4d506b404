// The log page as a user works it, against the simulated transmitter in process: the link
// thread's passes and the page's timer ticks run in turn on the virtual clock. Connect, choose
// the kinds and the range, read, cancel, go online, erase, the menus, the port list and the
// messages of the link.

#include "logreader/windows/TFVLLogDialog.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <functional>

#include "logreader/FrameBuilder.h"
#include "logreader/device/LinkThread.h"
#include "logreader/log/LogListModel.h"
#include "logreader/log/TimeHelpers.h"
#include "logreader/program/FerveloContext.h"
#include "logreader/windows/TFVLApp.h"
#include "logreader/windows/TFVLScopeDialog.h"
#include "logreader/windows/TFVLScopeWindow.h"
#include "sim/InProcessSerial.h"
#include "sim/LogMemory.h"
#include "sim/Simulator.h"
#include "support/TappedPort.h"
#include "support/UserInput.h"
#include "support/fervelo/FerveloTest.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// The registry counts ports from 1, as in COM4, while PortIndex in the settings and the link
// counts from 0: COM7 has index 6.
constexpr int kPort = 4;
// With 10000 the last hour begins near 6400, so frames from 7000 on are inside it and one at 100
// is not.
constexpr std::uint32_t kBootRuntime = 10000;  // the transmitter's runtime when the test starts

// Message boxes that let the test act while one is open, as further timer ticks do.
class OpenBoxDialogs : public testkit::ScriptedDialogs {
public:
    // Runs once, at the next box. It is emptied before it is called, so a box raised from inside
    // it would not start it again.
    std::function<void()> whileOpen;
    // The action runs before the scripted answer is given, so to the page the box is still open
    // while the action works.
    platform::MsgResult message(const platform::MessageBox& box) override {
        if (auto act = std::exchange(whileOpen, nullptr)) act();
        return ScriptedDialogs::message(box);
    }
};

// Outlive the context, whose ports refer to them.
struct WithSimulators {
    sim::Simulator sim{sim::Profile::logging(126, 2, 20161214)};
    // A device of another maker, for ports where something answers but is not the expected
    // transmitter.
    sim::Simulator stranger{sim::Profile::otherMaker(17)};
};

// The order of the bases matters: the simulators come first, so they are built before the context
// and destroyed after it. Swapped, ports still held by the context would refer to simulators that
// are gone.
class LogPage : protected WithSimulators, public testkit::FerveloTest {
protected:
    // The text is appended to the Settings section of the ini file, so a derived fixture can
    // switch features on without writing the file itself.
    explicit LogPage(const char* settings = "") {
        auto boxes = std::make_unique<OpenBoxDialogs>();
        // Both plain pointers are taken before ownership moves to the services, and they stay
        // usable as long as the services keep this object.
        openBox = boxes.get();
        dialogs = boxes.get();
        ctx->services().dialogs = std::move(boxes);
        // Points the search for system ports at a folder of the test, so that ports of the machine
        // running it do not enter the list.
        ctx->services().sysfsRoot = root_.path() + "/no-sys";
        ctx->services().serialPorts.registerPort(
            kPort, [this] { return std::make_unique<sim::InProcessSerial>(sim, *clock); });
        // A port needs both halves: the file in the ports folder makes the page list it, and the
        // registered factory decides what opens behind it.
        writeFile(kalventoDataFolder() + "/ports/COM4", {});
        writeFile(dataFolder() + "/Fervelo.ini",
                  QByteArray("[Settings]\nPort=COM4\nConnection=USB\n") + settings);
        log().bootRuntime = kBootRuntime;
        app = std::make_unique<TFVLApp>(*ctx);
        app->InitMainWindow();
        // Stands in for a probe by the link thread: it aims the link at the port over USB, carries
        // the probe word through and returns the type found. The link is then set back to the
        // settings; otherwise the next Connect would go to the port probed last.
        page().ProbePort = [this](int index) {
            Link().UseUsb = true;
            Link().PortIndex = index;
            Carry(word::kProbe);
            Link().UseUsb = ctx->settings.UseUsb;
            Link().PortIndex = ctx->settings.PortIndex;
            return static_cast<int>(Link().DeviceType);
        };
    }

    TFVLMainDialog& main() { return app->MainWindow()->Client(); }
    TFVLLogDialog& page() { return *main().LogDialog; }
    LinkState& Link() { return page().Link; }
    sim::LogMemory& log() { return sim.state().logger.log; }
    // Searches the whole main window by object name. A base class as T matches any control derived
    // from it, and a missing control or a wrong type throws rather than returning null.
    template <class T>
    T& control(const char* name) {
        T* found = main().findChild<T*>(name);
        if (!found) throw std::runtime_error(std::string("no control ") + name);
        return *found;
    }
    // Asks for the common button class, so that one helper serves push buttons, radio buttons and
    // check boxes.
    void click(const char* name) { testkit::MouseClick(&control<QAbstractButton>(name), Qt::LeftButton); }
    // Qt also reports a control as disabled when one of its parents is disabled.
    bool enabled(const char* name) { return control<QWidget>(name).isEnabled(); }
    QString text(const char* name) { return control<QAbstractButton>(name).text(); }

    // Runs the link thread's passes in the test's own thread until the word is cleared. It gives
    // up after 200 passes without an error, so callers check the result themselves.
    void Carry(std::int32_t w) {
        Link().CommandWord = w;
        for (int i = 0; i < 200 && Link().CommandWord != word::kNone; ++i) page().Thread().RunPass();
    }
    // 200 ms of the link thread's passes, then one timer tick.
    void Tick() {
        // The passes move the virtual clock on, and the loop ends only because they do. The page's
        // timer runs last, so it sees everything the link did in those 200 ms.
        const std::int64_t until = clock->nowMs() + TFVLLogDialog::kTimerMs;
        while (clock->nowMs() < until) page().Thread().RunPass();
        page().LogPageTimer();
    }
    // Ticks until `done` holds (at most `ticks`); true when it did.
    bool TickUntil(const std::function<bool()>& done, int ticks = 300) {
        // Tests the condition before each tick, so one that already holds costs no time. The
        // default of 300 ticks is 60 seconds on the virtual clock, and the condition is tried once
        // more after the last tick.
        for (int i = 0; i < ticks; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }
    // The user picks COM4 from the list the page made, and connects.
    void ConnectToTransmitter() {
        Tick();  // the first tick lists the ports
        QComboBox& combo = control<QComboBox>("12319");
        ASSERT_EQ(combo.count(), 1);
        EXPECT_EQ(combo.itemText(0), "COM4    USB   Tervik NK/NQT");
        combo.setCurrentIndex(0);
        // Setting the index alone does not emit this signal, and the page takes the port from it.
        emit combo.activated(0);
        click("12323");
        // Connected alone is not enough: the connect word is still being worked on until it
        // returns to 0, and a new command needs that place free.
        ASSERT_TRUE(TickUntil([&] { return Link().Connected && Link().CommandWord == 0; }));
        // One more tick lets the page enable Read from the new state of the link.
        Tick();
        ASSERT_TRUE(enabled("12318"));
        // This leaves the log memory alone: tests fill that before connecting and still read their
        // frames afterwards.
        sim.clearLog();
    }
    // The list's rows as "runtime | kind | text".
    std::vector<std::string> Rows() {
        // Goes through the list model, so it checks what the user sees, not the store behind it.
        // Column 1 is left out of the text.
        const LogListModel& m = page().ListModel();
        std::vector<std::string> out;
        for (int r = 0; r < m.rowCount(); ++r)
            out.push_back((m.data(m.index(r, 0)).toString() + " | " + m.data(m.index(r, 2)).toString() +
                           " | " + m.data(m.index(r, 3)).toString())
                              .toStdString());
        return out;
    }
    // Link() is not const, hence the cast; the word is only read.
    std::int32_t Word() const { return const_cast<LogPage*>(this)->Link().CommandWord; }
    // The transmitter's port from now on, through a tap that can make it fail.
    std::shared_ptr<testkit::PortTap> TapThePort() {
        // Registering the port again replaces its factory, so this must come before the
        // connection: a port that is already open would not pass through the tap. The tap is
        // shared between test and ports, which lets the test set errors on a port that is open.
        auto tap = std::make_shared<testkit::PortTap>();
        ctx->services().serialPorts.registerPort(kPort, [this, tap] {
            return std::make_unique<testkit::TappedPort>(std::make_unique<sim::InProcessSerial>(sim, *clock),
                                                         tap);
        });
        return tap;
    }

    // Not owned: the services hold the object.
    OpenBoxDialogs* openBox = nullptr;
    std::unique_ptr<TFVLApp> app;
};

// With one second between them the events take the runtimes 7000 to 7399, inside the last hour and
// before the first data at 9000.
constexpr std::uint32_t kFillerEvents = 400;

// The log of the main road: data ten seconds apart, events between, on the same runtime and
// after the last data.
void FillMainRoadLog(sim::LogMemory& m) {
    // Enough events to take more than one tick, so that the page shows it reads them.
    for (std::uint32_t i = 0; i < kFillerEvents; ++i)
        m.appendEvent(sim::EventFrameBytes(7000 + i, 3, 0, 3, "filler"), 7000 + i);
    // Item 11 is PV, which the rows show by name.
    const std::pair<int, float> v1[] = {{11, 1.0f}}, v2[] = {{11, 2.0f}}, v3[] = {{11, 3.0f}};
    m.appendEvent(sim::EventFrameBytes(9005, 3, 0, 3, "between"), 9005);
    m.appendEvent(sim::EventFrameBytes(9010, 3, 0, 3, "same runtime"), 9010);
    m.appendEvent(sim::EventFrameBytes(9030, 3, 0, 3, "after the data"), 9030);
    m.appendData(sim::DataFrameBytes(9000, v1), 9000);
    m.appendData(sim::DataFrameBytes(9010, v2), 9010);
    m.appendData(sim::DataFrameBytes(9020, v3), 9020);
    // Older than the last hour: the transmitter does not send it.
    m.appendEvent(sim::EventFrameBytes(100, 3, 0, 3, "too old"), 100);
}

TEST_F(LogPage, ConnectAndReadTheLastHourOfEventsAndData) {
    // Filled before the connection, so that the event the connect itself writes becomes the newest
    // one.
    FillMainRoadLog(log());
    ConnectToTransmitter();
    EXPECT_EQ(control<QLineEdit>("12322").text(), "NK  (fw K161214A)");
    EXPECT_TRUE(control<QCheckBox>("12303").isChecked());
    EXPECT_TRUE(control<QCheckBox>("12304").isChecked());
    click("12308");
    EXPECT_TRUE(control<QRadioButton>("12308").isChecked());
    EXPECT_EQ(Link().RangeMode, range::kLastHour);

    click("12318");
    // The click only posts the word; nothing is read until the passes run in the next ticks.
    EXPECT_EQ(Word(), word::kReadLog);
    std::vector<QString> phases;
    QLabel& status = control<QLabel>("11003");
    // The condition also records the status texts, one entry for each change, as it is called once
    // per tick. A requested start above 0 shows that the read really began and the link is not
    // merely idle before it.
    ASSERT_TRUE(TickUntil([&] {
        if (status.isVisible() && (phases.empty() || phases.back() != status.text()))
            phases.push_back(status.text());
        if (Link().Reading) {
            EXPECT_EQ(text("12318"), "Cancel");
        }
        return !Link().Reading && Link().CommandWord == 0 && Link().RequestedStart > 0;
    }));
    Tick();
    EXPECT_EQ(text("12318"), "Read");
    EXPECT_THAT(phases, ElementsAre("Reading events", "Reading data"));
    EXPECT_GE(Link().RequestedStart, kBootRuntime - 3600) << "an hour before the runtime now";
    // The runtime moves on while the test connects, so the start lies a little after 6400; 20
    // seconds allow for that.
    EXPECT_LE(Link().RequestedStart, kBootRuntime - 3600 + 20);

    const std::vector<std::string> all = Rows();
    // Beside the filler there are three events, three data frames and the event written by the
    // connect. The frame at 100 is before the start and does not count.
    ASSERT_EQ(all.size(), kFillerEvents + 7u) << "the frames of the last hour and the connect's own event";
    // Skips the filler, which sorts before the rest, so that the indices below start at the data
    // of 9000.
    const std::vector<std::string> rows(all.begin() + kFillerEvents, all.end());
    // 9000 seconds are 2 hours and 30 minutes.
    EXPECT_EQ(rows[0], "00000-02:30:00 | Data | PV=1.000000");
    EXPECT_EQ(rows[1], "00000-02:30:05 | Event | Info/System/HartMsg: between");
    // At equal runtimes the event comes before the data.
    EXPECT_EQ(rows[2], "00000-02:30:10 | Event | Info/System/HartMsg: same runtime");
    EXPECT_EQ(rows[3], "00000-02:30:10 | Data | PV=2.000000");
    EXPECT_EQ(rows[4], "00000-02:30:20 | Data | PV=3.000000");
    EXPECT_EQ(rows[5], "00000-02:30:30 | Event | Info/System/HartMsg: after the data");
    EXPECT_THAT(rows[6], testing::HasSubstr("Fervelo 17.01.09 USB COM4"));
    // The list follows the newest row.
    QTableView& list = control<QTableView>("12001");
    EXPECT_EQ(list.model()->rowCount(), static_cast<int>(all.size()));
    // The row at the lower edge of the view is the last one, so the list has scrolled to its end.
    EXPECT_EQ(list.rowAt(list.viewport()->height() - 2), list.model()->rowCount() - 1);
    // The newest row's long text shows whole: its column widens for it.
    EXPECT_GE(list.horizontalHeader()->sectionSize(3),
              list.sizeHintForIndex(list.model()->index(list.model()->rowCount() - 1, 3)).width());
}

TEST_F(LogPage, ReadWhileReadingCancelsAndKeepsTheRows) {
    log().fill(0, 3000, 9000);
    ConnectToTransmitter();
    click("12315");  // All
    click("12318");
    // Waits until some rows have come, so that the cancel falls in the middle of the read.
    ASSERT_TRUE(TickUntil([&] { return page().Rows.RecordCount() > 100; }));
    click("12318");  // reads "Cancel"
    // The click only sets the flag. The next timer tick turns it into a stop for the link and
    // clears it.
    EXPECT_TRUE(page().CancelRequested);
    Tick();
    EXPECT_FALSE(page().CancelRequested);
    // The 20 ticks are 4 seconds: the read has to stop soon, not run on to its end.
    ASSERT_TRUE(TickUntil([&] { return !Link().Reading; }, 20));
    Tick();
    const long kept = page().Rows.RecordCount();
    EXPECT_GT(kept, 100);
    // Fewer rows than the log holds prove that the read was cut short; the check above proves that
    // rows were kept.
    EXPECT_LT(kept, 3000);
    EXPECT_EQ(static_cast<long>(Rows().size()), kept);
    EXPECT_EQ(text("12318"), "Read");
    EXPECT_EQ(log().stops, 5);
}

TEST_F(LogPage, AnEventsOnlyReadKeepsArrivalOrderAndDropsFramesBeforeTheStart) {
    // Frames as the transmitter holds them; the first is older than the requested start.
    log().appendEvent(sim::EventFrameBytes(8000, 3, 0, 3, "older"), 9001);
    // The first number is the runtime inside the frame, the second the one the log files it under.
    // The first frame is filed at 9001 but carries 8000, so the transmitter sends it and the page
    // has to drop it.
    log().appendEvent(sim::EventFrameBytes(9020, 3, 0, 3, "second"), 9002);
    log().appendEvent(sim::EventFrameBytes(9010, 3, 0, 3, "first"), 9003);
    ConnectToTransmitter();
    click("12304");  // no data
    // Bit 1 stands for events and bit 2 for data, so 1 asks for events alone.
    EXPECT_EQ(Link().ReadMask, 1);
    EXPECT_FALSE(enabled("12303")) << "the only ticked kind cannot be unticked";
    click("12311");
    // Reads as 9000 seconds, checked below as the requested start.
    control<QLineEdit>("12312").setText("00000-02:30:00.0");
    click("12318");
    ASSERT_TRUE(TickUntil([&] { return Link().Reading.load(); }));
    EXPECT_EQ(Link().RequestedStart, 9000u);
    ASSERT_TRUE(TickUntil([&] { return !Link().Reading && Link().CommandWord == 0; }));
    // No event is still held back for merging with data at the end of the read.
    EXPECT_EQ(page().Rows.HeldEventCount(), 0);
    const std::vector<std::string> rows = Rows();
    ASSERT_GE(rows.size(), 2u);
    // The frame with 9020 stands before the one with 9010: without data to merge, rows are not
    // sorted by runtime.
    EXPECT_THAT(rows[0], testing::HasSubstr("second"));
    EXPECT_THAT(rows[1], testing::HasSubstr("first"));
    for (const std::string& r : rows) EXPECT_THAT(r, testing::Not(testing::HasSubstr("older")));
}

TEST_F(LogPage, ARangeTextThatDoesNotReadAsItsFormStartsNoRead) {
    ConnectToTransmitter();
    click("12313");
    EXPECT_THAT(control<QLineEdit>("12314").text().toStdString(),
                testing::MatchesRegex("2026-01-15  10:0[0-9]:[0-5][0-9]"))
        << "now, as the form shows it";
    // Each way of giving the start has its own field, and only the chosen one's can be edited.
    EXPECT_FALSE(enabled("12312"));
    // One date lacks its seconds, one names a day the calendar does not have, one runtime lacks
    // its seconds and one is free text.
    const std::pair<const char*, const char*> cases[] = {{"12313", "2026-01-15  10:00"},
                                                         {"12313", "2026-02-30  10:00:00"},
                                                         {"12311", "00001-02:03"},
                                                         {"12311", "1 day"}};
    for (const auto& [radio, typed] : cases) {
        // Selecting the radio button first makes the page read the field that belongs to it.
        click(radio);
        control<QLineEdit>(radio == std::string("12313") ? "12314" : "12312").setText(typed);
        dialogs->expectMessage(radio == std::string("12313") ? "YYYY-MM-DD  HH:MM:SS" : "DDDDD-HH:MM:SS.T");
        click("12318");
        dialogs->verifyDone();
        EXPECT_EQ(dialogs->messages().back().title, "Error") << typed;
        // The refused text must not leave a word for the link, or a read would start with an old
        // range.
        EXPECT_EQ(Word(), word::kNone) << typed;
    }
    // The tenths may be left out. The runtime form is still selected from the last case, so only
    // its text changes.
    control<QLineEdit>("12312").setText("00001-02:03:04");
    click("12318");
    EXPECT_EQ(Word(), word::kReadLog);
    // One day, two hours, three minutes and four seconds make 93784 seconds.
    EXPECT_EQ(Link().RangeValue, 86400u + 2 * 3600 + 3 * 60 + 4);
}

TEST_F(LogPage, OnlineSurvivesAPauseAndGoingOnlineTwiceAppends) {
    log().onlinePeriodMs = 1000;
    log().keepAliveTimeoutMs = 0;
    ConnectToTransmitter();
    // GoOnline is a toggle: it posts the online word when idle and ends the reading when already
    // online.
    page().GoOnline();
    EXPECT_EQ(Word(), word::kOnline);
    ASSERT_TRUE(TickUntil([&] { return page().Rows.RecordCount() >= 3; }));
    EXPECT_EQ(app->MainWindow()->windowTitle(), "  Fervelo  -  Online");
    EXPECT_EQ(control<QLabel>("11003").text(), "Reading online");

    log().onlinePeriodMs = 60'000;  // a pause far longer than any read's time-out
    // These 100 ticks are 20 seconds, well inside the 60-second gap between frames, so no frame
    // comes to keep the read alive.
    for (int i = 0; i < 100; ++i) Tick();
    EXPECT_TRUE(Link().Reading);
    EXPECT_TRUE(Link().Online);

    page().GoOnline();  // "Go offline"
    ASSERT_TRUE(TickUntil([&] { return !Link().Reading && Link().CommandWord == 0; }, 20));
    // Taken once the link is idle, so no late row can add to the count.
    const long first = page().Rows.RecordCount();

    log().onlinePeriodMs = 1000;
    page().GoOnline();
    // Two more rows on top of the old ones show that going online again appends and does not start
    // an empty list.
    ASSERT_TRUE(TickUntil([&] { return page().Rows.RecordCount() >= first + 2; }));
    page().GoOnline();
    ASSERT_TRUE(TickUntil([&] { return !Link().Reading && Link().CommandWord == 0; }, 20));
    EXPECT_TRUE(page().OnlineRows);
}

TEST_F(LogPage, TheDiagramTabIsRefusedDuringAReadAndAllowedOnline) {
    log().fill(0, 3000, 9000);
    ConnectToTransmitter();
    QTabBar* bar = control<QTabWidget>("11001").tabBar();
    click("12315");
    click("12318");
    // Waits for the read itself, since the tab is refused by that state and not by the click on
    // Read.
    ASSERT_TRUE(TickUntil([&] { return Link().Reading.load(); }));
    testkit::MouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    // The click was ignored and the log page is still in front.
    EXPECT_EQ(main().CurrentTab(), 0);
    click("12318");
    ASSERT_TRUE(TickUntil([&] { return !Link().Reading && Link().CommandWord == 0; }, 20));

    page().GoOnline();
    // Online also counts as reading, so the tab must depend on more than the reading flag.
    ASSERT_TRUE(TickUntil([&] { return Link().Online.load(); }));
    testkit::MouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(main().CurrentTab(), 1);
}

// The enable table, state by state, with the diagram page's Track box and Online button.
TEST_F(LogPage, ControlsFollowTheState) {
    auto* track = &control<QCheckBox>("13016");
    auto* online = &control<QPushButton>("13017");
    // The order of these controls is the column order of the flags in the table below.
    const char* const ids[] = {"12303", "12304", "12307", "12317", "12316", "12318", "12319",
                               "12320", "12321", "12335", "12323", "13016", "13017"};
    struct Row {
        const char* state;
        std::vector<bool> on;
        const char* read;
        const char* connect;
        const char* goOnline;
    };
    const Row table[] = {
        {"disconnected", {0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0}, "Read", "Connect", "Go online"},
        {"connecting", {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0}, "Read", "Connect", "Go online"},
        {"connected idle", {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1}, "Read", "Disconnect", "Go online"},
        {"reading", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, "Cancel", "Disconnect", "Go online"},
        {"online", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, "Read", "Disconnect", "Go offline"},
    };
    // Refreshes the page itself before it compares, so a state set by hand needs no tick that
    // would let the link change it.
    const auto check = [&](const Row& row) {
        page().RefreshLogPage();
        for (std::size_t i = 0; i < std::size(ids); ++i)
            EXPECT_EQ(enabled(ids[i]), row.on[i]) << row.state << ": " << ids[i];
        EXPECT_EQ(text("12318"), row.read) << row.state;
        EXPECT_EQ(text("12323"), row.connect) << row.state;
        EXPECT_EQ(online->text(), row.goOnline) << row.state;
    };
    log().fill(0, 3000, 9000);
    Tick();
    check(table[0]);
    // The word is set without running a pass, which holds the link in the connecting state for as
    // long as the check needs.
    Link().CommandWord = word::kConnect;
    check(table[1]);
    // Cleared by hand because no pass carried it out; the real connection below needs an idle
    // link.
    Link().CommandWord = 0;
    ConnectToTransmitter();
    check(table[2]);
    EXPECT_TRUE(control<QWidget>("12333").isVisible());
    click("12315");
    click("12318");
    ASSERT_TRUE(TickUntil([&] { return Link().Reading.load(); }));
    check(table[3]);
    click("12318");
    ASSERT_TRUE(TickUntil([&] { return !Link().Reading && Link().CommandWord == 0; }, 20));
    page().GoOnline();
    ASSERT_TRUE(TickUntil([&] { return Link().Online.load(); }));
    check(table[4]);
    // Track is ticked by going online; the toggle then shows that it can be switched off while
    // online.
    EXPECT_TRUE(track->isChecked());
    page().ToggleTrack();
    EXPECT_FALSE(track->isChecked());
    page().GoOnline();
    ASSERT_TRUE(TickUntil([&] { return !Link().Reading && Link().CommandWord == 0; }, 20));

    // Over HART the diagram goes online only when the settings allow it.
    click("12323");
    // The connection kind can be changed only after the disconnect, as its buttons are disabled
    // while connected.
    ASSERT_TRUE(TickUntil([&] { return !Link().Connected && Link().CommandWord == 0; }));
    click("12320");
    EXPECT_FALSE(ctx->settings.UseUsb);
    // The choice is written to the ini file at once, not at the end of the program.
    EXPECT_THAT(QString(readFile(dataFolder() + "/Fervelo.ini")).toStdString(),
                testing::HasSubstr("Connection=HART"));
    click("12323");
    ASSERT_TRUE(TickUntil([&] { return Link().Connected && Link().CommandWord == 0; }));
    page().RefreshLogPage();
    // Connected and idle as in the USB row of the table, yet the button is off because the setting
    // is off.
    EXPECT_FALSE(online->isEnabled());
    ctx->settings.HartOnlineEnabled = true;
    page().RefreshLogPage();
    EXPECT_TRUE(online->isEnabled());
}

// Switches the service features on through the ini file. The values are written in both cases, so
// YES and yes have to read alike.
class LogPageWithServiceButtons : public LogPage {
protected:
    LogPageWithServiceButtons()
        : LogPage(
              "EventsEraseEnabled=YES\nRawReadEnabled=yes\nSTMFWUpdateEnabled=YES\nHartOnlineEnabled=NO\n") {}
};

TEST_F(LogPageWithServiceButtons, EraseAsksFirstAndOnlyWhenReady) {
    log().fill(4, 4, 9000);
    Tick();
    // The button can be clicked without a connection, so the page itself has to check that the
    // link is ready before it asks.
    click("12302");  // disconnected: no question, no word
    EXPECT_EQ(Word(), word::kNone);

    ConnectToTransmitter();
    dialogs->expectMessage("ALL DATA WILL BE ERASED FROM THE DEVICE. \nAre you sure ?",
                           platform::MsgResult::No);
    click("12317");
    // Answering No posts no word, so nothing reaches the transmitter.
    EXPECT_EQ(Word(), word::kNone);
    EXPECT_EQ(dialogs->messages().back().title, "Erase");
    EXPECT_EQ(dialogs->messages().back().icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(dialogs->messages().back().buttons, platform::MsgButtons::YesNo);

    // A part of the box's text is enough for the script.
    dialogs->expectMessage("ALL DATA WILL BE ERASED", platform::MsgResult::Yes);
    click("12317");
    EXPECT_EQ(Word(), word::kEraseData);
    ASSERT_TRUE(TickUntil([&] { return Word() == word::kNone; }));
    // The two erase words work apart: after this one the data are gone and the events remain.
    EXPECT_TRUE(log().data.empty());
    EXPECT_FALSE(log().events.empty());

    dialogs->expectMessage("ALL EVENTS WILL BE ERASED", platform::MsgResult::Yes);
    click("12302");
    EXPECT_EQ(Word(), word::kEraseEvents);
}

TEST_F(LogPageWithServiceButtons, FileMenuListsItsEntriesAndHandsTheChoiceOn) {
    std::vector<int> chosen;
    // Replaces the handlers of four commands with ones that note their id. The id is captured by
    // value, because the loop variable changes, and the list by reference. Commands not named here
    // keep the handlers they have.
    for (const int id :
         {logcmd::kOpenLogFile, logcmd::kSaveLogFile, logcmd::kExportData, logcmd::kSpecialFunction})
        page().FileMenuHandlers[id] = [&chosen, id] { chosen.push_back(id); };
    Tick();
    dialogs->expectMenu(logcmd::kOpenLogFile);
    click("12316");
    ASSERT_EQ(dialogs->menus().size(), 1u);
    std::vector<std::pair<int, std::string>> entries;
    // Separators come through as command 0 with an empty text.
    for (const platform::PopupMenuEntry& e : dialogs->menus()[0].entries)
        entries.emplace_back(e.command, e.text.toStdString());
    EXPECT_THAT(
        entries,
        ElementsAre(std::pair(12329, "Open Qz file (*.qzf)"), std::pair(12328, "Save Qz file  (*.qzf)"),
                    std::pair(0, ""), std::pair(12324, "Export data to text file            (*.txt)"),
                    std::pair(12325, "Export events to text file         (*.txt)"),
                    std::pair(12326, "Export data/events to text file (*.txt)"), std::pair(0, ""),
                    std::pair(12327, "Export samples to text file         (*.txt)"), std::pair(0, ""),
                    std::pair(12330, "Read and save raw file  (*.dat)"), std::pair(0, ""),
                    std::pair(12338, "NQ Output simulation")));
    const QPushButton& file = control<QPushButton>("12316");
    // The menu opens over the button, a tenth of its width in and three quarters of its height
    // down.
    EXPECT_EQ(dialogs->menus()[0].at, file.mapToGlobal(QPoint(file.width() / 10, file.height() * 3 / 4)));
    // Answers three menus in turn: a choice, a menu closed without one, and an export. The save
    // dialog is scripted beforehand too, because the export opens it within the click.
    dialogs->expectMenu(logcmd::kSpecialFunction).expectMenu(std::nullopt).expectMenu(logcmd::kExportEvents);
    dialogs->expectSaveFile(std::nullopt);
    click("12316");
    click("12316");
    click("12316");  // the export's own handler: its save dialog, cancelled
    // The closed menu hands nothing on, and the export went to its own handler, so two of the four
    // clicks so far are noted.
    EXPECT_THAT(chosen, ElementsAre(logcmd::kOpenLogFile, logcmd::kSpecialFunction));

    // The raw read, from the menu or the small button, once connected.
    ConnectToTransmitter();
    dialogs->expectMenu(logcmd::kRawRead);
    click("12316");
    EXPECT_EQ(Word(), word::kRawDump);
    // The dump file is complete only when the link has cleared the word.
    ASSERT_TRUE(TickUntil([&] { return Word() == word::kNone; }));
    EXPECT_EQ(readFile(ctx->workingFolder + "/RAW.DAT").size(), 8192);
    // This button bears the same number as the menu entry and posts the same word.
    click("12330");
    EXPECT_EQ(Word(), word::kRawDump);
}

TEST_F(LogPageWithServiceButtons, FirmwareButtonOffersNxpAndStm) {
    std::vector<bool> runs;
    // Takes the place of the real update; true means STM and false means NXP.
    page().RunFirmwareUpdate = [&](bool stm) { runs.push_back(stm); };
    Tick();
    // The answers are used one per click, in this order.
    dialogs->expectMenu(logcmd::kFirmwareStm).expectMenu(logcmd::kFirmwareNxp).expectMenu(std::nullopt);
    click("12335");
    click("12335");
    click("12335");
    ASSERT_EQ(dialogs->menus().size(), 3u);
    EXPECT_EQ(dialogs->menus()[0].entries[0].text, "NXP Update (*.hex)");
    EXPECT_EQ(dialogs->menus()[0].entries[1].text, "STM Update (*.hex)");
    EXPECT_THAT(runs, ElementsAre(true, false));

    // Changed while the page is running: the button looks at the setting at each click.
    ctx->settings.STMFWUpdateEnabled = false;
    click("12335");
    EXPECT_THAT(runs, ElementsAre(true, false, false)) << "NXP at once, without a menu";
}

// The port list looks behind a port on its own, which the user did not ask for: what it found is
// listed, and no box appears; a Connect to that port is the user's, and says what it found.
TEST_F(LogPage, APortWithoutOurTransmitterIsListedWithoutABoxUntilTheUserConnects) {
    // The number in the registry matches COM7, and the file written next makes the page list it.
    ctx->services().serialPorts.registerPort(
        7, [this] { return std::make_unique<sim::InProcessSerial>(stranger, *clock); });
    writeFile(kalventoDataFolder() + "/ports/COM7", {});
    Tick();  // lists COM4 and COM7, probing both
    Tick();
    EXPECT_TRUE(dialogs->messages().empty());
    QComboBox& combo = control<QComboBox>("12319");
    ASSERT_EQ(combo.count(), 2);
    // The kind of port is known, but the name stays empty because the probe found no transmitter
    // of ours.
    EXPECT_EQ(combo.itemText(1), "COM7    USB   ");
    EXPECT_EQ(combo.currentIndex(), 0) << "the port of the settings";

    combo.setCurrentIndex(1);
    emit combo.activated(1);
    // COM7 is stored as 6, since the index counts from 0, while the ini file keeps the name.
    EXPECT_EQ(ctx->settings.PortIndex, 6);
    EXPECT_THAT(QString(readFile(dataFolder() + "/Fervelo.ini")).toStdString(),
                testing::HasSubstr("Port=COM7"));
    dialogs->expectMessage("Device not found\n(COM7)");
    click("12323");
    // The connect runs in the link's passes and its message is shown by the timer, so the box
    // comes some ticks after the click.
    ASSERT_TRUE(TickUntil([&] { return !dialogs->messages().empty(); }, 50));
    dialogs->verifyDone();
    EXPECT_EQ(dialogs->messages().back().title, "Error");
    EXPECT_EQ(dialogs->messages().back().icon, platform::MsgIcon::Information);
}

// The port list is looked at when a port folder changed, not every second: between changes the
// page has nothing to follow, and a link that appears or goes is listed at the next tick.
TEST_F(LogPage, ThePortListFollowsThePortFoldersAndThePageRestsBetween) {
    Tick();
    QComboBox& combo = control<QComboBox>("12319");
    ASSERT_EQ(combo.count(), 1);
    EXPECT_FALSE(page().TimerHasWork()) << "disconnected and idle, nothing changed";
    // Two idle seconds on the virtual clock, in which the list must neither grow nor change.
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_EQ(combo.count(), 1);

    ctx->services().serialPorts.registerPort(
        7, [this] { return std::make_unique<sim::InProcessSerial>(stranger, *clock); });
    writeFile(kalventoDataFolder() + "/ports/COM7", {});
    // The folder watch reports through the real event loop, which the virtual clock does not
    // drive. This waits in real time, up to 5 seconds, and the tick afterwards lists the port.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().TimerHasWork(); }, 5000)) << "the watch saw the link";
    Tick();
    EXPECT_EQ(combo.count(), 2);
    // The tick that took up the change leaves nothing to do until the next one.
    EXPECT_FALSE(page().TimerHasWork());

    ASSERT_TRUE(QFile::remove(kalventoDataFolder() + "/ports/COM7"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().TimerHasWork(); }, 5000));
    Tick();
    EXPECT_EQ(combo.count(), 1);
}

TEST_F(LogPage, NoSecondTimerPassWhileAnErrorBoxIsOpen) {
    Tick();
    Link().PostMessage("first");
    dialogs->expectMessage("first");
    // The nested tick finds a second message waiting. Only the first is scripted at this point, so
    // the page has to leave the second for a later tick.
    openBox->whileOpen = [&] {
        Link().PostMessage("second");
        page().LogPageTimer();  // a tick that arrives while the box is open
    };
    Tick();
    dialogs->verifyDone();
    // The second message was not lost: the next ordinary tick shows it.
    dialogs->expectMessage("second");
    Tick();
}

TEST_F(LogPage, FixedFuIsWrittenAtTheNextPass) {
    ConnectToTransmitter();
    control<QLineEdit>("101").setText("2.5");
    click("102");
    // The click only marks the value as pending; the link writes it during the next tick's passes.
    EXPECT_TRUE(Link().FixedFuPending);
    Tick();
    EXPECT_FALSE(Link().FixedFuPending);
    EXPECT_EQ(sim.state().memory.f32(13, 16), 2.5f);
    control<QLineEdit>("101").setText("x");
    click("102");
    // A text that is no number leaves nothing pending, so the value written before stays.
    EXPECT_FALSE(Link().FixedFuPending) << "not a number";
}

TEST_F(LogPage, TheTimerStopsOnlyFromNoWord) {
    log().fill(0, 3000, 9000);
    ConnectToTransmitter();
    click("12315");
    click("12318");
    ASSERT_TRUE(TickUntil([&] { return Link().Reading.load(); }));
    // Another page's word waits while the user cancels: the stop does not replace it.
    page().CancelRequested = true;
    Link().CommandWord = word::kReadFunctions;
    // The timer is called directly and not through Tick, because the passes would carry the
    // waiting word out before the page saw it.
    page().LogPageTimer();
    EXPECT_EQ(Word(), word::kReadFunctions);
    // The request is kept and not dropped, so the stop follows as soon as the place for the word
    // is free.
    EXPECT_TRUE(page().CancelRequested);
    Link().CommandWord = word::kNone;
    page().LogPageTimer();
    EXPECT_EQ(Word(), word::kStop);
}

TEST_F(LogPage, SelectingARowIsTakenOnce) {
    log().fill(3, 3, 9000);
    ConnectToTransmitter();
    click("12315");
    click("12318");
    // The row count is part of the condition because the link may look idle before the new rows
    // are in the list.
    ASSERT_TRUE(TickUntil([&] { return !Link().Reading && Link().CommandWord == 0 && Rows().size() >= 6; }));
    QTableView& list = control<QTableView>("12001");
    testkit::MouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(list.model()->index(1, 1)).center());
    EXPECT_EQ(page().SelectedRow, 1);
    EXPECT_EQ(page().TakeSelectedRow(), 1);
    // Taking the row clears it, so a second caller gets -1 and one click is acted on once.
    EXPECT_EQ(page().TakeSelectedRow(), -1);
    page().SelectListRow(4);
    // A selection made from code replaces the user's and is handed on in the same way.
    EXPECT_TRUE(list.selectionModel()->isRowSelected(4, {}));
    EXPECT_FALSE(list.selectionModel()->isRowSelected(1, {}));
    EXPECT_EQ(page().TakeSelectedRow(), 4);
}

// An opened log file is parsed by its owner, one step a tick, through the page's hooks.
TEST_F(LogPage, AFileParseRunsAStepATickAndFileCancelsIt) {
    Tick();
    int steps = 0;
    // A file size above 0 puts the page into the parsing state; while it lasts, the timer calls
    // the step once a tick.
    page().ParseFileSize = 1000;
    page().ParseStep = [&] {
        ++steps;
        LogFrame f = testframes::Data(100 + static_cast<std::uint32_t>(steps), {{11, 1.0f}});
        page().Rows.AppendRow(f, true, false);
        page().ParsePosition += 100;
        // The step ends the parse itself: it sees the request, sets the size to 0 and clears the
        // flag. The page only raises the flag.
        if (page().CancelRequested) {
            page().ParseFileSize = 0;
            page().CancelRequested = false;
        }
    };
    Tick();
    Tick();
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(Rows().size(), 2u) << "the list follows each step";
    EXPECT_EQ(text("12316"), "Cancel");
    EXPECT_EQ(control<QLabel>("11003").text(), "Reading file");
    // This fits 100 of 1000 in percent, the position left by the first step, although the second
    // has already moved it to 200.
    EXPECT_EQ(control<QProgressBar>("Gauge").value(), 10);
    EXPECT_TRUE(page().Busy());

    click("12316");
    EXPECT_TRUE(page().CancelRequested);
    // While a file is being parsed the File button cancels, so it opens no menu.
    EXPECT_TRUE(dialogs->menus().empty());
    Tick();
    // One more step runs after the cancel, because the step is what notices it. That is why three
    // rows remain at the end.
    EXPECT_EQ(steps, 3);
    // The page shows the end of the parse one tick after the step has ended it.
    Tick();
    EXPECT_EQ(text("12316"), "File..");
    EXPECT_EQ(Rows().size(), 3u) << "the rows made so far stay";
}

// Work of other parts that the device-link thread runs, here the firmware update of word 245.
TEST_F(LogPage, TheLinkThreadRunsTheWorkOfOtherParts) {
    int updates = 0;
    // The link thread calls this hook when it meets the word, so other parts can use the thread
    // without the link knowing them.
    page().ThreadWork.RunFirmwareUpdate = [&] { ++updates; };
    Carry(word::kFirmwareUpdate);
    // Once, although up to 200 passes may run: the word is cleared after the work.
    EXPECT_EQ(updates, 1);
}

TEST_F(LogPage, AfterAReadThePreviewListsTheItemsFittedToTheLog) {
    FillMainRoadLog(log());
    ConnectToTransmitter();
    click("12308");
    click("12318");
    ASSERT_TRUE(TickUntil([&] { return !Link().Reading && Link().CommandWord == 0 && Link().RequestedStart > 0; }));
    Tick();
    control<QTabWidget>("11001").setCurrentIndex(1);
    ASSERT_EQ(main().CurrentTab(), 1);
    TFVLScopeDialog& scope = *main().ScopeDialog;
    // Refreshed directly, so the checks do not depend on a timer tick.
    scope.RefreshDiagramPage();
    EXPECT_EQ(control<QCheckBox>("13100").text(), "PV");
    EXPECT_TRUE(control<QCheckBox>("13100").isEnabled());
    EXPECT_EQ(control<QLineEdit>("13300").text(), "0.000000");
    // The scale runs from 0 to 100 although PV in this log goes from 1 to 3.
    EXPECT_EQ(control<QLineEdit>("13400").text(), "100.000000");
    EXPECT_FALSE(control<QCheckBox>("13101").isEnabled()) << "one item, one row";
    // The log spans from the first filler event to the connect's own event, newest at the right.
    const long n = page().Rows.RecordCount();
    LogFrame last;
    ASSERT_TRUE(page().Rows.Store().GetRecord(n - 1, last));
    // The right edge, start plus length, falls exactly on the time of the last record.
    EXPECT_EQ(scope.View.WindowStart + WindowLength(scope.View.TimeScaleIndex), RecordTimeKey(last));
    EXPECT_EQ(control<QComboBox>("13008").currentIndex(), scope.View.TimeScaleIndex);
    // The log page drives the diagram's Track and Online controls.
    EXPECT_TRUE(control<QPushButton>("13017").isEnabled());
    EXPECT_FALSE(control<QCheckBox>("13016").isEnabled());
}

TEST_F(LogPage, OnlineTheDiagramFollowsTheNewestRecordOncePerDeviceSecond) {
    // Five frames a second, far more than the one redraw a second that the test allows.
    log().onlinePeriodMs = 200;  // several frames a second
    log().keepAliveTimeoutMs = 0;
    ConnectToTransmitter();
    TFVLScopeDialog& scope = *main().ScopeDialog;
    TFVLScopeWindow& diagram = *scope.ScopeWindow;
    page().GoOnline();
    // The diagram has taken its first live second by now, which gives the list below a starting
    // value.
    ASSERT_TRUE(TickUntil([&] { return page().Rows.RecordCount() >= 3 && diagram.LastLiveSecond != 0; }));
    std::vector<std::uint32_t> seconds{diagram.LastLiveSecond};
    const std::int64_t from = clock->nowMs();
    for (int i = 0; i < 25; ++i) {
        Tick();
        // Notes a second only when it changes; the order check further down would show one that
        // ran backwards.
        if (diagram.LastLiveSecond != seconds.back()) seconds.push_back(diagram.LastLiveSecond);
    }
    // The 25 ticks make 5 seconds, so at most 6 entries are allowed: the one at the start and one
    // for each second after it.
    const std::int64_t elapsed = (clock->nowMs() - from) / 1000;
    EXPECT_GE(seconds.size(), 3u);
    EXPECT_LE(std::int64_t(seconds.size()), elapsed + 1) << "at most once per device second";
    EXPECT_TRUE(std::is_sorted(seconds.begin(), seconds.end()));
    // Track is on: the window holds the device's present second and the cursor a newest record.
    const std::int64_t now = (PcTimeNow(*clock) - std::int64_t{Link().TimeOffset}) * 1000;
    // The window is measured in milliseconds of the device's clock, hence the offset taken from
    // the PC time and the factor of 1000.
    EXPECT_LE(scope.View.WindowStart, now);
    EXPECT_LT(now, scope.View.WindowStart + WindowLength(scope.View.TimeScaleIndex));
    ASSERT_TRUE(scope.View.CursorSet);
    // The cursor stands on a record that exists, not merely at some time in the window.
    EXPECT_GE(scope.RecordAtCursor(), 0);
    page().GoOnline();  // offline again
    ASSERT_TRUE(TickUntil([&] { return !Link().Reading && Link().CommandWord == 0; }, 20));
}

// A read cut short keeps the rows that came and says that the log may be incomplete: at the read's
// end when the transmitter fell silent, at once when the port went away (which also disconnects).
TEST_F(LogPage, AReadCutShortKeepsItsRowsAndSaysTheLogMayBeIncomplete) {
    // Tapped before the connection, so that the port opened by Connect is the one that can fail.
    const auto tap = TapThePort();
    log().fill(0, 3000, 9000);
    ConnectToTransmitter();
    click("12315");  // All
    const auto readSomeRows = [&] {
        // The rows shown stay until the new read brings its own.
        const std::uint64_t shown = page().Rows.Generation();
        click("12318");
        // The old rows alone would satisfy the count, so the second read also has to show a new
        // generation of rows. A failed check leaves only the lambda.
        ASSERT_TRUE(
            TickUntil([&] { return page().Rows.Generation() != shown && page().Rows.RecordCount() > 100; }));
    };
    // Both bounds matter: some rows came, but not the whole log. The list and the store must agree
    // on the number.
    const auto rowsKept = [&] {
        const long kept = page().Rows.RecordCount();
        EXPECT_GT(kept, 100);
        EXPECT_LT(kept, 3000);
        EXPECT_EQ(static_cast<long>(Rows().size()), kept);
        EXPECT_EQ(text("12318"), "Read");
    };

    readSomeRows();
    // Frames already queued would still arrive after the transmitter falls silent, so they are
    // dropped first.
    log().usbPending.clear();
    // The fault is kept by its number, so that it can be taken away again before the second read.
    const int silent = sim.inject(sim::Fault::silent());
    dialogs->expectMessage("Log read ended:\nno answer from the device (COM4),\nthe log may be incomplete");
    ASSERT_TRUE(TickUntil([&] { return !dialogs->messages().empty(); }));
    dialogs->verifyDone();
    rowsKept();
    // Silence ends the read but not the connection, so the user can read again without connecting.
    EXPECT_TRUE(Link().Connected);
    sim.removeFault(silent);

    readSomeRows();
    // From here on reads of the port fail with an input/output error, which the link takes as the
    // port having gone.
    tap->readError = EIO;
    dialogs->expectMessage("Log read ended:\nthe port COM4 is gone,\nthe log may be incomplete");
    Tick();
    Tick();
    dialogs->verifyDone();
    rowsKept();
    // Unlike silence, a lost port also ends the connection, and the button offers Connect again.
    EXPECT_FALSE(Link().Connected);
    EXPECT_EQ(text("12323"), "Connect");
    EXPECT_EQ(main().ScopeDialog->View.WindowStart + WindowLength(main().ScopeDialog->View.TimeScaleIndex),
              RecordTimeKey(page().Rows.Store().Record(page().Rows.RecordCount() - 1)))
        << "the diagram fitted to the rows, as at any read's end";
}

// A read that brings no row loses none of the rows shown: the port gone, or the transmitter
// silent at the start. One that runs to its end in a range without rows shows that none came.
TEST_F(LogPage, ARowlessReadKeepsTheRowsThatWereRead) {
    const auto tap = TapThePort();
    log().fill(0, 40, 9000);
    ConnectToTransmitter();
    click("12315");  // All
    // Waits for the start and then for the end, since an idle link before the start would already
    // look finished. The last tick lets the page show the result.
    const auto readToTheEnd = [&] {
        click("12318");
        ASSERT_TRUE(TickUntil([&] { return Link().Reading.load(); }));
        ASSERT_TRUE(TickUntil([&] { return !Link().Reading && Link().CommandWord == 0; }));
        Tick();
    };
    readToTheEnd();
    const std::vector<std::string> read = Rows();
    // The 40 frames and the event written by the connect.
    ASSERT_GT(read.size(), 40u);

    // The transmitter falls silent only when this place in its memory is used, so the click is
    // accepted and the read fails before any row has come.
    const int silent = sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(12, 216));
    dialogs->expectMessage("Log read not started:\nno answer from the device (COM4)");
    click("12318");
    ASSERT_TRUE(TickUntil([&] { return !dialogs->messages().empty(); }));
    dialogs->verifyDone();
    // The old rows are still shown: they give way only when a read brings rows or ends normally.
    EXPECT_EQ(Rows(), read);
    sim.removeFault(silent);

    tap->readError = EIO;
    dialogs->expectMessage("Disconnected:\nthe port COM4 is gone");
    click("12318");
    // The message of the first failure is still in the list, so this waits for a second one.
    ASSERT_TRUE(TickUntil([&] { return dialogs->messages().size() > 1; }));
    dialogs->verifyDone();
    EXPECT_EQ(Rows(), read);
    EXPECT_EQ(page().Rows.RecordCount(), static_cast<long>(read.size())) << "what a save would write";
    EXPECT_FALSE(Link().Connected);

    // The port works again, and a new connection is needed because the error ended the old one.
    tap->readError = 0;
    ConnectToTransmitter();
    click("12307");  // Last minute: only the connects' own events are that new
    readToTheEnd();
    ASSERT_FALSE(Rows().empty());
    // There can be more than one such row, as each connection writes its own event and both may
    // fall in the last minute.
    for (const std::string& row : Rows()) EXPECT_THAT(row, testing::HasSubstr("Fervelo 17.01.09 USB COM4"));
    click("12303");  // data only: nothing in the last minute
    ASSERT_EQ(Link().ReadMask, 2);
    readToTheEnd();
    // This read ran to its end without an error, so the empty list is its true result and replaces
    // the rows shown before.
    EXPECT_TRUE(Rows().empty());
}

}  // namespace
