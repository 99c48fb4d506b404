/*
 * Converts between state bytes and pin states, and reads or writes the bytes behind them, with
 * ReturnRelaysToNormal repeating the mode write step by step.
 */
#include "monitor/DigIOMonitor.h"

#include "io/PinValues.h"
#include "link/LostLink.h"
#include "link/clsComm.h"
#include "program/ProgramContext.h"

// 5 is binary 101 and gives on, off, on.
std::array<bool, 3> PinStates(int statesByte) {
    return {(statesByte & 1) != 0, (statesByte & 2) != 0, (statesByte & 4) != 0};
}

// With mode 1 the blade is closed while the state is off; with any other mode, while it is on.
bool BladeClosed(bool on, int switchMode) {
    return on != (switchMode == 1);
}

int RelayTestValue(const std::array<bool, 3>& on) {
    // Outputs 1 and 3 on give 128 + 1 + 4 = 133.
    return 128 + (on[0] ? 1 : 0) + (on[1] ? 2 : 0) + (on[2] ? 4 : 0);
}

std::optional<int> ReadMonitorByte(ProgramContext& ctx, const MemoryValue& value) {
    QString text;
    if (ReadMemoryValue(ctx, value, text) != hart::SUCCESS) return std::nullopt;
    bool ok = false;
    const int byte = text.trimmed().toInt(&ok);
    // Text that is no number also gives none.
    return ok ? std::optional<int>(byte) : std::nullopt;
}

std::optional<int> ReadPinTypeByte(ProgramContext& ctx, int pin) {
    HgsTransfer& transfer = ctx.live().HgsTransfer;
    // Size and count must be set before the call, which leaves the byte in the shared buffer.
    transfer.HgsElemSize = 1;
    transfer.HgsElemCount = 1;
    std::int32_t address = PinAddress(pin, PinOffset::Type);
    QString unused;
    if (ctx.comm().haHGSData(0, MemArea::Config, address, unused, HgsFormat::Block) != hart::SUCCESS)
        return std::nullopt;
    return transfer.HgsBuffer[0];
}

HartResult WriteRelayTestMode(ProgramContext& ctx, int value) {
    return WriteMemoryValue(ctx, Mem::RelayTest, QString::number(value));
}

ExchangeSteps ReturnRelaysToNormal(ProgramContext& ctx, bool forced, RelayReturn& out) {
    constexpr int kTries = 3;
    out = {};
    LostLink& link = ctx.lostLink();
    // Relays the caller never forced need no undoing at the cost of a wait for a silent
    // transmitter: not on a lost link, nor once an exchange of this action went unanswered.
    if (!forced && (link.lost() || link.actionUnanswered())) {
        // Nothing was sent, yet the caller gets an error and linkLost, even if only an unanswered
        // exchange led here.
        out = {hart::TOO_FEW_CHARS, true};
        co_return;
    }
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        out.result = WriteRelayTestMode(ctx, 0);
        co_yield Exchanged{};
        if (out.result == hart::SUCCESS || link.actionLostIt()) break;
        // An answered failure is still tried again.
        if (!forced && IsUnanswered(out.result)) break;
    }
    out.linkLost = link.actionLostIt();
}
