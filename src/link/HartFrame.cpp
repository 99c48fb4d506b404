#include "link/HartFrame.h"

#include <algorithm>
#include <cstdint>

#include "link/LinkContext.h"
#include "link/LinkPauses.h"
#include "link/modCOMM.h"

int XorChecksum(std::span<const std::uint8_t> frame, int first, int count) {
    // Only the part of the range that lies inside the frame counts.
    const std::int64_t begin = std::max<std::int64_t>(first, 0);
    const std::int64_t end = std::min<std::int64_t>(std::int64_t{first} + count, std::ssize(frame));
    int x = 0;
    for (std::int64_t i = begin; i < end; ++i) x ^= frame[static_cast<std::size_t>(i)];
    return x;
}

int FrameChecksum(std::span<const std::uint8_t> frame, int first, int end) {
    if (end >= 256) return -1;
    return XorChecksum(frame, first, end - first);
}

bool IsNeverRepeated(int command) {
    switch (command) {
        case 45:
        case 46:
        case 136:
        case 137:
        case 155:
        case 156:
        case 172:
        case 173:  // the second loop's trims, applied once like the first loop's
            return true;
        default:
            return false;
    }
}

CheckedFrame CheckFrame(std::span<const std::uint8_t> rx, int rxCount, int from) {
    const int size = static_cast<int>(rx.size());
    const auto at = [&](int i) -> std::uint8_t {
        return i >= 0 && i < size ? rx[static_cast<std::size_t>(i)] : 0;
    };
    // Preambles: the first pair of 0xFF within 31 bytes, then past every 0xFF to the delimiter.
    int i = std::max(from, 1);
    for (;; ++i) {
        if (i > rxCount - 1) break;
        if (at(i) == 0xFF && at(i + 1) == 0xFF) break;
        if (i == from + 30) break;
    }
    while (i <= from + 29 && at(i) == 0xFF) ++i;

    CheckedFrame f;
    f.d = i;
    f.k = IsLongDelimiter(at(i)) ? i + 8 + at(i + 7) : i + 4 + at(i + 3);
    if (f.k >= rxCount || f.k >= size) {
        f.code = hart::CSUM_ERROR;
        return f;
    }
    f.code = XorChecksum(rx, f.d, f.k - f.d) == at(f.k) ? hart::SUCCESS : hart::CSUM_ERROR;
    return f;
}

void SendRequest(LinkContext& ctx, int L) {
    modCOMM& com = ctx.serial();
    const std::int16_t port = ctx.ComPort;
    // Failures are recorded by the serial layer; a request that did not go out shows as a
    // missing answer.
    com.CommFlush(port);
    com.CommSetLine(port, modCOMM::LineDtr, 1);
    com.CommSetLine(port, modCOMM::LineRts, 1);
    com.CommWrite(port, 0, L);
    com.CommSetLine(port, modCOMM::LineRts, 0);
}

CheckedFrame ReceiveResponse(LinkContext& ctx) {
    HartLinkState& link = ctx.linkState();
    link.RxCount = 0;
    link.RxCount = static_cast<std::int16_t>(ctx.serial().CommRead(ctx.ComPort, 0, 255));
    // The pause lies between the end of the read and anything that follows.
    link.WaitMsCount = PauseAfterAnswerMs(link.CmdText);
    WaitMs(ctx.clock(), link.WaitMsCount);

    CheckedFrame f;
    if (link.RxCount <= 4) {
        f.code = hart::TOO_FEW_CHARS;
        return f;
    }
    if (link.RxCount >= 256) {
        f.code = hart::TOO_MANY_CHARS;
        return f;
    }
    return CheckFrame(link.RxFrame, link.RxCount, 0);
}
