/*
 * Computes, without touching any widget, which log page controls are usable and what they say, how
 * full a memory is, how far a read has come, and which start a typed text means. The functions
 * keep no state between calls.
 */
#include "logreader/windows/LogPageRules.h"

#include <QDateTime>
#include <cstdio>

#include "logreader/link/LinkState.h"
#include "logreader/log/TimeHelpers.h"

LogPageControls DecideLogPageControls(const LogPageState& s) {
    const bool idle = !s.Reading && s.CommandWord == 0 && !s.Parsing;
    const bool connectedIdle = s.Connected && idle;
    LogPageControls c;
    c.Events = connectedIdle && s.ReadMask != 1;
    c.Data = connectedIdle && s.ReadMask != 2;
    c.Ranges = connectedIdle;
    c.RuntimeEdit = connectedIdle && s.RangeMode == range::kRuntimeFrom;
    c.DateEdit = connectedIdle && s.RangeMode == range::kDateFrom;
    c.EraseData = connectedIdle;
    // Parsing is left out of this condition because the button then reads "Cancel" and must stay
    // usable.
    c.File = !s.Reading && s.CommandWord == 0;
    c.FileText = s.Parsing ? "Cancel" : "File..";
    c.Read = s.Connected && !s.Parsing && !s.Online;
    c.ReadText = s.Reading && !s.Online ? "Cancel" : "Read";
    c.Port = !s.Connected && !s.Parsing;
    c.Hart = !s.Connected;
    c.Usb = !s.Connected && !s.Parsing;
    c.FirmwareUpdate = !s.Connected && idle && s.UseUsb;
    c.Connect = idle;
    c.ConnectText = s.Connected ? "Disconnect" : "Connect";
    c.Track = s.Online;
    // An online read makes the link busy, so s.Online alone keeps the button usable for going
    // offline.
    c.Online = (s.UseUsb || s.HartOnlineEnabled) && ((s.LongConfiguration && connectedIdle) || s.Online);
    c.OnlineText = s.Reading && s.Online ? "Go offline" : "Go online";
    c.Gauges = s.Connected;
    return c;
}

int MemoryFillPercent(std::uint32_t head, std::uint32_t tail, std::uint16_t pages,
                      std::uint32_t defaultSize) {
    const std::uint64_t size = pages ? std::uint64_t{pages} * 4096 : defaultSize;
    // Adding size first keeps the difference from going below zero once head has wrapped: with 1
    // page, head 100 and tail 4000, 196 bytes are used, which is 4 percent. Equal offsets count as
    // empty.
    const std::uint64_t used = (size + head - tail) % size;  // head and tail are offsets in the ring
    const std::uint64_t percent = used * 100 / size;
    return static_cast<int>(percent > 99 ? 99 : percent);
}

int ReadPercent(std::int64_t runtimeNow, std::uint32_t firstRuntime, std::uint32_t lastRuntime) {
    // The strict first test also keeps the divisor above zero. First 1000, last 1500 and now 3000
    // give 500 * 100 / 2000 = 25.
    if (runtimeNow > firstRuntime && firstRuntime <= lastRuntime && lastRuntime <= runtimeNow)
        return static_cast<int>((std::int64_t{lastRuntime} - firstRuntime) * 100 /
                                (runtimeNow - firstRuntime));
    return -1;
}

std::optional<std::uint32_t> ScanRangeDate(const QString& text) {
    const QByteArray bytes = text.left(64).toLatin1();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, end = 0;
    // %n stores how far the scan came but does not count as a field, so 6 means that the whole
    // form was read.
    if (std::sscanf(bytes.constData(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &end) != 6)
        return std::nullopt;
    const QDateTime when(QDate(y, mo, d), QTime(h, mi, s));
    if (!when.isValid() || !QByteArray(bytes.constData() + end).trimmed().isEmpty()) return std::nullopt;
    return static_cast<std::uint32_t>(PcTimeOf(when));
}

std::optional<std::uint32_t> ScanRangeRuntime(const QString& text) {
    const QByteArray bytes = text.left(64).toLatin1();
    int days = 0, h = 0, m = 0, s = 0, tenths = 0, end = 0;
    const int n =
        std::sscanf(bytes.constData(), "%5d-%2d:%2d:%2d%n.%d%n", &days, &h, &m, &s, &end, &tenths, &end);
    // end stays behind the seconds unless tenths are read too, so a bare trailing point is
    // rejected. "1-02:03:04.5" gives 93784 seconds; the tenths are dropped.
    if (n < 4 || days < 0 || h < 0 || m < 0 || s < 0 ||
        !QByteArray(bytes.constData() + end).trimmed().isEmpty())
        return std::nullopt;
    return static_cast<std::uint32_t>(days) * 86400u + static_cast<std::uint32_t>(h) * 3600u +
           static_cast<std::uint32_t>(m) * 60u + static_cast<std::uint32_t>(s);
}
