/*
 * Operates the serial ports through a table of entries indexed by port number. CommOpen creates
 * and configures the device, CommRead and CommWrite move bytes between it and the shared RxFrame
 * and TxFrame, and CommClose releases it. Failures are kept in one shared set of number, source
 * and description, which CommErrorText formats and the next failure overwrites. A success does not
 * clear it, so callers must go by the return value.
 */
#include "link/modCOMM.h"

#include <cerrno>
#include <cstring>

#include "link/LinkContext.h"
#include "link/LinkEvents.h"
#include "link/LinkPauses.h"

namespace {

// A port number or count outside its range fails as an index out of range would.
constexpr std::int32_t kSubscriptOutOfRange = 9;
const char* const kSubscriptText = "Subscript out of range";

}  // namespace

modCOMM::modCOMM(LinkContext& ctx) : ctx_(ctx) {}
modCOMM::~modCOMM() = default;

QString modCOMM::SystemErrorText(std::int32_t number) {
    const QString text = QString::fromLocal8Bit(std::strerror(number)).trimmed();
    // An error number the system does not know has no text.
    return text.startsWith(QLatin1String("Unknown error")) ? QString() : text;
}

// Returns the number it stored, so that a failing call can record and return in one statement.
std::int32_t modCOMM::SetCommError(const QString& source, int number) {
    CommErrNumber = number;
    CommErrSource = source;
    CommErrDescription = SystemErrorText(number);
    return CommErrNumber;
}

// Also asks the device for its line error flags and appends them in hexadecimal; without a device
// they read 0.
std::int32_t modCOMM::SetCommErrorEx(const QString& source, int number, PortEntry& e) {
    SetCommError(source, number);
    std::uint32_t flags = 0;
    if (auto* d = e.device.get()) d->clearErrors(flags);
    CommErrDescription += QStringLiteral("  COMM Error Flags = ") + QString::number(flags, 16).toUpper();
    return CommErrNumber;
}

// Sets the fields directly: SetCommError would look up 9 as a system error number and give an
// unrelated text.
void modCOMM::RecordOutOfRange(const char* operation) {
    CommErrNumber = kSubscriptOutOfRange;
    CommErrSource = QString::fromLatin1(operation);
    CommErrDescription = QString::fromLatin1(kSubscriptText);
}

// The port number is the index itself, with no shift by one. On nullptr the error is already
// recorded, and callers just return their failure value.
modCOMM::PortEntry* modCOMM::entry(std::int16_t port, const char* operation) {
    if (port < 1 || port > 256) {
        RecordOutOfRange(operation);
        return nullptr;
    }
    return &PortTable[static_cast<std::size_t>(port)];
}

// Unlike entry, this records no error for a port out of range. A port whose open failed also
// counts as marked.
bool modCOMM::IsMarkedOpen(std::int16_t port) const {
    return port >= 1 && port <= 256 && PortTable[static_cast<std::size_t>(port)].open != 0;
}

std::int32_t modCOMM::ApplyLineSettings(PortEntry& e, const QString& settings, bool rtsToggle) {
    platform::SerialDevice* d = e.device.get();
    // A missing device gives EBADF and returns here, so `d` can be used below without another
    // test.
    if (int err = d ? d->purge() : EBADF) return SetCommError("CommOpen (PurgeComm)", err);
    // The flag word is replaced as a whole: DTR raised while open, RTS by hand or toggled.
    platform::SerialSettings s = e.settings;
    s.dtrOn = true;
    s.rtsOn = false;
    s.rtsToggle = rtsToggle;
    // Parsed into a copy, so a bad settings string leaves the entry's settings as they were.
    if (!platform::ParseCommSettings(settings.toLatin1().toStdString(), s))
        return SetCommError("CommOpen (BuildCommDCB)", EINVAL);
    e.settings = s;
    if (int err = d->configure(e.settings)) return SetCommError("CommOpen (SetCommState)", err);
    return 0;
}

std::int32_t modCOMM::CommOpen(std::int16_t port, QString& portText, const QString& settings) {
    PortEntry* e = entry(port, "CommOpen");
    if (!e) return CommErrNumber;
    if (e->open) {
        // -1 is no system error number, so the text is set by hand.
        CommErrNumber = -1;
        CommErrSource = QStringLiteral("CommOpen");
        CommErrDescription = QStringLiteral("Port in use.");
        return -1;
    }
    (void)portText;  // the device comes from the port number (platform::SerialPorts)
    e->device = ctx_.services().serialPorts.create(port);
    // Marked open at once: a failed open stays marked until CommClose.
    e->open = -1;
    // ENODEV stands for a port for which no device was created. The device is dropped while the
    // mark stays, so another CommOpen reports the port in use until CommClose clears the entry.
    if (int err = e->device ? e->device->open() : ENODEV) {
        e->device.reset();
        return SetCommError("CommOpen (SetupComm)", err);
    }
    // Kept in the entry because CommRead passes them with each read.
    e->timeouts = platform::ReadTimeouts{300, 800};
    // On Linux the platform counts as NT: RTS by hand (CommSetLine), not toggled by the driver.
    return ApplyLineSettings(*e, settings, false);
}

std::int32_t modCOMM::CommApplySettings(std::int16_t port, const QString& portText, const QString& settings) {
    (void)portText;
    PortEntry* e = entry(port, "CommOpen");
    if (!e) return CommErrNumber;
    // Differs from CommOpen in letting the driver toggle RTS; failures are recorded with CommOpen
    // as their source.
    return ApplyLineSettings(*e, settings, true);
}

std::int32_t modCOMM::CommClose(std::int16_t port) {
    PortEntry* e = entry(port, "CommClose");
    if (!e) return CommErrNumber;
    if (!e->open) return 0;
    // The entry of a failed open has no device to close: it is simply cleared.
    if (e->device && e->device->isOpen()) {
        // When closing fails the entry keeps its device and its mark, so CommClose can be called
        // again.
        if (int err = e->device->close()) return SetCommError("CommClose (CloseHandle)", err);
    }
    e->device.reset();
    e->open = 0;
    return 0;
}

std::int32_t modCOMM::CommFlush(std::int16_t port) {
    PortEntry* e = entry(port, "CommFlush");
    if (!e) return CommErrNumber;
    platform::SerialDevice* d = e->device.get();
    if (int err = d ? d->purge() : EBADF) return SetCommError("CommFlush (PurgeComm)", err);
    return 0;
}

std::int32_t modCOMM::CommSetLine(std::int16_t port, std::int16_t line, std::int16_t state) {
    PortEntry* e = entry(port, "CommSetLine");
    if (!e) return CommErrNumber;
    platform::SerialDevice* d = e->device.get();
    int err = EINVAL;  // no line of that number: the call fails as with function code 0
    if (line >= LineBreak && line <= LineRts) {
        const platform::SerialLine which = line == LineBreak ? platform::SerialLine::Break
                                           : line == LineDtr ? platform::SerialLine::Dtr
                                                             : platform::SerialLine::Rts;
        // Any nonzero state switches the line on.
        err = d ? d->setLine(which, state != 0) : EBADF;
    }
    if (err) return SetCommError("CommSetLine (EscapeCommFunction)", err);
    return 0;
}

// Returns the number of bytes read, or -1 on failure; 0 is a valid result.
std::int32_t modCOMM::CommRead(std::int16_t port, int unused, int wanted) {
    (void)unused;
    PortEntry* e = entry(port, "CommRead");
    if (!e) return -1;
    if (wanted < 0 || wanted > 255) {
        RecordOutOfRange("CommRead");
        return -1;
    }
    platform::SerialDevice* d = e->device.get();
    std::uint32_t flags = 0;
    if (int err = d ? d->clearErrors(flags) : EBADF) {
        SetCommError("CommRead (ClearCommError)", err);
        return -1;
    }
    HartLinkState& link = ctx_.linkState();
    // The transmitter needs longer to gather the selected values of command 204.
    if (link.CmdText == "204") WaitMs(ctx_.clock(), 500);
    // Tested only here, so a call for no bytes still reports a port error and still waits for
    // command 204. RxFrame is not touched.
    if (wanted == 0) return 0;

    // Read into a local buffer first: a failed read leaves the previous RxFrame in place.
    std::array<std::uint8_t, 256> buffer{};
    std::size_t got = 0;
    if (int err = d->read(std::span(buffer.data(), static_cast<std::size_t>(wanted)), got, e->timeouts)) {
        LostLink& lost = ctx_.lostLink();
        if (IsPortGone(err)) lost.portGone();
        // Once per lost link, not once per exchange: the box comes again only after the
        // transmitter answered.
        if (lost.takeReadErrorBox()) ctx_.linkEvents().showReadError();
        SetCommErrorEx("CommRead (ReadFile)", err, *e);
        return -1;
    }
    // Cleared first, so that a short answer is not followed by the tail of a longer one before it.
    link.RxFrame.fill(0);
    std::copy_n(buffer.begin(), got, link.RxFrame.begin());
    return static_cast<std::int32_t>(got);
}

// Takes the index of the last byte, not a count: 16 sends 17 bytes. The result is the number of
// bytes written, so the error itself is found only in the CommErr fields.
std::int32_t modCOMM::CommWrite(std::int16_t port, int unused, int lastIndex) {
    (void)unused;
    PortEntry* e = entry(port, "CommWrite");
    if (!e) return 0;
    if (lastIndex < 0 || lastIndex > 254) {
        RecordOutOfRange("CommWrite");
        return 0;
    }
    const auto& tx = ctx_.linkState().TxFrame;
    std::array<std::uint8_t, 256> buffer{};
    const auto count = static_cast<std::size_t>(lastIndex) + 1;
    std::copy_n(tx.begin(), count, buffer.begin());
    platform::SerialDevice* d = e->device.get();
    std::size_t written = 0;
    const int err = d ? d->write(std::span<const std::uint8_t>(buffer.data(), count), written) : EBADF;
    // Handlers run before the error is recorded. `d` must not be used after this, as one of them
    // may close the port; SetCommErrorEx fetches the device from the entry again.
    ctx_.linkEvents().runPendingEvents();
    if (err) {
        if (IsPortGone(err)) ctx_.lostLink().portGone();
        SetCommErrorEx("CommWrite (GetOverlappedResult)", err, *e);
    }
    return static_cast<std::int32_t>(written);
}

// For a port already open the text is "Error (-1): CommOpen - Port in use."
std::int32_t modCOMM::CommErrorText(QString& text) const {
    text = QStringLiteral("Error (") + QString::number(CommErrNumber) + QStringLiteral("): ") +
           CommErrSource + QStringLiteral(" - ") + CommErrDescription;
    return CommErrNumber;
}
