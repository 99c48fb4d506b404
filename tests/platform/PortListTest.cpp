/*
 * Builds a small imitation of the Linux sysfs tree in a temporary folder and checks which serial
 * ports are listed from it, under what names and in what order, and which FTDI devices are found
 * by index. The fixture fills the tree with built-in, virtual and USB ttys; one test adds links in
 * the data folder before it asks for the names. The functions under test take the root folder as
 * an argument, so the machine's real ports do not matter.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/serial/PortList.h"

namespace {

// A small sysfs tree: tty class entries, some with a device folder below a USB device.
class FakeSysfs {
public:
    QString root() const { return dir_.path() + "/sys"; }
    QString dataFolder() const { return dir_.path() + "/NkAppData"; }

    void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(root() + "/" + path).path());
        QFile f(root() + "/" + path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void builtIn(const QString& tty, const QByteArray& type) {
        QDir().mkpath(root() + "/class/tty/" + tty + "/device");
        write("class/tty/" + tty + "/type", type + "\n");
    }
    // A tty whose device folder lies under the USB device `usb` with the given vendor.
    void usb(const QString& tty, const QString& usb, const QByteArray& vendor, const QByteArray& product) {
        // The vendor and product files lie two levels above this folder, so they are reached by
        // following the device link and climbing up.
        const QString device = root() + "/devices/pci0/usb1/" + usb + "/" + usb + ":1.0/" + tty;
        QDir().mkpath(device);
        write("devices/pci0/usb1/" + usb + "/idVendor", vendor + "\n");
        write("devices/pci0/usb1/" + usb + "/product", product + "\n");
        QDir().mkpath(root() + "/class/tty/" + tty);
        ASSERT_TRUE(QFile::link(device, root() + "/class/tty/" + tty + "/device"));
    }
    void virtualTty(const QString& tty) { QDir().mkpath(root() + "/class/tty/" + tty); }
    void link(const QString& name) {
        QDir().mkpath(dataFolder() + "/ports");
        ASSERT_TRUE(QFile::link("/dev/null", dataFolder() + "/ports/" + name));
    }

private:
    QTemporaryDir dir_;
};

class PortListTest : public testing::Test {
protected:
    PortListTest() {
        sys.builtIn("ttyS0", "4");
        sys.builtIn("ttyS1", "0");  // no port behind it
        sys.builtIn("ttyS3", "4");
        sys.virtualTty("tty0");
        // ttyUSB1 is made before ttyUSB0 although its path sorts later, so the order of creation
        // cannot pass for path order.
        sys.usb("ttyUSB1", "1-2", "0403", "FT232R USB UART");
        sys.usb("ttyUSB0", "1-1", "0403", "Tervik NK transmitter");
        sys.usb("ttyACM0", "1-3", "2341", "Uno");
    }
    FakeSysfs sys;
};

TEST_F(PortListTest, NamesTheExistingPortsByTheirNumbers) {
    // The number is the tty's index plus a base for its kind: ttyS3 gives 3 + 1 = COM4, ttyUSB1
    // gives 1 + 33 = COM34 and ttyACM0 gives COM65. Neither ttyS1, whose type is 0, nor tty0,
    // which has no device folder, is listed.
    EXPECT_EQ(platform::SerialPortNames(sys.root(), sys.dataFolder()),
              (QStringList{"Communications Port (COM1)", "Communications Port (COM4)",
                           "USB Serial Port (COM33)", "USB Serial Port (COM34)", "USB Serial Port (COM65)"}));
}

TEST_F(PortListTest, LinkedPortsFollowAndTakeTheirNumberFromTheDevice) {
    sys.link("COM100");
    sys.link("COM4");    // now opens the link, no longer ttyS3
    sys.link("COM007");  // a name no port number reaches
    sys.link("notes");
    // Linked ports come last and in numeric order, 4 before 100, where text order would put COM100
    // first.
    EXPECT_EQ(platform::SerialPortNames(sys.root(), sys.dataFolder()),
              (QStringList{"Communications Port (COM1)", "USB Serial Port (COM33)", "USB Serial Port (COM34)",
                           "USB Serial Port (COM65)", "Linked Port (COM4)", "Linked Port (COM100)"}));
}

TEST_F(PortListTest, FtdiDevicesByIndexInPathOrder) {
    EXPECT_EQ(platform::FT_ListDevices(0, sys.root()), "Tervik NK transmitter");
    EXPECT_EQ(platform::FT_ListDevices(1, sys.root()), "FT232R USB UART");
    // Two devices carry vendor 0403, so 0 and 1 are the valid indexes; the one with vendor 2341 is
    // not counted.
    EXPECT_EQ(platform::FT_ListDevices(2, sys.root()), std::nullopt);
    EXPECT_EQ(platform::FT_ListDevices(-1, sys.root()), std::nullopt);
}

TEST(PortListNoSysfs, AMissingTreeListsNothing) {
    EXPECT_TRUE(platform::SerialPortNames("/no/such/sys", {}).isEmpty());
    EXPECT_EQ(platform::FT_ListDevices(0, "/no/such/sys"), std::nullopt);
}

}  // namespace
