/*
 * Turns device names into list entries and list entries back into port numbers. SystemPortList
 * gathers the names and passes them with an FTDI lookup to PortListEntries, which filters and
 * labels them. PortFromListItem later reads the number out of an entry's text.
 */
#include "ui/PortList.h"

#include "common/NumberText.h"
#include "platform/serial/PortList.h"
#include "platform/Services.h"

namespace {

// Reads at most three digits: "(COM12)" gives 12 and "COM1234" gives 123. Without "COM" the loop
// doesn't start and the result is 0.
int PortNumberAfterCom(const QString& name) {
    const qsizetype com = name.indexOf("COM");
    int number = 0;
    for (qsizetype i = com + 3; com >= 0 && i < name.size() && i < com + 6 && name[i].isDigit(); ++i)
        number = number * 10 + name[i].digitValue();
    return number;
}

}  // namespace

std::vector<PortListEntry> PortListEntries(PortListVariant variant, std::span<const QString> deviceNames,
                                           const FtdiDescription& ftdiDescription) {
    std::vector<PortListEntry> entries;
    int usbIndex = 0;
    for (const QString& name : deviceNames) {
        if (!name.contains("(COM") || name.contains("COM ")) continue;
        QString text = name;
        if (name.contains("USB ")) {
            // The companion's index advances for a USB device even when no description is found
            // for it.
            const int index = variant == PortListVariant::CompanionStart ? usbIndex++ : 0;
            const std::optional<QString> description = ftdiDescription(index);
            if (description)
                text = name + " : " + *description;
            else if (variant == PortListVariant::FirmwareUpdate)
                continue;
        }
        entries.push_back({text, PortNumberAfterCom(name)});
    }
    return entries;
}

double PortFromListItem(const QString& entry) {
    // Positions as the rule counts them: from 1, 0 when there is no "COM".
    const qsizetype p = entry.indexOf("COM") + 1;
    // For "X (COM12)" p is 4, first is 7 and count is 9 - 7 = 2, so "12" is read without the
    // bracket. A bare "COM7" leaves count 0 and gives 0.
    const qsizetype first = p + 3;
    const qsizetype count = entry.size() - first;
    if (count <= 0) return 0;
    return LeadingNumber(QStringView(entry).mid(first - 1, count));
}

QString PortNumberText(double port) {
    return QString::number(port, 'g', 15);
}

std::vector<PortListEntry> SystemPortList(const platform::Services& s, PortListVariant variant) {
    const QStringList names = platform::SerialPortNames(s.sysfsRoot, s.dataFolder);
    return PortListEntries(variant, names, [&s](int index) { return platform::FT_ListDevices(index, s.sysfsRoot); });
}
