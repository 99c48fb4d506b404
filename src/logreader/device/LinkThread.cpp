/*
 * Runs the link to the transmitter as a loop on its own pthread: sleep until there is work, then
 * make one pass. A pass reads the command word that the pages left in the shared state and carries
 * it out over HART or USB. Clearing that word is how the pages learn that the command is over, so
 * results and flags are mostly set before it goes. A connection must stand before configuration,
 * erase and log commands can run. While a log is read, each connected pass that gets that far adds
 * bytes to one buffer and cuts complete frames out of it for the queue.
 */
#include "logreader/device/LinkThread.h"

#include <QDir>
#include <algorithm>
#include <bit>
#include <cstdio>

#include "logreader/device/FirmwareUpdate.h"
#include "logreader/link/DeviceText.h"
#include "logreader/log/LogFrame.h"
#include "logreader/log/TimeHelpers.h"
#include "logreader/program/FerveloContext.h"
#include "logreader/program/TProjectRCVersion.h"
#include "platform/AtomicFile.h"

namespace {

constexpr std::int64_t kPassSleepMs = 10;
// Used twice: as the wait of a connected pass that reads no log, and as the longest single step of
// Pause, so it also bounds how late a waiting thread notices closing_.
constexpr std::int64_t kIdleSleepMs = 100;
constexpr std::int64_t kKeepAliveEveryMs = 1000;
constexpr std::int64_t kStaleStreamMs = 2000;
constexpr int kStreamControlRepeats = 5;
// About 180 ms of the USB stream at 115200 baud.
constexpr std::size_t kUsbBytesPerPass = 2048;

// Transmitter memory.
constexpr std::uint16_t kConfigArea = 3;
// The read and write constants describe one image and must change together. Its byte 0 lies at
// 868, and writing starts at byte 4, which gives 868 + 4 = 872. Both lengths then end where the
// reads end: 4 + 41 = 45 for the long form, 4 + 8 = 12 for the short one. The first four bytes are
// read but not written back.
constexpr std::uint32_t kConfigReadAddress = 868;
constexpr std::uint32_t kConfigWriteAddress = 872;
constexpr std::uint8_t kLongConfigRead = 45, kShortConfigRead = 12;
constexpr std::uint8_t kLongConfigWrite = 41, kShortConfigWrite = 8;
constexpr std::size_t kConfigWriteFrom = 4;
constexpr std::size_t kStorageModeByte = 5, kStorageIntervalByte = 6;
constexpr std::uint16_t kRuntimeArea = 11;
constexpr std::uint32_t kRuntimeAddress = 96;
constexpr std::uint16_t kFirmwareArea = 12;
constexpr std::uint32_t kFirmwareAddress = 0;
constexpr std::uint32_t kPositionsAddress = 216;
constexpr std::uint16_t kLogArea = 13;
constexpr std::uint32_t kFixedFuAddress = 16;
constexpr std::uint32_t kOutputAddress = 72;
constexpr std::uint32_t kLogCommandAddress = 84;
constexpr std::uint8_t kStreamOverUsb = 2, kOutputOff = 0;
constexpr std::uint8_t kReadRequestSize = 16;
constexpr std::size_t kRawPages = 256, kRawPageSize = 32;
constexpr int kErasePolls = 10;

// Firmware dates that open features.
constexpr std::uint32_t kLogOnType126 = 20100223;
// Dates are plain numbers in year, month, day order, so >= compares their age. A date that was not
// read is 0 and lies below all of these limits.
constexpr std::uint32_t kLogOnRevision5 = 20111115;
constexpr std::uint32_t kHartLogRead = 20120208;
constexpr std::uint32_t kLongConfig = 20120615;
constexpr std::uint32_t kKeepAlive = 20121022;

// A month counts as 31 days: 31 * 86,400 = 2,678,400.
constexpr std::uint32_t kSecondsOfMonth = 2'678'400, kSecondsOfDay = 86'400, kSecondsOfHour = 3'600;
constexpr std::uint32_t kSecondsOfMinute = 60;

// The pattern may hold at most two %s. With one, b is passed and ignored, as printf allows.
// Results longer than 511 characters are cut.
std::string Format(const char* pattern, const std::string& a, const std::string& b = {}) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, a.c_str(), b.c_str());
    return text;
}

std::string WithPort(const char* pattern, int port) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, port);
    return text;
}

std::string MinimumFirmware(const char* version) {
    return Format("\nFirmware version %s or higher required", version);
}

}  // namespace

// hart_ keeps working through port_, so port_ has to stay declared before hart_ in the class:
// members are built in declaration order. stream_ gets its full size here and does not grow later;
// fill_ says how much of it is in use.
LinkThread::LinkThread(LinkState& state, FrameQueue& queue, const platform::SerialPorts& ports,
                       platform::Clock& clock, ByteTrace trace, QString workingFolder, QString productVersion,
                       std::size_t streamBufferSize)
    : state_(state),
      queue_(queue),
      clock_(clock),
      workingFolder_(std::move(workingFolder)),
      productVersion_(std::move(productVersion)),
      port_(ports, clock, std::move(trace)),
      hart_(port_, clock),
      stream_(streamBufferSize) {}

LinkThread::LinkThread(FerveloContext& ctx, LinkState& state)
    : LinkThread(state, ctx.frameQueue(), ctx.services().serialPorts, *ctx.services().clock,
                 ByteTrace(ctx.workingFolder, ctx.settings.Dump), ctx.workingFolder, ProductVersionText()) {}

// The thread works on the members, so it has to be joined before they are destroyed.
LinkThread::~LinkThread() {
    Close();
}

bool LinkThread::Start() {
    if (started_) return true;
    // Cleared before the thread exists; after an earlier Close the new thread would otherwise
    // leave Main at once.
    closing_ = false;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kStackSize);
    started_ = pthread_create(&thread_, &attr, &LinkThread::Main, this) == 0;
    pthread_attr_destroy(&attr);
    // Named, so that the system's tools (ps -L, top -H, /proc) tell it from the window thread.
    if (started_) pthread_setname_np(thread_, "fervelo-link");
    return started_;
}

// closing_ is set before the wake-up because the sleeping thread tests it when it wakes. Clearing
// started_ after the join lets the destructor call this again after an explicit Close, and lets
// Start begin anew.
void LinkThread::Close() {
    closing_ = true;
    state_.Wake();
    if (started_) {
        pthread_join(thread_, nullptr);
        started_ = false;
    }
}

// closing_ is tested a second time after the wait, since the wait also ends for closing and no
// pass should begin then.
void* LinkThread::Main(void* self) {
    auto* t = static_cast<LinkThread*>(self);
    while (!t->closing_) {
        t->WaitForWork();
        if (t->closing_) break;
        ++t->passes_;
        t->RunPass();
    }
    return nullptr;
}

// Reading and the fixed value count only while connected. Without that test, a value left pending
// after a disconnect would keep the loop spinning, because RunPass does nothing for it without a
// connection.
bool LinkThread::HasWork() const {
    if (state_.CommandWord != word::kNone) return true;
    return state_.Connected && (state_.Reading || state_.FixedFuPending);
}

void LinkThread::WaitForWork() {
    std::unique_lock lock(state_.WakeLock);
    state_.WakeUp.wait(lock, [this] { return closing_ || HasWork(); });
}

void LinkThread::Pause(std::int64_t ms) {
    // In short steps, so that closing never waits long.
    while (ms > 0 && !closing_) {
        const std::int64_t step = std::min<std::int64_t>(ms, kIdleSleepMs);
        clock_.sleepMs(step);
        ms -= step;
    }
}

// The word is copied once at the start. The firmware update is the one word that goes to
// ConnectedPass without a connection.
void LinkThread::RunPass() {
    Pause(kPassSleepMs);
    if (closing_) return;
    const std::int32_t w = state_.CommandWord;
    if (state_.Connected || w == word::kFirmwareUpdate)
        ConnectedPass();
    else if (w == word::kConnect || w == word::kProbe)
        ConnectOrProbe(w);
    else if (w != word::kNone)
        Finish();  // a word for a connection that is gone: nothing can carry it out, the pages get it back
    // Connected is tested too, so a handler that already called LosePort does not cause a second
    // message.
    if (state_.Connected && port_.Lost()) LosePort();
    // Tests the copy w, because the handlers have usually cleared CommandWord by now. The other
    // two flags bring the pages news that no command asked for, such as a read cut by a lost port.
    if ((w != word::kNone || state_.MessagePending || state_.ReadCut) && state_.NotifyPages)
        state_.NotifyPages();
}

void LinkThread::Finish(bool refresh) {
    state_.CommandWord = word::kNone;
    if (refresh) state_.RefreshRequest = true;
}

// Size is the width of one element and count the number of elements: ReadPositions asks for 4 and
// 4 and takes 16 bytes. The data lands in hart_.ReadResult.Data, which the next read uses again,
// so callers take it out at once.
bool LinkThread::ReadMemory(std::uint16_t area, std::uint32_t address, std::uint8_t size,
                            std::uint8_t count) {
    hart_.MemoryRead.Access = {area, address, size, count};
    return hart_.HartTransaction(151) == 0;
}

bool LinkThread::WriteMemory(std::uint16_t area, std::uint32_t address, std::uint8_t size,
                             std::uint8_t count) {
    // The caller must have put the data into MemoryWrite.Payload before this point.
    hart_.MemoryWrite.Access = {area, address, size, count};
    // A write answered with a response code was refused: only 0 says it was made.
    return hart_.HartTransaction(150) == 0 && hart_.Done();
}

// Uses Payload[0], so a longer request prepared in the same buffer has to be sent before this is
// called.
bool LinkThread::WriteByte(std::uint16_t area, std::uint32_t address, std::uint8_t value) {
    hart_.MemoryWrite.Payload[0] = value;
    return WriteMemory(area, address, 1, 1);
}

// Takes four 32-bit values, lowest byte first: bytes 10 02 00 00 (hex) give 0x210 = 528. When the
// read fails, the positions keep their earlier values.
bool LinkThread::ReadPositions() {
    if (!ReadMemory(kFirmwareArea, kPositionsAddress, 4, 4)) return false;
    const auto& d = hart_.ReadResult.Data;
    for (std::size_t i = 0; i < 4; ++i)
        state_.LogMemoryPositions[i] = std::uint32_t{d[4 * i]} | std::uint32_t{d[4 * i + 1]} << 8 |
                                       std::uint32_t{d[4 * i + 2]} << 16 | std::uint32_t{d[4 * i + 3]} << 24;
    return true;
}

std::string LinkThread::DeviceTextNow() const {
    return DeviceText(state_.HardwareRevision, state_.DeviceType, state_.FirmwareDate, state_.FirmwareLetter);
}

// --- connect and probe ---

void LinkThread::ConnectOrProbe(std::int32_t w) {
    // Both words share the path up to the identified device. A probe then closes the port again,
    // while a connect goes on to check log support and runs straight into the first connected
    // pass.
    state_.Online = false;
    port_.PortIndex = state_.PortIndex;
    if (!port_.OpenPort(state_.UseUsb)) {
        if (w == word::kConnect) state_.PostMessage(WithPort("Cannot open port\n(COM%d)", PortNumber()));
        FailConnect();
        return;
    }
    // Whatever the transmitter still sends (a stream left running) goes.
    std::size_t count = 0;
    port_.PortRead(stream_, count);
    // The read above used the start of stream_ as a place to throw bytes away, so nothing in the
    // buffer counts as log data any more.
    fill_ = 0;
    queue_.ClearStore();

    // Cleared before command 0 because the result of the transaction is not used: with no answer,
    // the maker code of an earlier device would still stand here and could pass the test below.
    hart_.Identity.Bytes[1] = 0;
    hart_.HartTransaction(0);
    const std::uint8_t maker = hart_.Identity.Bytes[1];
    const std::uint8_t type = hart_.Identity.Bytes[2];
    if (maker != KALVENTO_MAKER_CODE || type < 125 || type > 127) {
        // A probe is the port list's own look behind a port, which the user did not ask for: the
        // list shows what it found, and no box appears.
        if (w == word::kConnect) state_.PostMessage(WithPort("Device not found\n(COM%d)", PortNumber()));
        FailConnect();
        return;
    }
    // The revision sits in the upper five bits and the lower three are dropped: 0x30 gives 6, and
    // 0xC0 gives 24.
    std::uint8_t revision = hart_.Identity.Bytes[7] >> 3;
    state_.DeviceType = type;
    state_.HardwareRevision = revision;
    hart_.DeviceType = type;

    // Stays 0 when the model is not asked for its date or the read fails. Each later date test
    // then treats the feature as missing.
    state_.FirmwareDate = 0;
    if ((type == 127 && revision >= 6) || (type == 126 && revision >= 2) || type == 125) {
        if (ReadMemory(kFirmwareArea, kFirmwareAddress, 1, 5)) {
            const auto& d = hart_.ReadResult.Data;
            state_.FirmwareDate = std::uint32_t{d[0]} | std::uint32_t{d[1]} << 8 | std::uint32_t{d[2]} << 16 |
                                  std::uint32_t{d[3]} << 24;
            state_.FirmwareLetter = d[4];
        }
    }
    // Revision 24 can turn out to be revision 5. This has to follow the date read above, which
    // takes 24 because it is at least 6 but would not take a type 127 with revision 5. The two
    // answer bytes are cleared first, so an unanswered query leaves the revision at 24.
    if (type == 127 && revision == 24) {
        hart_.Query.Request = 1;
        hart_.Query.Answer[1] = hart_.Query.Answer[2] = 0;
        hart_.HartTransaction(206);
        if (hart_.Query.Answer[1] == 1 && hart_.Query.Answer[2] == 4) state_.HardwareRevision = revision = 5;
    }

    // Type, revision and date stay in the state as the result of the probe, whereas FailConnect
    // sets type and revision to 0. Finish is not used, so no refresh is requested.
    if (w == word::kProbe) {
        port_.ClosePort();
        state_.CommandWord = word::kNone;
        state_.Connected = false;
        return;
    }

    const std::uint32_t date = state_.FirmwareDate;
    const bool logs = (type == 126 && date >= kLogOnType126) || (revision == 5 && date >= kLogOnRevision5) ||
                      (type == 127 && revision == 6) || type == 125;
    if (!logs) {
        if (type == 126 || revision == 5)
            state_.PostMessage(Format("Device found:\n%s\n\nLog not supported%s", DeviceTextNow(),
                                      MinimumFirmware(type == 126 ? "K100223A" : "N111115A")));
        else
            state_.PostMessage(Format("Device found:\n%s\n\nLog not supported", DeviceTextNow()));
        FailConnect();
        return;
    }

    // A failure does not stop the connect: the positions are read again with the configuration,
    // and StartRead insists on them before a log read.
    ReadPositions();

    const QString when = FormatDateTime(PcTimeNow(clock_), false, false);
    const std::string text = QStringLiteral("Fervelo %1 %2 COM%3, Time=%4")
                                 .arg(productVersion_, state_.UseUsb ? "USB" : "HART")
                                 .arg(PortNumber())
                                 .arg(when)
                                 .toStdString();
    IdentificationRecord& id = hart_.Identification;
    // Emptied first, so that a short text leaves no tail of an earlier, longer one behind it.
    id = IdentificationRecord{};
    id.TextLength = static_cast<std::uint16_t>(text.size() % 256);
    std::copy_n(text.begin(), std::min(text.size(), id.Text.size()), id.Text.begin());
    hart_.HartTransaction(199);

    state_.LogZoneOffset = CurrentUtcOffset();
    state_.LongConfiguration = date >= kLongConfig;
    // The word goes from connect directly to read-configuration, never through none. The pages
    // therefore do not see the command done until ConnectedPass has also tried to read the
    // configuration.
    state_.CommandWord = word::kReadConfig;
    state_.Connected = true;
    ConnectedPass();
}

// Used by failed probes as well; type 0 is what tells that no usable device was found.
void LinkThread::FailConnect() {
    port_.ClosePort();
    Finish();
    state_.Connected = false;
    state_.DeviceType = 0;
    state_.HardwareRevision = 0;
}

// --- the connected pass ---

void LinkThread::ConnectedPass() {
    // A branch that does not return falls through on purpose, so that a pending fixed value and a
    // running stream still get their turn in this pass. The tests use w because an earlier branch
    // may have cleared CommandWord.
    const std::int32_t w = state_.CommandWord;
    if (w == word::kDisconnect) {
        port_.ClosePort();
        Finish();
        state_.Connected = false;
        return;
    }
    if (w == word::kReadConfig) {
        ReadConfiguration();
        Finish();
    }
    // False comes back only for a refusal because of old firmware. A write that failed returns
    // true and the pass goes on.
    if (w == word::kWriteConfig && !WriteConfiguration()) return;
    if (w >= word::kEraseEvents && w <= word::kEraseBoth) Erase(w);
    if (w == word::kReadLog || w == word::kOnline) {
        // Only HART needs the date. A date of 0 is refused here as well.
        if (!state_.UseUsb && state_.FirmwareDate < kHartLogRead) {
            RefuseOldFirmware("Use USB for reading log (HART not supported)", "K120208A", "N120208A");
            return;
        }
        StartRead(w);
    }
    if (w == word::kStop && state_.Reading) StopRead();
    if (w == word::kRawDump) RawDump();
    if (w == word::kFirmwareUpdate) {
        FirmwareUpdate();
        return;
    }
    if (w == word::kWriteFunctions || w == word::kReadFunctions) {
        state_.RefreshRequest = true;
        if (Hooks.SpecialFunctions) Hooks.SpecialFunctions(w, hart_, PortNumber());
        Finish();
        // The dialog that set the word tells what was not written or read, and that the port
        // went: a second box would tell of the same loss.
        if (port_.Lost()) return LosePort(false);
    }
    if (state_.FixedFuPending) {
        // The raw four bytes go out lowest first: a bit pattern of 0x3F800000 is sent as 00 00 80
        // 3F.
        const auto bits = std::bit_cast<std::uint32_t>(state_.FixedFuValue.load());
        for (int i = 0; i < 4; ++i) hart_.MemoryWrite.Payload[i] = static_cast<std::uint8_t>(bits >> (8 * i));
        if (!WriteMemory(kLogArea, kFixedFuAddress, 4, 1)) PostFailure("Fixed FU not written:");
        // Cleared after a failure too, so the value is tried once and not again with each pass.
        state_.FixedFuPending = false;
    }
    if (!state_.Reading) {
        Pause(kIdleSleepMs);
        return;
    }
    TakeStream();
}

// Clears the word itself, so callers return without calling Finish.
void LinkThread::RefuseOldFirmware(const char* what, const char* forType126, const char* forOthers) {
    const std::string text = Format("Device found:\n%s\n\n", DeviceTextNow()) + what +
                             MinimumFirmware(state_.DeviceType == 126 ? forType126 : forOthers);
    state_.CommandWord = word::kNone;
    state_.PostMessage(text);
    state_.RefreshRequest = true;
}

bool LinkThread::ReadConfiguration() {
    const bool longConfig = state_.LongConfiguration;
    const bool read =
        ReadMemory(kConfigArea, kConfigReadAddress, 1, longConfig ? kLongConfigRead : kShortConfigRead);
    if (read) {
        // Held for the copy and the hook only, not for the transaction before it, so that pages
        // waiting for the lock do not wait for the device.
        std::lock_guard lock(state_.Lock);
        // A short read leaves the bytes past its end as earlier reads left them.
        const std::size_t n = longConfig ? kLongConfigRead : kShortConfigRead;
        std::copy_n(hart_.ReadResult.Data.begin(), n, state_.LoggingConfig.begin());
        if (Hooks.ConfigToItemRates) Hooks.ConfigToItemRates();
    } else {
        state_.ConfigNotRead = true;
        PostFailure("Logging configuration not read:");
    }
    // Both run whether or not the configuration came, and the return value speaks for the
    // configuration alone.
    hart_.HartTransaction(3);
    ReadPositions();
    return read;
}

// Interval codes from 15 up need the long form, so they are refused before the general range test:
// code 15 with a short configuration ends in the firmware message, while code 21 with a long one
// is reported as not supported.
bool LinkThread::WriteConfiguration() {
    const bool longConfig = state_.LongConfiguration;
    std::unique_lock lock(state_.Lock);
    const std::uint8_t mode = state_.LoggingConfig[kStorageModeByte];
    const std::uint8_t interval = state_.LoggingConfig[kStorageIntervalByte];
    if (!longConfig && interval >= 15) {
        lock.unlock();
        state_.ConfigNotWritten = true;
        RefuseOldFirmware("Storage intervals shorter than 1 s not supported", "K120518A", "N120518A");
        return false;
    }
    if (mode <= 2 && interval <= 20) {
        // Has to come before the copy, so that the rates chosen in the pages are in the bytes that
        // are sent.
        if (Hooks.ItemRatesToConfig) Hooks.ItemRatesToConfig();
        const std::uint8_t n = longConfig ? kLongConfigWrite : kShortConfigWrite;
        std::copy_n(state_.LoggingConfig.begin() + kConfigWriteFrom, n, hart_.MemoryWrite.Payload.begin());
        lock.unlock();
        if (WriteMemory(kConfigArea, kConfigWriteAddress, 1, n)) {
            state_.ConfigWritten = true;
        } else {
            state_.ConfigNotWritten = true;
            PostFailure("Configuration not written:");
        }
    } else {
        lock.unlock();
        state_.ConfigNotWritten = true;
        state_.PostMessage(mode > 2 ? "Configuration not written:\nstorage mode not supported"
                                    : "Configuration not written:\nstorage interval not supported");
    }
    Finish();
    return true;
}

// The word's own number is the command byte that is sent. The transmitter sets that byte back to 0
// when it is done, which the loop polls for. The pauses add up to at most 1 + 10 + 0.5 = 11.5 s,
// plus the transactions, and the positions are read anew because an erase changes them.
void LinkThread::Erase(std::int32_t w) {
    if (!WriteByte(kLogArea, kLogCommandAddress, static_cast<std::uint8_t>(w))) {
        // Nothing to wait for: the transmitter did not take the erase.
        PostFailure("Log not erased:");
        Finish();
        return;
    }
    Pause(1000);
    for (int i = 0; i < kErasePolls && !closing_; ++i) {
        if (ReadMemory(kLogArea, kLogCommandAddress, 1, 1) && hart_.ReadResult.Data[0] == 0) break;
        Pause(1000);
    }
    Pause(500);
    ReadPositions();
    Finish();
}

void LinkThread::StartRead(std::int32_t w) {
    // Dates computed from a runtime that was not read would be wrong: no read starts then.
    const bool positions = ReadPositions();
    const std::uint32_t pcTime = static_cast<std::uint32_t>(PcTimeNow(clock_));
    if (!positions || !ReadMemory(kRuntimeArea, kRuntimeAddress, 4, 1)) {
        PostFailure("Log read not started:");
        Finish();
        return;
    }
    const auto& d = hart_.ReadResult.Data;
    const std::uint32_t runtime = std::uint32_t{d[0]} | std::uint32_t{d[1]} << 8 | std::uint32_t{d[2]} << 16 |
                                  std::uint32_t{d[3]} << 24;
    // The PC time at which the runtime was 0. With a PC time of 1,000,000 and a runtime of 4,000
    // it is 996,000.
    const std::uint32_t offset = pcTime - runtime;
    state_.TimeOffset = offset;

    const std::int32_t mode = state_.RangeMode;
    std::uint32_t start = 0;
    // Turns a PC time into a runtime, with 0 for anything before the runtime began. With the
    // offset 996,000, the last hour starts at 996,400 and gives 400, while the last day starts at
    // 913,600 and gives 0, the whole log.
    const auto since = [&](std::uint32_t pc) { return pc > offset ? pc - offset : 0u; };
    switch (mode) {
        case range::kDateFrom:
            start = since(state_.RangeValue);
            break;
        case range::kRuntimeFrom:
            start = state_.RangeValue;
            break;
        case range::kLastMonth:
            start = since(pcTime - kSecondsOfMonth);
            break;
        case range::kLastDay:
            start = since(pcTime - kSecondsOfDay);
            break;
        case range::kLastHour:
            start = since(pcTime - kSecondsOfHour);
            break;
        case range::kLastMinute:
            start = since(pcTime - kSecondsOfMinute);
            break;
        default:
            break;
    }
    // The request in the write buffer: bytes 2, 3, 8..11 and 13..15 keep what the buffer held.
    auto& request = hart_.MemoryWrite.Payload;
    request[0] = 0;
    request[1] = state_.ReadMask;
    for (int i = 0; i < 4; ++i) request[4 + i] = static_cast<std::uint8_t>(start >> (8 * i));
    state_.RequestedStart = start;
    if (Hooks.ReadStarted) Hooks.ReadStarted();
    if (w == word::kReadLog) {
        if (Hooks.FitTimeScale) Hooks.FitTimeScale();
        // 2 goes with a start computed from a range and 1 with all other modes. The test relies on
        // the other modes of the switch having values between these two.
        request[12] = mode >= range::kDateFrom && mode <= range::kLastMinute ? 2 : 1;
        // Sent with command byte 0, and before the WriteByte calls below, which reuse Payload[0].
        // The command itself follows last, when the start, the mask and the output are already in
        // place.
        WriteMemory(kLogArea, kLogCommandAddress, 1, kReadRequestSize);
    }
    sequence_ = 8;
    if (state_.UseUsb) {
        WriteByte(kLogArea, kOutputAddress, kStreamOverUsb);
        if (state_.FirmwareDate >= kKeepAlive) {
            for (int i = 0; i < kStreamControlRepeats; ++i) port_.SendKeepAlive(true);
            lastKeepAliveMs_ = clock_.nowMs();
        }
    }
    // Overwrites the first byte of the request: 1 starts the log read, 4 the online read, for
    // which no request was sent.
    WriteByte(kLogArea, kLogCommandAddress, w == word::kReadLog ? 1 : 4);
    fill_ = 0;
    chunkUnanswered_ = false;
    lastDataMs_ = clock_.nowMs();
    if (w == word::kOnline) state_.Online = true;
    // Reading before the word goes: a page that sees the word done sees whether the read began.
    state_.Reading = true;
    state_.CommandWord = word::kNone;
}

void LinkThread::StopUsbStream() {
    if (state_.UseUsb && state_.FirmwareDate >= kKeepAlive)
        for (int i = 0; i < kStreamControlRepeats; ++i) port_.SendKeepAlive(false);
}

void LinkThread::StopRead() {
    StopUsbStream();
    WriteByte(kLogArea, kOutputAddress, kOutputOff);
    // Any answer, a refusal too, says the transmitter is there.
    const bool answered = hart_.ResponseCode >= 0;
    if (port_.Lost()) return LosePort();
    // Over HART the transmitter says when it has nothing more (a chunk answer without bytes); a
    // read whose last chunk request went unanswered, or a USB transmitter that no longer answers,
    // was cut short.
    const bool silent = state_.UseUsb ? !answered : chunkUnanswered_;
    // As in StartRead, Reading changes before the word goes, so a page that sees the stop done
    // also sees that no read runs.
    state_.Reading = false;
    state_.CommandWord = word::kNone;
    state_.Online = false;
    if (silent)
        state_.PostMessage(WithPort(
            "Log read ended:\nno answer from the device (COM%d),\nthe log may be incomplete", PortNumber()));
    state_.RefreshRequest = true;
}

// The reason comes from the latest transaction, so this has to be called before the next one
// starts.
void LinkThread::PostFailure(const char* what) {
    // A port that is gone is no silent device: the pass ends with LosePort, whose one message
    // names the port.
    if (!port_.Lost()) state_.PostMessage(std::string(what) + "\n" + hart_.FailureText(PortNumber()));
}

void LinkThread::LosePort(bool tell) {
    // Remembered before the flags are cleared: it decides on ReadCut and on which message is
    // posted.
    const bool reading = state_.Reading;
    port_.ClosePort();
    state_.Reading = false;
    state_.Online = false;
    state_.Connected = false;
    state_.CommandWord = word::kNone;
    if (reading) state_.ReadCut = true;
    if (tell)
        state_.PostMessage(
            WithPort(reading ? "Log read ended:\nthe port COM%d is gone,\nthe log may be incomplete"
                             : "Disconnected:\nthe port COM%d is gone",
                     PortNumber()));
    state_.RefreshRequest = true;
}

// Reads 256 pages of 32 bytes, 8,192 in all; page 3 starts at address 96. Each page fills its own
// place even if it failed, so offsets in the file match memory addresses. A file that could not be
// written is reported in place of the list of failed pages.
void LinkThread::RawDump() {
    state_.RefreshRequest = true;
    QByteArray image;
    image.reserve(kRawPages * kRawPageSize);
    std::string failed;
    for (std::size_t page = 0; page < kRawPages; ++page) {
        if (ReadMemory(kConfigArea, static_cast<std::uint32_t>(page * kRawPageSize), 1, kRawPageSize)) {
            image.append(reinterpret_cast<const char*>(hart_.ReadResult.Data.data()), kRawPageSize);
        } else {
            // A page that did not come is marked as erased memory, never filled with another page.
            image.append(static_cast<qsizetype>(kRawPageSize), '\xFF');
            failed += (failed.empty() ? "" : ", ") + std::to_string(page);
        }
    }
    QString error;
    if (!platform::WriteFileAtomically(QDir(workingFolder_).filePath("RAW.DAT"), image, &error))
        state_.PostMessage("RAW.DAT not written:\n" + error.toStdString());
    else if (!failed.empty())
        state_.PostMessage("RAW.DAT: pages not read (written as FF):\n" + failed);
    Finish();
}

// The stream is stopped while the port is still open, then the connection ends before the update
// starts. The word is cleared only after the update has returned, so the pages see it as running
// until then. A new connect is needed afterwards.
void LinkThread::FirmwareUpdate() {
    StopUsbStream();
    port_.ClosePort();
    state_.Reading = false;
    state_.Online = false;
    state_.Connected = false;
    state_.RefreshRequest = true;
    // The open firmware update dialog's update; otherwise whatever a page hooked in.
    if (::FirmwareUpdate* update = state_.FirmwareDialog)
        update->RunFirmwareUpdate();
    else if (Hooks.RunFirmwareUpdate)
        Hooks.RunFirmwareUpdate();
    state_.CommandWord = word::kNone;
}

// --- the stream ---

void LinkThread::TakeStream() {
    std::size_t came = 0;
    if (state_.UseUsb) {
        // A bounded read, so that a stream without pauses reaches the page as it comes and the
        // keep-alives go out while it runs.
        const std::size_t room = std::min(stream_.size() - fill_, kUsbBytesPerPass);
        // Reads behind the bytes that still wait for the rest of their frame. With a full buffer
        // the room is 0, and CutFrames has to free some first.
        port_.PortRead(std::span(stream_).subspan(fill_, room), came);
        fill_ += came;
        if (state_.FirmwareDate >= kKeepAlive && clock_.nowMs() - lastKeepAliveMs_ >= kKeepAliveEveryMs) {
            port_.SendKeepAlive(true);
            lastKeepAliveMs_ = clock_.nowMs();
        }
    } else {
        // Runs through 1 to 7. From the starting value 8 the first request carries 8 % 7 + 1 = 2,
        // then 3 up to 7, and 7 % 7 + 1 = 1 follows.
        sequence_ = static_cast<std::uint8_t>(sequence_ % 7 + 1);
        hart_.Chunk.Count = 0;
        hart_.ChunkRequest.Sequence = sequence_;
        // Kept beyond this pass, because StopRead judges from the last request whether the log
        // came to its end.
        chunkUnanswered_ = hart_.HartTransaction(200) != 0;
        if (!chunkUnanswered_ && hart_.Chunk.Status == 1 && hart_.Chunk.Count > 0) {
            came = hart_.Chunk.Count;
            // A chunk that does not fit: what waits uncut is given up, never written past the end.
            if (came > stream_.size() - fill_) fill_ = 0;
            std::copy_n(hart_.Chunk.Chunk.begin(), came,
                        stream_.begin() + static_cast<std::ptrdiff_t>(fill_));
            fill_ += came;
        }
    }
    if (came > 0) lastDataMs_ = clock_.nowMs();
    CutFrames();
}

// Skips bytes until a valid frame starts, stores it and goes on behind it. With 100 bytes, 5 of
// them noise before a frame of 40, from becomes 45 and the other 55 move to the front.
// IsValidFrame must accept only frames of nonzero length that end by fill_, since the advance and
// the subtraction below rest on that.
void LinkThread::CutFrames() {
    std::size_t from = 0;
    while (state_.Reading && from < fill_) {
        std::size_t at = from;
        while (at < fill_ && !IsValidFrame(stream_, at, fill_)) ++at;
        if (at == fill_) {
            // The rest may be the start of a frame still on its way, so it is kept. After 2 s
            // without new data it is dropped, so that it cannot spoil the frames that come later.
            if (clock_.nowMs() - lastDataMs_ >= kStaleStreamMs) from = fill_;
            break;
        }
        const std::size_t length = stream_[at + 2];
        if (state_.Reading) queue_.StoreFrame(std::span(stream_).subspan(at, length));
        from = at + length;
    }
    if (from > 0) {
        // The ranges may overlap. A forward copy is right here because the target begins before
        // the source.
        std::copy(stream_.begin() + static_cast<std::ptrdiff_t>(from),
                  stream_.begin() + static_cast<std::ptrdiff_t>(fill_), stream_.begin());
        fill_ -= from;
    }
}
