/*
 * Keeps the list of ports a user can choose from in step with the names the system reports.
 * FillPortList parses each name, compares the ports present with those of the last call, and
 * rebuilds the entries only when one has come or gone. A new virtual port is probed for its
 * transmitter type, which ProbeThroughLink can do by handing the work to the device-link thread
 * and waiting for it.
 */
#include "logreader/link/PortListState.h"

#include <QRegularExpression>
#include <algorithm>

#include "logreader/link/LinkState.h"
#include "platform/Clock.h"

namespace {

// Other comes first so that value-initialised entries start as Other.
enum class PortKind { Other, Virtual, Serial };

struct SystemPort {
    int index = -1;
    PortKind kind = PortKind::Other;
};

// "USB Serial Port (COM3)": the port's index and what kind of device it is. USB ports and the
// links to other programs' ports are virtual ports, where a transmitter may answer.
SystemPort Parse(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("\\(COM(\\d+)\\)$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch()) return {};
    SystemPort p;
    // COM3 becomes index 2. COM0, or a number too large for an int (toInt then gives 0), becomes
    // -1, which the caller skips.
    p.index = m.captured(1).toInt() - 1;
    if (name.startsWith(QLatin1String("USB Serial Port")) || name.startsWith(QLatin1String("Linked Port")))
        p.kind = PortKind::Virtual;
    else if (name.startsWith(QLatin1String("Communications Port")))
        p.kind = PortKind::Serial;
    return p;
}

}  // namespace

bool PortListState::FillPortList(const QStringList& systemPorts, const Probe& probe) {
    std::array<PortKind, kPorts> kinds{};
    std::array<bool, kPorts> present{};
    for (const QString& name : systemPorts) {
        const SystemPort p = Parse(name);
        if (p.index < 0 || p.index >= kPorts) continue;
        present[p.index] = true;
        kinds[p.index] = p.kind;
    }
    bool changed = false;
    for (int i = 0; i < kPorts; ++i) {
        // A port that stays present keeps its text and is not probed again; it has to disappear
        // and return for that.
        if (present[i] == PortPresent[i]) continue;
        changed = true;
        PortPresent[i] = present[i];
        if (!present[i]) {
            PortText[i].clear();
        } else if (kinds[i] == PortKind::Virtual) {
            // Without a probe, or with a type not named below, the entry just says USB.
            const int type = probe ? probe(i) : 0;
            PortText[i] = "USB   ";
            if (type == 127)
                PortText[i] += "Tervik N-series";
            else if (type == 126)
                PortText[i] += "Tervik NK/NQT";
        } else if (kinds[i] == PortKind::Serial) {
            PortText[i] = "Serial";
        }
    }
    if (!changed) return false;
    // Both lists are filled in step, so an entry's position gives its port index. Ports of neither
    // known kind have no text and are left out.
    entries_.clear();
    portIndex_.clear();
    for (int i = 0; i < kPorts; ++i) {
        if (PortText[i].empty()) continue;
        entries_.push_back(QStringLiteral("COM%1%2%3")
                               .arg(i + 1)
                               .arg(i + 1 < 10 ? QStringLiteral("    ") : QStringLiteral("  "))
                               .arg(QString::fromStdString(PortText[i])));
        portIndex_.push_back(i);
    }
    return true;
}

// Gives -1 for a port that is not listed, even if the system has it.
int PortListState::EntryOf(int portIndex) const {
    const auto it = std::find(portIndex_.begin(), portIndex_.end(), portIndex);
    return it == portIndex_.end() ? -1 : static_cast<int>(it - portIndex_.begin());
}

// Blocks until the device-link thread clears the word, so it must not run on that thread. The
// result is 0 when another word was already pending.
int ProbeThroughLink(LinkState& state, platform::Clock& clock, int portIndex) {
    const bool useUsb = state.UseUsb;
    const int port = state.PortIndex;
    // The chosen port is borrowed for the probe: set before the command wakes the thread, and put
    // back only after the word is cleared.
    state.UseUsb = true;
    state.PortIndex = portIndex;
    int type = 0;
    if (state.SetCommand(word::kProbe)) {
        while (state.CommandWord != word::kNone) clock.sleepMs(100);
        type = state.DeviceType;
    }
    state.UseUsb = useUsb;
    state.PortIndex = port;
    return type;
}
