/*
 * Runs request and answer exchanges with the transmitter. haCommand builds the frame from the live
 * device data, sends it, receives, and decodes the answer back into the live data, with up to
 * three attempts. The frames, the command number and the last checked frame are shared state, so
 * busy_ admits one exchange at a time and a call made meanwhile is refused. Raw results pass
 * through ClassifyResult, which moves the counters and reduces them to what callers see. The
 * memory transfers only prepare their data and then go through haCommand.
 */
#include "link/clsComm.h"

#include "link/PackedAscii.h"
#include "platform/Ansi.h"
#include "platform/Application.h"

#include "common/ByteOrder.h"
#include "link/CommandCatalogue.h"
#include "link/LinkContext.h"
#include "link/LinkEvents.h"
#include "link/RefusedStep.h"

namespace {

// haMonitor drops the oldest lines beyond this number.
constexpr int kMonitorLines = 28;

// The transmitter's response code s to command c as a result (0 is handled by the caller).
HartResult MapResponseCode(int s, int c) {
    // The same response code can mean different things by command: 9 becomes 92 for command 35, 91
    // for 36 and 37, and stays 9 otherwise.
    switch (s) {
        case 1:
            if (c == 136 || c == 137) return 11;
            if (c == 141) return 12;
            return 1;
        case 5:
            return c == 140 ? 5 : hart::UNKNOWNERROR;
        case 6:
            return c == 140 ? 61 : 62;
        case 7:
            return c == 140 ? 71 : 72;
        case 8:
            if (c == 129 || c == 130 || c == 136) return 81;
            if (c == 134 || c == 135) return 82;
            if (c == 137) return 83;
            return 8;
        case 9:
            if (c == 35) return 92;
            if (c == 36 || c == 37) return 91;
            return 9;
        case 10:
            if (c == 35) return 102;
            if (c == 36 || c == 37) return 101;
            return 10;
        case 11:
            if (c == 40) return 111;
            if (c == 35) return 112;
            return 11;
        case 12:
            return hart::UNKNOWNERROR;
        case 14:
            if (c == 35) return 141;
            if (c == 136 || c == 137) return 142;
            return 14;
        default:
            return static_cast<HartResult>(s);
    }
}

// Asked only about results of a parsed answer; a failed receive goes on to the next attempt
// without it.
bool IsRetried(HartResult r) {
    return r == 81 || r == 136 || r == 144 || (r >= hart::UNKNOWNERROR && r <= hart::OVERFLOW);
}

}  // namespace

clsComm::clsComm(LinkContext& ctx) : ctx_(ctx) {}

// The refusal is noted on the running action as well as returned, so a RefusedStep sees it even
// when its caller drops the result.
HartResult clsComm::refuse() {
    NoteRefusal();
    return hart::NO_ANSWER;
}

void clsComm::count(HartCounter counter) {
    ctx_.linkEvents().statisticsCounting();
    ctx_.counters().increment(counter);
}

// Five preamble bytes, the long-frame delimiter and a blank address. BuildRequest writes from
// index 5 on, so the preambles set here serve the later requests too.
void clsComm::haInitCommunication(std::int16_t port) {
    HartLinkState& link = ctx_.linkState();
    link.InitPort = port;
    for (int i = 0; i < 5; ++i) link.TxFrame[i] = 0xFF;
    link.TxFrame[5] = 0x82;
    for (int i = 6; i <= 10; ++i) link.TxFrame[i] = 0;
}

HartResult clsComm::haCommand(const std::int16_t& command) {
    // One exchange at a time: the frames, the command text and the pause are shared. Once the
    // program is ending nothing more goes out either, nor for a window closed under its handler.
    if (busy_ || ctx_.ending() || platform::RunningWindowClosed()) return refuse();
    // An action that lost the link sends nothing more: it ends at once and says so.
    if (ctx_.lostLink().actionLostIt()) return hart::TOO_FEW_CHARS;
    // Set only after the refusals above: a refused call must not reach Release, which would free
    // the link under the exchange that holds it.
    busy_ = true;
    // Frees the link on every way out, the early return for an unbuildable frame included. busy_
    // is cleared before linkFreed, because the steps that it lets run would otherwise be refused
    // again.
    struct Release {
        clsComm& comm;
        ~Release() {
            comm.busy_ = false;
            // The loops' steps that were refused meanwhile run again.
            comm.ctx_.linkFreed();
        }
    } release{*this};

    HartLinkState& link = ctx_.linkState();
    LinkEvents& events = ctx_.linkEvents();
    // DecodeFrame compares the answer's command number with this copy; CmdText is what
    // modCOMM::CommRead looks at to wait longer for command 204.
    command_ = command;
    link.CmdText = std::to_string(command);
    const int L = BuildRequest(command);
    if (L == 0) return hart::FRAME_ERROR;  // no frame to send: refused before anything goes out

    HartResult r = 0;
    // Each attempt moves Total twice, once for the request and once after the receive; the second
    // and third attempts also count as Re.
    for (int attempt = 0; attempt < 3; ++attempt) {
        count(HartCounter::Total);
        if (attempt > 0) count(HartCounter::Re);
        SendFrame(L);
        events.hideSendArrow();
        r = ReceiveFrame();
        count(HartCounter::Total);
        if (r == 0) {
            r = ParseResponse();
            // This can turn a result into 0: an answer that only carried device status bits counts
            // them and is then a success, which ends the loop.
            if (r != 0) r = ClassifyResult(r);
            if (!IsRetried(r)) break;
        } else {
            r = ClassifyResult(r);
        }
        if (ctx_.inputBetweenAttempts()) {
            // Handlers that run here may call haCommand themselves; busy_ is still set, so they
            // are refused and the shared frames stay intact.
            events.runPendingInput();
            // Exit took its turn: nothing more goes out.
            if (ctx_.ending()) break;
        } else {
            events.runPendingEvents();
        }
        // Nor for a window closed in that pass.
        if (platform::RunningWindowClosed() || IsNeverRepeated(command)) break;
    }
    events.repaintStatistics();
    // Reported while the link is still held; Release frees it only after the return value is set.
    ctx_.lostLink().exchangeEnded(r);
    return r;
}

// Changes `code` in place and returns it too. A result with a counter of its own is counted and
// kept; the rest become UNKNOWNERROR or, for device status, 0. The exception is 10 for command
// 137, which is kept without being counted.
HartResult clsComm::ClassifyResult(HartResult& code) {
    if (code == 0) return code;
    if (auto counter = HartMonitorCounters::ForResult(code)) {
        count(*counter);
        return code;
    }
    const auto unknown = [&] {
        count(HartCounter::UNKNOWNERROR);
        code = hart::UNKNOWNERROR;
    };
    if (code == 8 || code == 9 || code == 14) {
        unknown();
    } else if (code == 10) {
        if (command_ != 137) unknown();
    } else {
        // A device status result is the base plus the status byte, so each listed bit that is set
        // moves its own counter. The answer's data were stored before the status was looked at,
        // hence 0 afterwards. The base without any status bit is no valid status and counts as
        // unknown.
        for (const auto& [bit, counter] : HartMonitorCounters::StatusBits()) {
            const int mask = hart::DEVICE_STATUS_BASE + bit;
            if ((code & mask) == mask) count(counter);
        }
        if ((code & hart::DEVICE_STATUS_BASE) == hart::DEVICE_STATUS_BASE && code != hart::DEVICE_STATUS_BASE)
            code = 0;
        else
            unknown();
    }
    return code;
}

// The whole checked frame is kept, not just its code, because ParseResponse starts from its
// positions.
HartResult clsComm::ReceiveFrame() {
    checked_ = ReceiveResponse(ctx_);
    return checked_.code;
}

void clsComm::SendFrame(int L) {
    SendRequest(ctx_, L);
}

// Negative arguments become 0 before the cast, which would otherwise turn them into huge sizes.
// The `::` picks the free function; without it the method would call itself.
std::string clsComm::UnpackAscii(std::span<const std::uint8_t> frame, int index, int bytes) const {
    return ::UnpackAscii(frame, static_cast<std::size_t>(std::max(index, 0)), static_cast<std::size_t>(std::max(bytes, 0)));
}

void clsComm::PackAscii(std::string_view text, std::span<std::uint8_t> data, int offset,
                        int characters) const {
    ::PackAscii(text, data, static_cast<std::size_t>(std::max(offset, 0)), static_cast<std::size_t>(std::max(characters, 0)));
}

int clsComm::FrameChecksum(std::span<const std::uint8_t> frame, int first, int end) const {
    return ::FrameChecksum(frame, first, end);
}

// Returns the frame's length from the first preamble through the check byte, or 0 when no frame
// can be built, which haCommand turns into FRAME_ERROR. The checksum starts at index 5 and so
// leaves out the preambles.
int clsComm::BuildRequest(int command) {
    HartLinkState& link = ctx_.linkState();
    auto& tx = link.TxFrame;
    const HartIdentity& id = ctx_.live().HartIdentity;
    int L = 0;
    if (link.AddrMode == 1) {
        // Short frames only ever poll: the command-0 request whatever the number.
        tx[5] = 0x02;
        tx[6] = static_cast<std::uint8_t>(id.PollAddressOut);
        tx[7] = 0;
        tx[8] = 0;
        tx[9] = static_cast<std::uint8_t>(FrameChecksum(tx, 5, 9));
        L = 10;
    } else if (link.AddrMode == 2) {
        std::vector<std::uint8_t> data;
        // The size limit is checked before the copy below, which has no bound of its own.
        if (!BuildRequestData(command, ctx_.live(), data) || data.size() > kMaxRequestData) return 0;
        const int n = static_cast<int>(data.size());
        tx[5] = 0x82;
        // The address bytes are taken from elements 1 to 5 of UniqueAddress; element 0 is not
        // sent.
        for (int i = 1; i <= 5; ++i) tx[5 + i] = static_cast<std::uint8_t>(id.UniqueAddress[i]);
        tx[11] = static_cast<std::uint8_t>(command);
        tx[12] = static_cast<std::uint8_t>(n);
        std::copy(data.begin(), data.end(), tx.begin() + 13);
        // With three data bytes the check byte lands at index 16, the length is 17 and the closing
        // zero goes to index 17.
        tx[13 + n] = static_cast<std::uint8_t>(FrameChecksum(tx, 5, 13 + n));
        L = n + 14;
    } else {
        return 0;
    }
    // The one byte that goes out after the check byte is always 0, never a leftover.
    tx[L] = 0;
    return L;
}

std::optional<HartResult> clsComm::DecodeFrame(const CheckedFrame& f) {
    HartLinkState& link = ctx_.linkState();
    const auto& rx = link.RxFrame;
    const std::uint8_t delimiter = rx[f.d];
    if (!IsKnownDelimiter(delimiter)) return hart::TOO_MANY_CHARS;
    // Decode at the positions this frame's own delimiter gives.
    const int cmdIndex = f.d + (IsLongDelimiter(delimiter) ? 6 : 2);
    const int c = rx[cmdIndex];
    const int byteCount = rx[cmdIndex + 1];
    const int s = rx[cmdIndex + 2];
    const int status = rx[cmdIndex + 3];
    const int dataIndex = cmdIndex + 4;
    // The byte count includes the response code and the status: a count of 6 means 4 data bytes. A
    // count below 2 gives an empty span instead of a negative length.
    const auto data = std::span<const std::uint8_t>(rx).subspan(
        static_cast<std::size_t>(dataIndex), static_cast<std::size_t>(std::max(byteCount - 2, 0)));
    // With short addressing BuildRequest sent command 0 whatever was asked for, so the answer must
    // carry 0 too.
    const int expected = link.AddrMode == 1 ? 0 : command_;

    if (IsBurstDelimiter(delimiter) || c != expected) {
        // Not the answer: a burst frame is still stored; the master looks on for its answer.
        if (IsBurstDelimiter(delimiter) && s == 0) StoreAnswerData(c, data, ctx_.live());
        return std::nullopt;
    }
    if (!IsLongDelimiter(delimiter)) {
        HartIdentity& id = ctx_.live().HartIdentity;
        const int a = rx[f.d + 1];
        // 0x40 and 0 set only the burst flag, 1 to 14 only the polling address; another value
        // changes neither.
        if (a == 0x40)
            id.BurstModeOn = 1;
        else if (a == 0)
            id.BurstModeOn = 0;
        else if (a >= 1 && a <= 14)
            id.Polling_Add = static_cast<std::int16_t>(a);
    }
    // A response code ends decoding before anything is stored, so the live data keep their former
    // values.
    if (s != 0) return MapResponseCode(s, c);
    link.ParsePos = static_cast<std::int16_t>(dataIndex);
    // A storing error takes precedence over the device status. Storing comes first so that an
    // answer with status bits still delivers its data.
    if (const int stored = StoreAnswerData(c, data, ctx_.live())) return static_cast<HartResult>(stored);
    return static_cast<HartResult>(status == 0 ? 0 : hart::DEVICE_STATUS_BASE + status);
}

// Starts with the frame that ReceiveFrame found and, when that is not the answer, searches on
// behind it. A burst frame that arrived ahead of the answer in the same read therefore does not
// hide it.
HartResult clsComm::ParseResponse() {
    const HartLinkState& link = ctx_.linkState();
    CheckedFrame f = checked_;
    while (f.code == 0) {
        if (auto r = DecodeFrame(f)) return *r;
        f = CheckFrame(link.RxFrame, link.RxCount, f.k + 1);
    }
    // The read held no answer to this request.
    return hart::UNKNOWNERROR;
}

// A bare receive: nothing is parsed, counted or repeated, but checked_ is replaced.
HartResult clsComm::haReceiveMonitor(std::int16_t& byteCount) {
    const HartResult r = ReceiveFrame();
    byteCount = ctx_.linkState().RxCount;
    return r;
}

// The address goes high byte first: 0x1234 is stored as 12 34, followed by the three value bytes.
// haCommand gets only the number; the values travel in the live data.
HartResult clsComm::haWriteEEInt(std::uint16_t address, std::span<const std::uint8_t, 3> value) {
    auto& buffer = ctx_.live().EEWriteBuffer;
    buffer[0] = static_cast<std::uint8_t>(address >> 8);
    buffer[1] = static_cast<std::uint8_t>(address & 0xFF);
    for (std::size_t i = 0; i < 3; ++i) buffer[2 + i] = value[i];
    return haCommand(129);
}

HartResult clsComm::haWriteEEFp(std::uint16_t address, float value) {
    // Command 129 carries an address and three value bytes: a float does not fit, and an
    // address alone would write whatever the value bytes held.
    (void)address;
    (void)value;
    return hart::FRAME_ERROR;
}

void clsComm::haMonitor(std::span<const std::uint8_t> frame, int byteCount, HartResult result) {
    QString line;
    // Bounded by the frame as well as by byteCount, which may be larger. The byte 0x0A is written
    // as "0A ".
    for (int i = 0; i < byteCount && i < static_cast<int>(frame.size()); ++i)
        line += QStringLiteral("%1 ").arg(frame[static_cast<std::size_t>(i)], 2, 16, QChar('0')).toUpper();
    line += QStringLiteral("(%1)").arg(result);
    monitorLines_.append(line);
    while (monitorLines_.size() > kMonitorLines) monitorLines_.removeFirst();
}

HartResult clsComm::haHGSData(std::int16_t write, std::int16_t area, std::int32_t& address, QString& value,
                              std::int16_t format) {
    static const TextCodePage ansi{[](QStringView t) { return platform::UnicodeToAnsi(t); },
                                   [](std::string_view b) { return platform::AnsiToUnicode(b); }};
    // The same test as in haCommand, made earlier because the preparation works on the shared
    // HgsTransfer, which a running exchange may be using.
    if (busy_ || ctx_.ending() || platform::RunningWindowClosed()) return refuse();
    HgsTransfer& transfer = ctx_.live().HgsTransfer;
    const QChar separator = ctx_.locale().decimalSeparator;
    const auto command = PrepareHgsRequest(transfer, write, area, address, value, format, separator, ansi);
    if (!command) return hart::FRAME_ERROR;
    const HartResult result = haCommand(static_cast<std::int16_t>(*command));
    // Only a successful read has a value to convert; after a write `value` is left alone.
    if (result == 0 && *command == kHgsCommandRead) FinishHgsRead(transfer, format, value, separator, ansi);
    return result;
}
