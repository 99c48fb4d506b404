// The device-link thread's passes against the simulated transmitter in process, on the virtual
// clock: connect and its refusals, a log read over USB and HART into the frame queue, stop,
// erase, the raw dump, and the port list and device text.

#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <thread>

#include "logreader/device/LinkThread.h"
#include "logreader/link/DeviceText.h"
#include "logreader/link/PortListState.h"
#include "logreader/log/TimeHelpers.h"
#include "platform/serial/PortList.h"
#include "sim/InProcessSerial.h"
#include "sim/LogMemory.h"
#include "sim/Simulator.h"
#include "support/TappedPort.h"

namespace {

using testing::ElementsAre;

// Plays both the user's part and the thread's part from the test body. A test puts its choices and
// a command word into the shared LinkState, calls RunPass until the word is back to kNone, then
// checks the state, the frames left in the queue and the requests the simulator logged. Range,
// mask and the USB choice have to be in the state before the read word, because the read takes
// them from there. The at-rest test starts the real thread instead, and the DeviceText and
// PortListState tests need no link at all.
constexpr int kPortNumber = 5;

// A port whose device cannot be opened.
class AbsentPort : public sim::InProcessSerial {
public:
    using InProcessSerial::InProcessSerial;
    // An errno value other than 0 reports the failure. Connect turns it into "Cannot open port"
    // rather than "Device not found", which the last refusal case checks.
    int open() override { return ENOENT; }
};

class LinkThreadTest : public testing::Test {
protected:
    // Type 126, revision 2, with firmware late enough for keep-alives, HART reading and USB
    // reading. A test that needs another transmitter calls Use again before it connects.
    void SetUp() override { Use(sim::Profile::logging(126, 2, 20161214)); }

    // Replaces the whole transmitter state, its log memory included, so a test fills the log after
    // Use and not before. The port is registered again as well, which is how one test can go from
    // a port that opens to one that does not.
    void Use(sim::TransmitterState profile, bool portOpens = true) {
        sim.useProfile(std::move(profile));
        // The factory outlives this call, so portOpens is captured by value. The simulator, clock
        // and tap are reached through the fixture, so a port opened later still talks to the same
        // simulator and obeys the same tap.
        ports.registerPort(kPortNumber, [this, portOpens]() -> std::unique_ptr<platform::SerialDevice> {
            if (!portOpens) return std::make_unique<AbsentPort>(sim, clock);
            return std::make_unique<testkit::TappedPort>(std::make_unique<sim::InProcessSerial>(sim, clock),
                                                         tap);
        });
        // The state counts ports from 0 while names count from 1: COM5 is index 4.
        state.PortIndex = kPortNumber - 1;
    }

    // Runs passes until the word is done (at most `passes`).
    void Carry(std::int32_t w, int passes = 200) {
        // The word is stored straight into the state, since the loop below does the passes itself
        // and there is no thread to wake. The limit on passes turns a word that is not finished
        // into a failed test instead of an endless loop. The ASSERT leaves just this helper, so
        // the calling test goes on after such a failure.
        state.CommandWord = w;
        for (int i = 0; i < passes && state.CommandWord != word::kNone; ++i) link.RunPass();
        ASSERT_EQ(state.CommandWord, word::kNone) << "word " << w << " not done";
    }
    // Clears the simulator's request log at the end, so that later checks see just the requests
    // sent after connecting. A test about the connect requests themselves uses Carry instead. The
    // event that connecting adds to the transmitter's log stays, and is counted in the frame
    // totals below.
    void Connect() {
        Carry(word::kConnect);
        ASSERT_TRUE(state.Connected) << state.TakeMessage();
        sim.clearLog();
    }
    // For work that goes on after its word is done, such as a log read: the word returns to kNone
    // once the read has started, and the frames come in the passes that follow.
    void Passes(int n) {
        for (int i = 0; i < n; ++i) link.RunPass();
    }
    // Empties the queue, so a second call returns just the frames that came since the first.
    std::vector<LogFrame> Frames() {
        std::vector<LogFrame> out;
        LogFrame f;
        while (queue.TakeFrame(f)) out.push_back(f);
        return out;
    }
    // The memory requests (151/150) the simulator got, as "area:address/length".
    std::vector<std::string> MemoryRequests() const {
        std::vector<std::string> out;
        for (const sim::LoggedRequest& r : sim.requests()) {
            // These three commands are listed by number alone, without an area, address and
            // length.
            if (r.command() == 0 || r.command() == 3 || r.command() == 199) {
                out.push_back(std::to_string(r.command()));
                continue;
            }
            out.push_back(std::to_string(r.command()) + " " + std::to_string(r.area()) + ":" +
                          std::to_string(r.address()) + "/" + std::to_string(r.length()));
        }
        return out;
    }
    sim::LogMemory& log() { return sim.state().logger.log; }
    // Lets the clock reach the start of a second, so the PC time and the runtime read just after
    // it fall in the same second.
    void AlignToSecond() { clock.advance(1000 - clock.nowMs() % 1000); }

    // Members are built from top to bottom and destroyed in reverse. The link holds on to the
    // state, queue, ports and clock, so it has to stay below them, and the folder comes first so
    // that it outlasts what uses its path.
    QTemporaryDir folder;
    platform::VirtualClock clock;
    sim::Simulator sim;
    // Shared with the ports that the factory makes, so a test can set a read error or a close hook
    // here while the link owns the open port.
    std::shared_ptr<testkit::PortTap> tap = std::make_shared<testkit::PortTap>();
    platform::SerialPorts ports;
    LinkState state;
    FrameQueue queue{4096};
    LinkThread link{state, queue, ports, clock, ByteTrace(folder.path(), false), folder.path(), "17.01.09"};
};

// The arguments are hardware revision, device type, firmware date and firmware letter. The date is
// shown by its last six digits, so 20111115 becomes 111115, behind N for type 127 or K for types
// 125 and 126, and a letter of 0 is left out. Revision 1 gives the bare name without firmware. An
// unknown revision of a known type keeps the firmware text with an empty name, while type 124
// gives no text.
TEST(DeviceText, NamesModelAndFirmware) {
    EXPECT_EQ(DeviceText(4, 127, 20111115, 'A'), "NWe  (fw N111115A)");
    EXPECT_EQ(DeviceText(1, 127, 20111115, 'A'), "M-series");
    EXPECT_EQ(DeviceText(0, 125, 0, 0), "NQM  (fw K0)");
    EXPECT_EQ(DeviceText(1, 126, 20100223, 'A'), "NK");
    EXPECT_EQ(DeviceText(2, 126, 20100223, 0), "NK  (fw K100223)");
    EXPECT_EQ(DeviceText(7, 127, 20111115, 'A'), "  (fw N111115A)");
    EXPECT_EQ(DeviceText(2, 124, 20111115, 'A'), "");
}

TEST_F(LinkThreadTest, ConnectReadsIdentityPositionsLogsItselfAndReadsTheConfiguration) {
    // The oldest firmware that connect accepts for type 126; the first refusal case below is one
    // day older. It has the short configuration, so 12 bytes are read at 3:868.
    Use(sim::Profile::logging(126, 2, 20100223));
    Carry(word::kConnect);
    ASSERT_TRUE(state.Connected);
    EXPECT_FALSE(state.MessagePending);
    EXPECT_TRUE(state.RefreshRequest);
    // The order matters: the device is identified before anything else is read, and the 16 bytes
    // at 12:216 are read a second time at the end because command 199 has added an event to the
    // log in between.
    EXPECT_THAT(MemoryRequests(),
                ElementsAre("0", "151 12:0/5", "151 12:216/16", "199", "151 3:868/12", "3", "151 12:216/16"));
    EXPECT_EQ(state.DeviceType, 126);
    EXPECT_EQ(state.HardwareRevision, 2);
    EXPECT_EQ(state.FirmwareDate, 20100223u);
    EXPECT_FALSE(state.LongConfiguration);
    EXPECT_EQ(state.LogZoneOffset, CurrentUtcOffset());

    // The transmitter logged who connected, at its runtime.
    ASSERT_EQ(sim.state().logger.identifications.size(), 1u);
    // Byte 4 holds the length of the text and the text starts at byte 6, so the text ends at 6 +
    // id[4].
    const auto& id = sim.state().logger.identifications[0];
    const std::string text(id.begin() + 6, id.begin() + 6 + id[4]);
    EXPECT_EQ(text, "Fervelo 17.01.09 USB COM5, Time=2026-01-15  10:00:01");
    EXPECT_THAT(std::vector<int>(id.begin(), id.begin() + 4), ElementsAre(3, 6, 3, 2));
    const sim::LogEntry& logged = log().events.back();
    EXPECT_EQ(logged.bytes[0], 0x0B);
    // In the stored event the same text starts at byte 14 and is followed by one last byte, which
    // the comparison leaves out.
    EXPECT_EQ(std::string(logged.bytes.begin() + 14, logged.bytes.end() - 1), text);

    // Compares the 12 bytes of the short configuration with the start of the state's image. The
    // image is an array shared with the page, so it is read under the state's lock.
    const auto config = sim.state().memory.bytes(3, 868, 12);
    std::lock_guard lock(state.Lock);
    EXPECT_TRUE(std::equal(config.begin(), config.end(), state.LoggingConfig.begin()));
}

TEST_F(LinkThreadTest, ConnectRefusals) {
    struct Case {
        sim::TransmitterState profile;
        bool portOpens;
        const char* message;
    };
    // A transmitter that answers but carries another manufacturer code is reported just like no
    // answer: "Device not found".
    sim::TransmitterState otherMaker = sim::Profile::logging(126, 2, 20161214);
    otherMaker.identity.manufacturer = 0x11;
    // The first two firmware dates lie one day below the oldest accepted ones, 20100223 for type
    // 126 and 20111115 for type 127. Revision 3 of type 127 is refused even with firmware of 2016,
    // so its message names no version to upgrade to.
    const Case cases[] = {
        {sim::Profile::logging(126, 2, 20100222), true,
         "Device found:\nNK  (fw K100222A)\n\nLog not supported\nFirmware version K100223A or higher "
         "required"},
        {sim::Profile::logging(127, 24, 20111114), true,
         "Device found:\nN3J  (fw N111114A)\n\nLog not supported\nFirmware version N111115A or higher "
         "required"},
        {sim::Profile::logging(127, 3, 20161214), true, "Device found:\nNZ\n\nLog not supported"},
        {otherMaker, true, "Device not found\n(COM5)"},
        {sim::Profile::logging(126), false, "Cannot open port\n(COM5)"},
    };
    for (const Case& c : cases) {
        Use(c.profile, c.portOpens);
        // A value no device has, so that the 0 checked below proves that a refused connect resets
        // the type instead of leaving the previous one. TakeMessage also empties the message, so
        // the next case starts without one.
        state.DeviceType = 99;
        Carry(word::kConnect);
        EXPECT_FALSE(state.Connected);
        EXPECT_EQ(state.TakeMessage(), c.message);
        EXPECT_EQ(state.DeviceType, 0);
        EXPECT_FALSE(link.Port().isOpen());
    }
}

TEST_F(LinkThreadTest, ARevision24BoardThatAnswersTheQueryIsRevision5) {
    // The oldest firmware accepted for type 127, so connect gets past the version check and stores
    // 5 in place of the 24 that the board reports.
    Use(sim::Profile::logging(127, 24, 20111115));
    Connect();
    EXPECT_EQ(state.HardwareRevision, 5);
}

TEST_F(LinkThreadTest, ProbeIdentifiesAndClosesWithoutMessage) {
    Carry(word::kProbe);
    EXPECT_FALSE(state.Connected);
    EXPECT_EQ(state.DeviceType, 126);
    EXPECT_FALSE(state.MessagePending);
    EXPECT_FALSE(link.Port().isOpen());
    // Two requests are enough to learn the type. Command 199 is not among them, so a probe leaves
    // no event in the transmitter's log, and the caller reads the answer from DeviceType once the
    // word is done.
    EXPECT_THAT(sim.commands(), ElementsAre(0, 151));
}

TEST_F(LinkThreadTest, UsbReadOfTheLastHourTenMinutesAfterPowerUpStartsAtZero) {
    log().fill(5, 20);
    Connect();
    AlignToSecond();
    // The runtime is this start value plus the clock's seconds, so the subtraction makes it
    // exactly 600 now: with the clock at 7 s the start value is 593. If the clock is past 600 s
    // the unsigned value wraps, and the later sum wraps back to 600.
    log().bootRuntime = 600 - static_cast<std::uint32_t>(clock.nowMs() / 1000);
    state.RangeMode = range::kLastHour;
    state.ReadMask = 3;
    Carry(word::kReadLog);
    ASSERT_TRUE(state.Reading);
    // One hour back from runtime 600 would be -3000, so the start is held at 0 rather than
    // wrapping to a huge unsigned value.
    EXPECT_EQ(state.RequestedStart, 0u);
    EXPECT_EQ(state.TimeOffset, static_cast<std::uint32_t>(PcTimeNow(clock) - 600) & 0xFFFFFFFFu)
        << "within the same second";
    // The request as the transmitter holds it, the USB output and the start of the read.
    const auto request = sim.state().memory.bytes(13, 84, 16);
    // Byte 1 carries the read mask: 3 asks for events and data, while tests that set 2 get data
    // alone.
    EXPECT_EQ(request[1], 3);
    EXPECT_EQ(request[12], 2);
    EXPECT_THAT(log().outputs, ElementsAre(2));
    EXPECT_THAT(log().logCommands, ElementsAre(1));
    EXPECT_EQ(log().keepAlives, 5);

    Passes(20);
    const std::vector<LogFrame> frames = Frames();
    ASSERT_EQ(frames.size(), 6u + 20u) << "the five events, the connect's own event and the data";
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(frames[i][1], kFrameKindEvent) << i;
    // Events come first, so data starts at index 6. The 20 data frames carry runtimes 10 to 29,
    // one second apart.
    for (std::size_t i = 6; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i][1], kFrameKindData) << i;
        EXPECT_EQ(FrameRuntime(frames[i]), 10 + i - 6);
    }

    // Stopping sends five stop controls and then sets the output back to 0, so the output list
    // holds the 2 of the start followed by the 0 of the stop.
    Carry(word::kStop);
    EXPECT_FALSE(state.Reading);
    EXPECT_EQ(log().stops, 5);
    EXPECT_THAT(log().outputs, ElementsAre(2, 0));
}

TEST_F(LinkThreadTest, LastMinuteAnHourAfterPowerUpStartsAt3540) {
    // No events and 200 data frames, one a second from runtime 3400 to 3599. The last minute
    // before 3600 begins at 3540, which leaves 60 of them. Mask 2 keeps the connect's own event
    // out of that count.
    log().fill(0, 200, 3400);
    Connect();
    AlignToSecond();
    log().bootRuntime = 3600 - static_cast<std::uint32_t>(clock.nowMs() / 1000);
    state.RangeMode = range::kLastMinute;
    state.ReadMask = 2;
    Carry(word::kReadLog);
    EXPECT_EQ(state.RequestedStart, 3540u);
    Passes(10);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 60u) << "runtimes 3540 to 3599";
    EXPECT_EQ(FrameRuntime(frames.front()), 3540u);
}

TEST_F(LinkThreadTest, KeepAlivesGoOutOncePerSecondWhileReading) {
    // The transmitter stops sending when it hears no keep-alive for 3 s. Nine frames or more over
    // the 10 s below therefore show that the keep-alives arrive in time.
    log().keepAliveTimeoutMs = 3000;
    Connect();
    Carry(word::kOnline);
    EXPECT_TRUE(state.Online);
    const int before = log().keepAlives;
    // Starting the output already sends five, so the rate is measured from this count on.
    EXPECT_GE(before, 5);
    const std::int64_t start = clock.nowMs();
    while (clock.nowMs() - start < 10'000) link.RunPass();
    EXPECT_GE(log().keepAlives - before, 4);
    EXPECT_LE(log().keepAlives - before, 10) << "at most once a second";
    EXPECT_GE(Frames().size(), 9u) << "online frames kept coming";
}

TEST_F(LinkThreadTest, OldFirmwareSendsNoKeepAlive) {
    // One day before 20121022, the first firmware with the stream control. Neither keep-alives nor
    // stop controls are sent to it, and the output is switched on and off by the memory write
    // alone.
    Use(sim::Profile::logging(126, 2, 20121021));
    log().fill(2, 2);
    Connect();
    Carry(word::kReadLog);
    Passes(10);
    EXPECT_EQ(log().keepAlives, 0);
    // Two events, the connect's own event and two data frames. Range and mask are left at the
    // state's defaults, which take both kinds.
    EXPECT_EQ(Frames().size(), 5u);
    Carry(word::kStop);
    EXPECT_EQ(log().stops, 0);
    EXPECT_THAT(log().outputs, ElementsAre(2, 0));
}

TEST_F(LinkThreadTest, StopInTheMiddleOfALongUsbStream) {
    // With the stream control (from 20121022) and without it, where only the HART write stops it.
    for (const std::int32_t date : {20161214, 20121021}) {
        Use(sim::Profile::logging(126, 2, date));
        log().fill(0, 5000);
        Connect();
        state.ReadMask = 2;
        Carry(word::kReadLog);
        // Three passes take part of the 5000 frames, so the stop has to get its answer while
        // stream bytes are still arriving.
        Passes(3);
        Carry(word::kStop);
        EXPECT_FALSE(state.Reading);
        EXPECT_THAT(log().outputs, ElementsAre(2, 0)) << "the write was answered amid the stream";
        EXPECT_TRUE(log().usbPending.empty());
        const std::size_t taken = Frames().size();
        EXPECT_GT(taken, 0u);
        EXPECT_LT(taken, 5000u);
        // The next round starts from a closed port and an empty log, so its output list again
        // holds just its own 2 and 0.
        Carry(word::kDisconnect);
        log() = sim::LogMemory{};
        sim.clearLog();
    }
}

TEST_F(LinkThreadTest, AStreamWithoutKeepAlivesEndsAfterTheTransmittersTimeOut) {
    Use(sim::Profile::logging(126, 2, 20121021));
    log().fill(0, 5000);
    log().keepAliveTimeoutMs = 3000;
    Connect();
    state.ReadMask = 2;
    Carry(word::kReadLog);
    // Ten seconds is longer than the whole 7.7 s stream, so frames are missing because of the
    // transmitter's 3 s time-out and not because the loop ended early. Three seconds of the stream
    // are about 5000 x 3 / 7.7 = 1950 frames, well inside the limits below.
    const std::int64_t start = clock.nowMs();
    while (clock.nowMs() - start < 10'000) link.RunPass();
    const std::size_t taken = Frames().size();
    EXPECT_GT(taken, 1000u);
    EXPECT_LT(taken, 5000u) << "about 3 s of a 7.7 s stream";
    EXPECT_TRUE(log().usbPending.empty());
}

// A read that ends with the transmitter gone silent keeps what came and says that the log may
// be incomplete; a read the transmitter finished says nothing. Over HART the transmitter tells
// that it has nothing more (a chunk without bytes); over USB it still answers when the read stops.
TEST_F(LinkThreadTest, AReadCutByASilentTransmitterSaysTheLogMayBeIncomplete) {
    constexpr std::size_t kFrames = 500;
    for (const bool usb : {true, false}) {
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(std::string(usb ? "USB" : "HART") + (silent ? ", silent" : ", finished"));
            Use(sim::Profile::logging(126, 2, 20161214));  // a transmitter fresh from its start
            log().fill(0, kFrames);
            state.UseUsb = usb;
            Connect();
            state.ReadMask = 2;
            Carry(word::kReadLog);
            Passes(3);
            if (silent) {
                // Bytes already produced are dropped along with the silence. Otherwise the rest of
                // the log could still arrive and the read would be complete in spite of the fault.
                log().usbPending.clear();
                sim.state().logger.streamQueue.clear();
                sim.inject(sim::Fault::silent());
            }
            // HART gets more passes because the frames come in chunks that have to be asked for
            // one after another.
            Passes(usb ? 20 : 50);
            Carry(word::kStop);
            EXPECT_FALSE(state.Reading);
            // Silence ends the read but not the connection, unlike a port that is gone.
            EXPECT_TRUE(state.Connected);
            const std::size_t frames = Frames().size();
            if (silent) {
                EXPECT_EQ(state.TakeMessage(),
                          "Log read ended:\nno answer from the device (COM5),\nthe log may be incomplete");
                EXPECT_GT(frames, 0u) << "what came is kept";
                EXPECT_LT(frames, kFrames);
            } else {
                EXPECT_FALSE(state.MessagePending) << state.TakeMessage();
                EXPECT_EQ(frames, kFrames);
            }
            // The silence has to end before the disconnect and the next round's connect, which
            // need answers.
            sim.clearFaults();
            Carry(word::kDisconnect);
        }
    }
}

// A port whose device goes away (unplugged, a hang-up) ends what runs at once, without the
// attempts and pauses a silent transmitter costs, and says so: a read keeps its frames and
// leaves the page to finish its rows.
TEST_F(LinkThreadTest, APortThatGoesAwayEndsTheConnectionAtOnceAndSaysSo) {
    struct Case {
        const char* what;
        bool reading;
        const char* message;
    };
    const Case cases[] = {
        {"reading", true, "Log read ended:\nthe port COM5 is gone,\nthe log may be incomplete"},
        {"reading the configuration", false, "Disconnected:\nthe port COM5 is gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log().fill(0, 2000);
        Connect();
        if (c.reading) {
            Carry(word::kReadLog);
            Passes(2);
            ASSERT_TRUE(state.Reading);
        }
        tap->readError = EIO;
        const std::int64_t before = clock.nowMs();
        // A running read touches the port in every pass, so one pass finds the error. An idle
        // connection meets it when a word makes it read.
        if (c.reading)
            link.RunPass();
        else
            Carry(word::kReadConfig);
        // Attempts and pauses use up the virtual clock, so the little time that passed shows that
        // none were made.
        EXPECT_LT(clock.nowMs() - before, 500) << "no attempts at a device that is gone";
        EXPECT_FALSE(state.Connected);
        EXPECT_FALSE(state.Reading);
        EXPECT_EQ(state.CommandWord, word::kNone);
        EXPECT_FALSE(link.Port().isOpen());
        // The exchange reads the flag and clears it for the next case. It is set just when a log
        // read was cut, which tells the page to finish its rows.
        EXPECT_EQ(state.ReadCut.exchange(false), c.reading);
        EXPECT_EQ(state.TakeMessage(), c.message);
        if (c.reading) {
            EXPECT_GT(Frames().size(), 0u) << "the frames that came stay for the page";
        }
        log() = sim::LogMemory{};
        sim.clearLog();
    }
}

// Connected and idle, the device gone, then a word that reads or writes: one message, the one
// that names the port gone, never a "no answer" before it (the page shows each message it takes).
TEST_F(LinkThreadTest, AWordOnAPortThatIsGoneSaysOnlyThatThePortIsGone) {
    for (const std::int32_t w : {word::kReadLog, word::kReadConfig, word::kWriteConfig}) {
        SCOPED_TRACE(w);
        state.UseUsb = false;
        Connect();
        std::vector<std::string> messages;
        const auto take = [&] {
            if (std::string m = state.TakeMessage(); !m.empty()) messages.push_back(std::move(m));
        };
        // Takes a message that is already waiting when the port closes. Without this, a "no
        // answer" set earlier could be overwritten by the later text and go unseen here.
        tap->beforeClose = take;
        tap->readError = EIO;
        // The error stays for later reads too, so an attempt to repeat the request fails in the
        // same way.
        tap->readErrorStays = true;
        Carry(w);
        take();
        EXPECT_THAT(messages, ElementsAre("Disconnected:\nthe port COM5 is gone"));
        EXPECT_FALSE(state.Connected);
        // The hook refers to this round's message list, which ends with the round, while the tap
        // lives as long as the fixture. It has to be removed before then, as a later close would
        // call it.
        tap->beforeClose = nullptr;
        tap->readError = 0;
        tap->readErrorStays = false;
    }
}

TEST_F(LinkThreadTest, HartReadAsksForChunksInSequence) {
    log().fill(3, 40);
    state.UseUsb = false;
    Connect();
    Carry(word::kReadLog);
    ASSERT_TRUE(state.Reading);
    EXPECT_TRUE(log().outputs.empty()) << "no USB output over HART";
    Passes(12);
    std::vector<int> sequence;
    for (const sim::LoggedRequest& r : sim.requests())
        if (r.command() == 200) sequence.push_back(r.frame.data[0]);
    ASSERT_GE(sequence.size(), 8u);
    // The sequence number runs from 1 to 7 and goes back to 1, passing over 0. The first request
    // after the start of the read carries 2.
    EXPECT_THAT(std::vector<int>(sequence.begin(), sequence.begin() + 8),
                ElementsAre(2, 3, 4, 5, 6, 7, 1, 2));
    EXPECT_EQ(Frames().size(), 4u + 40u);
}

TEST_F(LinkThreadTest, HartReadBeforeItsFirmwareIsRefused) {
    // One day before 20120208, the first firmware that can be read over HART. Connecting still
    // works; it is the read that is refused, with a message that points to USB.
    Use(sim::Profile::logging(126, 2, 20120207));
    state.UseUsb = false;
    Connect();
    Carry(word::kReadLog);
    EXPECT_FALSE(state.Reading);
    EXPECT_EQ(state.TakeMessage(),
              "Device found:\nNK  (fw K120207A)\n\nUse USB for reading log (HART not supported)\n"
              "Firmware version K120208A or higher required");
}

TEST_F(LinkThreadTest, FaultyBytesAreSkippedAndACutFrameGoesAfterTwoSeconds) {
    const std::pair<int, float> item{11, 1.0f};
    auto bad = sim::DataFrameBytes(21, std::span(&item, 1));
    // Changing the last byte makes the frame fail its check while its length and start stay right.
    bad.back() ^= 0x5A;
    const auto good = sim::DataFrameBytes(22, std::span(&item, 1));
    auto cut = sim::DataFrameBytes(23, std::span(&item, 1));
    cut.resize(cut.size() - 3);
    log().appendData(sim::DataFrameBytes(20, std::span(&item, 1)), 20);
    log().appendData(bad, 21);
    log().appendData({0x0B, 0x02, 0xF0, 0x33, 0x00}, 21);  // garbage
    log().appendData(good, 22);
    log().appendData(cut, 23);
    Connect();
    state.ReadMask = 2;
    Carry(word::kReadLog);
    // Everything ahead of the cut frame has been dealt with by now: two frames queued, the bad
    // frame and the garbage dropped.
    EXPECT_EQ(link.StreamFill(), cut.size()) << "the cut frame waits for its rest";
    const std::int64_t start = clock.nowMs();
    while (link.StreamFill() > 0 && clock.nowMs() - start < 5000) link.RunPass();
    EXPECT_EQ(link.StreamFill(), 0u);
    // The 2 s count from the last byte, which came a little before start was taken, hence 1900 and
    // not 2000.
    EXPECT_GE(clock.nowMs() - start, 1900) << "kept until 2 s after the last byte";
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(FrameRuntime(frames[0]), 20u);
    EXPECT_EQ(FrameRuntime(frames[1]), 22u);
}

TEST_F(LinkThreadTest, AHartChunkThatDoesNotFitEmptiesTheBufferFirst) {
    // A 300-byte buffer: 251 bytes of noise wait for the rest of a frame, then a chunk of 166
    // bytes (more noise and a whole frame) does not fit beside them.
    LinkThread small{state,         queue,      ports,           clock, ByteTrace(folder.path(), false),
                     folder.path(), "17.01.09", std::size_t{300}};
    const std::pair<int, float> item{11, 2.0f};
    const auto frame = sim::DataFrameBytes(30, std::span(&item, 1));
    // The 400 noise bytes are split over two chunks: 251 in the first, 149 in the second with the
    // 17-byte frame behind them, 166 in all. Since 251 + 166 = 417 is over 300, the old bytes must
    // go before the new chunk is added, or the frame would be lost with them.
    log().appendData(std::vector<std::uint8_t>(400, 0x00), 30);
    log().appendData(frame, 30);
    state.UseUsb = false;
    state.ReadMask = 2;
    state.CommandWord = word::kConnect;
    // Carry drives the fixture's own link, so the passes of the small one are run by hand. Both
    // share the state and queue, but the fixture's link runs no pass in this test.
    for (int i = 0; i < 5 && state.CommandWord != word::kNone; ++i) small.RunPass();
    ASSERT_TRUE(state.Connected);
    state.CommandWord = word::kReadLog;
    for (int i = 0; i < 5; ++i) small.RunPass();
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(FrameRuntime(frames[0]), 30u);
    EXPECT_LE(small.StreamFill(), 300u);
}

TEST_F(LinkThreadTest, ReadWithAFailedRuntimeReadDoesNotStart) {
    Connect();
    // Silences just the read of the runtime at 11:96; other requests are still answered. Without
    // the runtime there is no time offset and no start position, so the old offset must stay and
    // no start command may go out.
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(11, 96));
    const std::uint32_t offset = state.TimeOffset;
    Carry(word::kReadLog, 2000);
    EXPECT_FALSE(state.Reading);
    EXPECT_EQ(state.TimeOffset, offset);
    EXPECT_EQ(state.TakeMessage(), "Log read not started:\nno answer from the device (COM5)");
    EXPECT_TRUE(log().logCommands.empty());
}

TEST_F(LinkThreadTest, EraseWaitsUntilTheTransmitterIsDone) {
    log().fill(3, 10);
    log().eraseBusyMs = 2500;
    Connect();
    const std::uint32_t eventHead = state.LogMemoryPositions[0];
    Carry(word::kEraseData);
    EXPECT_THAT(log().logCommands, ElementsAre(226));
    int polls = 0;
    for (const sim::LoggedRequest& r : sim.requests())
        if (r.command() == 151 && r.area() == 13 && r.address() == 84) ++polls;
    // The erase takes 2.5 s, so the polls at 1 s and 2 s find it busy and the one at 3 s finds it
    // done.
    EXPECT_EQ(polls, 3) << "at 1 s, 2 s and 3 s";
    EXPECT_EQ(state.LogMemoryPositions[2], state.LogMemoryPositions[3]) << "data head = tail";
    EXPECT_EQ(state.LogMemoryPositions[0], eventHead);
    // The event head and tail still differ, so erasing the data has left the events in place.
    EXPECT_NE(state.LogMemoryPositions[0], state.LogMemoryPositions[1]);
}

TEST_F(LinkThreadTest, RawDumpWritesTheFirst8192BytesOfArea3) {
    // i * 7 alone repeats every 256 bytes; adding i / 256 makes the blocks differ. Address 0 holds
    // 0 and address 256 holds 1, so a page written in the wrong place shows up.
    for (int i = 0; i < 8192; ++i)
        sim.state().memory.setByte(3, i, static_cast<std::uint8_t>(i * 7 + i / 256));
    Connect();
    Carry(word::kRawDump, 2000);
    QFile file(folder.filePath("RAW.DAT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto want = sim.state().memory.bytes(3, 0, 8192);
    ASSERT_EQ(bytes.size(), 8192);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), reinterpret_cast<const std::uint8_t*>(bytes.data())));
    EXPECT_FALSE(state.MessagePending);
}

TEST_F(LinkThreadTest, RawDumpMarksAFailedPageAndNamesIt) {
    Connect();
    // Pages are 32 bytes, so address 64 is page 2, the number in the message. The failed page
    // keeps its place in the file as FF bytes, so the pages after it stay at their own addresses.
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 64));
    Carry(word::kRawDump, 2000);
    QFile file(folder.filePath("RAW.DAT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 8192);
    EXPECT_EQ(bytes.mid(64, 32), QByteArray(32, '\xFF'));
    // Page 1 was read just before, so this rules out its bytes being written a second time for the
    // failed page.
    const auto page1 = sim.state().memory.bytes(3, 32, 32);
    EXPECT_NE(bytes.mid(64, 32), QByteArray(reinterpret_cast<const char*>(page1.data()), 32));
    EXPECT_EQ(state.TakeMessage(), "RAW.DAT: pages not read (written as FF):\n2");
}

TEST_F(LinkThreadTest, DisconnectClosesThePort) {
    Connect();
    Carry(word::kDisconnect);
    EXPECT_FALSE(state.Connected);
    EXPECT_FALSE(link.Port().isOpen());
}

TEST_F(LinkThreadTest, ConfigurationWriteTakesTheImageFromItsFifthByte) {
    Use(sim::Profile::logging(126, 2, 20120614));
    Connect();
    {
        // The lock ends with this block, before Carry runs the passes on the same thread, where
        // taking it a second time would block.
        std::lock_guard lock(state.Lock);
        for (std::size_t i = 0; i < kLoggingConfigSize; ++i)
            state.LoggingConfig[i] = static_cast<std::uint8_t>(i);
        state.LoggingConfig[5] = 1;   // storage mode
        state.LoggingConfig[6] = 14;  // storage interval
    }
    Carry(word::kWriteConfig);
    // The image starts at 868 but the write starts at 872 with 8 bytes, so image bytes 4 to 11 go
    // out and the first four are left alone. That gives 4, then the 1 and 14 set above, then 7 to
    // 11.
    ASSERT_THAT(MemoryRequests(), ElementsAre("150 3:872/8")) << "the short configuration";
    EXPECT_THAT(sim.requests()[0].written(), ElementsAre(4, 1, 14, 7, 8, 9, 10, 11));

    sim.clearLog();
    {
        std::lock_guard lock(state.Lock);
        // Code 14 is the longest interval, one day; from 15 on the codes stand for intervals below
        // a second. The refusal comes before any request is sent.
        state.LoggingConfig[6] = 15;
    }
    Carry(word::kWriteConfig);
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(state.TakeMessage(),
              "Device found:\nNK  (fw K120614A)\n\nStorage intervals shorter than 1 s not supported\n"
              "Firmware version K120518A or higher required");
}

TEST_F(LinkThreadTest, FixedValueIsWrittenAtTheNextPass) {
    Connect();
    // The value is stored before the flag, so that a pass which sees the flag finds the new value.
    // No command word is involved.
    state.FixedFuValue = 12.5f;
    state.FixedFuPending = true;
    link.RunPass();
    EXPECT_FALSE(state.FixedFuPending);
    EXPECT_EQ(sim.state().memory.f32(13, 16), 12.5f);
}

TEST_F(LinkThreadTest, PortListNamesTheFamilyBehindALinkedPort) {
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath("ports"));
    QFile link5(data.filePath("ports/COM5"));
    ASSERT_TRUE(link5.open(QIODevice::WriteOnly));
    link5.close();
    // The probe as the log page runs it, with this test carrying out the thread's passes.
    const auto probe = [this](int index) {
        // The type is valid once Carry returns, because the word is done by then. A real page has
        // to wait for the word in the same way.
        state.UseUsb = true;
        state.PortIndex = index;
        Carry(word::kProbe);
        return static_cast<int>(state.DeviceType);
    };
    PortListState list;
    list.FillPortList(platform::SerialPortNames("/no/such/sys", data.path()), probe);
    EXPECT_THAT(list.Entries(), ElementsAre("COM5    USB   Tervik NK/NQT"));

    // The empty fill in between makes the list forget the port, so when the file is back it is
    // probed again and shows the new type instead of the remembered family.
    ASSERT_TRUE(QFile::remove(data.filePath("ports/COM5")));
    list.FillPortList(platform::SerialPortNames("/no/such/sys", data.path()), probe);
    EXPECT_TRUE(list.Entries().empty());
    Use(sim::Profile::logging(125));
    ASSERT_TRUE(link5.open(QIODevice::WriteOnly));
    link5.close();
    list.FillPortList(platform::SerialPortNames("/no/such/sys", data.path()), probe);
    EXPECT_THAT(list.Entries(), ElementsAre("COM5    USB   ")) << "type 125: no family";
}

// The thread at rest runs no pass at all (no periodic wake-up) until a page gives it work; a word
// that needs a connection it no longer has is handed back instead of waiting for ever.
TEST(LinkThreadAtRest, SleepsUntilGivenWorkAndHandsBackWhatItCannotDo) {
    using namespace std::chrono_literals;
    QTemporaryDir folder;
    platform::VirtualClock clock;
    platform::SerialPorts ports;
    LinkState state;
    FrameQueue queue{16};
    LinkThread link{state, queue, ports, clock, ByteTrace(folder.path(), false), folder.path(), "17.01.09"};
    // Waits in real time, at most 250 x 20 ms = 5 s, since here the thread itself runs the passes.
    const auto waitForNoWord = [&] {
        for (int i = 0; i < 250 && state.CommandWord != word::kNone; ++i) std::this_thread::sleep_for(20ms);
        return state.CommandWord == word::kNone;
    };
    ASSERT_TRUE(link.Start());
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(link.PassCount(), 0) << "no pass without work";

    ASSERT_TRUE(state.SetCommand(word::kProbe));  // a port that is not there: the probe fails
    ASSERT_TRUE(waitForNoWord());
    // The failed probe has left no connection. The word must still return to kNone, or a page
    // waiting for it would hang.
    ASSERT_TRUE(state.SetCommand(word::kReadLog));
    ASSERT_TRUE(waitForNoWord()) << "a read without a connection is handed back";
    // At least one pass for each of the two words. The count is taken after both are done, so a
    // later change would mean that the thread woke up without work.
    const long passes = link.PassCount();
    EXPECT_GE(passes, 2);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(link.PassCount(), passes) << "asleep again";
    link.Close();
}

TEST(PortListState, ListsPortsWithTheirFamiliesAndProbesOnlyNewOnes) {
    PortListState list;
    std::vector<int> probed;
    int typeBehind = 127;
    const auto probe = [&](int i) {
        probed.push_back(i);
        return typeBehind;
    };
    EXPECT_TRUE(list.FillPortList(
        {"Communications Port (COM12)", "USB Serial Port (COM3)", "Linked Port (COM7)"}, probe));
    // Entries are ordered by port number and not as text, which would put COM12 before COM3. The
    // plain communications port is listed as serial and is not probed, so just indexes 2 and 6
    // reach the probe.
    EXPECT_THAT(list.Entries(), ElementsAre("COM3    USB   Tervik N-series", "COM7    USB   Tervik N-series",
                                            "COM12  Serial"));
    EXPECT_THAT(list.PortIndex(), ElementsAre(2, 6, 11));
    EXPECT_THAT(probed, ElementsAre(2, 6));

    // The result tells whether the list changed; known ports keep their family without another
    // probe.
    EXPECT_FALSE(list.FillPortList(
        {"Communications Port (COM12)", "USB Serial Port (COM3)", "Linked Port (COM7)"}, probe))
        << "nothing changed";
    EXPECT_THAT(probed, ElementsAre(2, 6));

    EXPECT_TRUE(list.FillPortList({"Communications Port (COM12)", "Linked Port (COM7)"}, probe));
    EXPECT_THAT(list.Entries(), ElementsAre("COM7    USB   Tervik N-series", "COM12  Serial"));
    typeBehind = 125;
    EXPECT_TRUE(list.FillPortList(
        {"Communications Port (COM12)", "USB Serial Port (COM3)", "Linked Port (COM7)"}, probe));
    // The list of probes grows over the whole test: 2 and 6 from the first fill, then 2 again, as
    // COM3 was forgotten when it went missing. COM7 stayed and is not asked again.
    EXPECT_THAT(probed, ElementsAre(2, 6, 2)) << "a returning port is probed again";
    EXPECT_EQ(list.Entries()[0], "COM3    USB   ");
    typeBehind = 126;
    list.FillPortList({"USB Serial Port (COM30)"}, probe);
    EXPECT_THAT(list.Entries(), ElementsAre("COM30  USB   Tervik NK/NQT"));
    // Looks up by port index, so 29 stands for COM30, which is the first entry.
    EXPECT_EQ(list.EntryOf(29), 0);
}

}  // namespace
