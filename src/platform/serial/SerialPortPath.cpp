#include <sys/stat.h>

#include <QDir>

#include "platform/Paths.h"
#include "platform/serial/SerialDevice.h"
#include "platform/serial/TermiosSerialDevice.h"

namespace platform {

std::string SerialPortPath(int portNumber, const QString& dataFolder) {
    if (portNumber < 1) return {};
    if (!dataFolder.isEmpty()) {
        // The link itself, not its target: opening follows it, and a link whose target is
        // gone still names this port (its open then fails as for a missing device).
        const std::string link =
            QDir(dataFolder).filePath(QStringLiteral("ports/COM%1").arg(portNumber)).toStdString();
        struct stat st {};
        if (lstat(link.c_str(), &st) == 0) return link;
    }
    struct Range {
        int first;
        const char* prefix;
    };
    static constexpr Range kRanges[] = {{1, "/dev/ttyS"}, {33, "/dev/ttyUSB"}, {65, "/dev/ttyACM"}};
    for (const Range& range : kRanges) {
        if (portNumber >= range.first && portNumber < range.first + 32)
            return range.prefix + std::to_string(portNumber - range.first);
    }
    return {};
}

std::unique_ptr<SerialDevice> SerialPorts::create(int portNumber) const {
    if (const auto found = factories_.find(portNumber); found != factories_.end()) return found->second();
    // A number that maps to no path still gives a device; its open fails with ENOENT.
    return std::make_unique<TermiosSerialDevice>(
        SerialPortPath(portNumber, QString::fromStdString(dataFolder_)));
}

}  // namespace platform
