#include "platform/serial/PortList.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "platform/Paths.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

QString ReadTrimmed(const fs::path& file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

// The tty entries of the class folder that stand for a device (virtual consoles have none).
std::vector<fs::path> TtyDevices(const QString& sysfsRoot) {
    std::vector<fs::path> ttys;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(sysfsRoot.toStdString() + "/class/tty", ec))
        if (fs::exists(e.path() / "device", ec)) ttys.push_back(e.path());
    return ttys;
}

// The USB device above a tty's device folder, or empty for a device not on USB.
fs::path UsbDeviceOf(const fs::path& tty, const fs::path& root) {
    std::error_code ec;
    fs::path dir = fs::canonical(tty / "device", ec);
    const fs::path top = fs::canonical(root, ec);
    if (ec) return {};
    for (; !dir.empty() && dir != top && dir != dir.root_path(); dir = dir.parent_path())
        if (fs::exists(dir / "idVendor", ec)) return dir;
    return {};
}

// The port number whose default path is this device, 0 when none is.
int MappedPortNumber(const QString& ttyName) {
    const std::string path = "/dev/" + ttyName.toStdString();
    for (int n = 1; n <= 96; ++n)
        if (SerialPortPath(n, {}) == path) return n;
    return 0;
}

bool LinkExists(const QString& dataFolder, int n) {
    return SerialPortPath(n, dataFolder) != SerialPortPath(n, {});
}

}  // namespace

QStringList SerialPortNames(const QString& sysfsRoot, const QString& dataFolder) {
    std::map<int, QString> builtIn, usb, linked;
    for (const fs::path& tty : TtyDevices(sysfsRoot)) {
        const QString name = QString::fromStdString(tty.filename().string());
        const int n = MappedPortNumber(name);
        if (n == 0 || LinkExists(dataFolder, n)) continue;
        if (name.startsWith("ttyS")) {
            // The driver keeps a node for every possible port; type 0 means none is there.
            const QString type = ReadTrimmed(tty / "type");
            if (type.isEmpty() || type == "0") continue;
            builtIn[n] = QString("Communications Port (COM%1)").arg(n);
        } else {
            usb[n] = QString("USB Serial Port (COM%1)").arg(n);
        }
    }
    if (!dataFolder.isEmpty()) {
        for (const QString& entry : QDir(dataFolder + "/ports").entryList(QDir::AllEntries | QDir::System)) {
            if (!entry.startsWith("COM")) continue;
            bool ok = false;
            const int n = entry.mid(3).toInt(&ok);
            // Only the names SerialPortPath looks for reach a port.
            if (ok && n >= 1 && entry == QString("COM%1").arg(n))
                linked[n] = QString("Linked Port (COM%1)").arg(n);
        }
    }
    QStringList names;
    for (const auto* group : {&builtIn, &usb, &linked})
        for (const auto& [n, name] : *group) names << name;
    return names;
}

std::optional<QString> FT_ListDevices(int index, const QString& sysfsRoot) {
    if (index < 0) return std::nullopt;
    const fs::path root = sysfsRoot.toStdString();
    std::vector<std::pair<fs::path, fs::path>> ftdi;  // device folder, its USB device
    for (const fs::path& tty : TtyDevices(sysfsRoot)) {
        const fs::path usb = UsbDeviceOf(tty, root);
        if (usb.empty() || ReadTrimmed(usb / "idVendor").toLower() != "0403") continue;
        std::error_code ec;
        ftdi.emplace_back(fs::canonical(tty / "device", ec), usb);
    }
    std::sort(ftdi.begin(), ftdi.end());
    if (static_cast<std::size_t>(index) >= ftdi.size()) return std::nullopt;
    return ReadTrimmed(ftdi[static_cast<std::size_t>(index)].second / "product");
}

}  // namespace platform
