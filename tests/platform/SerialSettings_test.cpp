/*
 * Covers the way from a port number and a settings text to a serial device, without needing any
 * serial hardware. ParseCommSettings changes a settings object in place, SerialPortPath turns a
 * number into a path, and SerialPorts uses a registered factory or else that path to make the
 * device. The last test opens devices that must fail and checks that each returns an errno value
 * and stays closed.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>

#include "platform/Paths.h"
#include "platform/serial/SerialDevice.h"
#include "platform/serial/TermiosSerialDevice.h"

using namespace platform;

namespace {

// One text, the expected result and the complete settings afterwards. stopBits10 holds stop bits
// times ten, so that 1.5 can be kept as the integer 15.
struct SettingsCase {
    const char* text;
    bool ok;
    int baud;
    char parity;
    int dataBits;
    int stopBits10;
    bool dtrOn;
    bool rtsOn;
    bool rtsToggle;
};

// Starting point for every case: values no text below leaves in place by accident.
SerialSettings Start() {
    // These values differ from what most texts ask for, so a field that was not parsed, or was
    // changed without being named, shows.
    SerialSettings s;
    s.baud = 4800;
    s.parity = 'E';
    s.dataBits = 7;
    s.stopBits10 = 20;
    s.dtrOn = false;
    s.rtsOn = false;
    s.rtsToggle = true;
    return s;
}

}  // namespace

// Names and values are read in any case, items are separated by blanks or tabs, and fields not
// named keep their value. A refusal is all or nothing: "baud=1200 parity=X" leaves the baud rate
// at 4800 although its first item is valid. Blanks around the equals sign are refused, because
// they split the item apart. Setting rts to on or off also ends toggling, and "tg" is a short form
// of "toggle".
TEST(ParseCommSettings, TableOfTexts) {
    const SettingsCase cases[] = {
        {"baud=1200 parity=O data=8 stop=1", true, 1200, 'O', 8, 10, false, false, true},
        {"BAUD=9600 Parity=n DATA=5 Stop=1.5", true, 9600, 'N', 5, 15, false, false, true},
        {"  baud=19200\tparity=M  ", true, 19200, 'M', 7, 20, false, false, true},
        {"parity=S stop=2", true, 4800, 'S', 7, 20, false, false, true},
        {"dtr=on rts=on", true, 4800, 'E', 7, 20, true, true, false},
        {"rts=off dtr=off", true, 4800, 'E', 7, 20, false, false, false},
        {"rts=tg", true, 4800, 'E', 7, 20, false, false, true},
        {"rts=toggle baud=300", true, 300, 'E', 7, 20, false, false, true},
        // Refused: the settings stay as they were.
        {"", false, 4800, 'E', 7, 20, false, false, true},
        {"   ", false, 4800, 'E', 7, 20, false, false, true},
        {"baud=1200 parity=X", false, 4800, 'E', 7, 20, false, false, true},
        {"baud=1200 parity=OO", false, 4800, 'E', 7, 20, false, false, true},
        {"baud=fast", false, 4800, 'E', 7, 20, false, false, true},
        {"baud=0", false, 4800, 'E', 7, 20, false, false, true},
        {"baud=-1200", false, 4800, 'E', 7, 20, false, false, true},
        {"baud=1200x", false, 4800, 'E', 7, 20, false, false, true},
        {"baud=", false, 4800, 'E', 7, 20, false, false, true},
        {"data=4", false, 4800, 'E', 7, 20, false, false, true},
        {"data=9", false, 4800, 'E', 7, 20, false, false, true},
        {"stop=3", false, 4800, 'E', 7, 20, false, false, true},
        {"stop=1.0", false, 4800, 'E', 7, 20, false, false, true},
        {"dtr=hs", false, 4800, 'E', 7, 20, false, false, true},
        {"rts=maybe", false, 4800, 'E', 7, 20, false, false, true},
        {"speed=1200", false, 4800, 'E', 7, 20, false, false, true},
        {"baud 1200", false, 4800, 'E', 7, 20, false, false, true},
        {"baud = 1200", false, 4800, 'E', 7, 20, false, false, true},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Parsing works on the object passed in, so each row needs a fresh one.
        SerialSettings s = Start();
        EXPECT_EQ(ParseCommSettings(c.text, s), c.ok);
        EXPECT_EQ(s.baud, c.baud);
        EXPECT_EQ(s.parity, c.parity);
        EXPECT_EQ(s.dataBits, c.dataBits);
        EXPECT_EQ(s.stopBits10, c.stopBits10);
        EXPECT_EQ(s.dtrOn, c.dtrOn);
        EXPECT_EQ(s.rtsOn, c.rtsOn);
        EXPECT_EQ(s.rtsToggle, c.rtsToggle);
    }
}

// Each family covers 32 ports and counts from 0: 1 to 32 are ttyS, 33 to 64 ttyUSB and 65 to 96
// ttyACM. Port 64 is thus ttyUSB31, from 64 - 33. Numbers outside 1 to 96 have no device and give
// an empty path.
TEST(SerialPortPath, NumbersMapToDeviceFamilies) {
    const std::pair<int, const char*> cases[] = {
        {-1, ""},
        {0, ""},
        {1, "/dev/ttyS0"},
        {32, "/dev/ttyS31"},
        {33, "/dev/ttyUSB0"},
        {64, "/dev/ttyUSB31"},
        {65, "/dev/ttyACM0"},
        {96, "/dev/ttyACM31"},
        {97, ""},
        {256, ""},
    };
    for (const auto& [number, path] : cases) {
        SCOPED_TRACE(number);
        EXPECT_EQ(SerialPortPath(number, QString()), path);
    }
}

// A link named COM and the number overrides the built-in families, and also gives a path to
// numbers beyond them, such as 200. The path returned is the link itself, not its target. Ports
// without a link keep their usual device: 50 gives ttyUSB17, from 50 - 33.
TEST(SerialPortPath, LinkInPortsFolderWins) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const std::filesystem::path ports = data.path().toStdString() + "/ports";
    std::filesystem::create_directories(ports);
    std::filesystem::create_symlink("/dev/null", ports / "COM5");
    // A link whose target is gone still names the port: its open fails, nothing falls back.
    std::filesystem::create_symlink(ports / "missing", ports / "COM200");

    EXPECT_EQ(SerialPortPath(5, data.path()), (ports / "COM5").string());
    EXPECT_EQ(SerialPortPath(200, data.path()), (ports / "COM200").string());
    EXPECT_EQ(SerialPortPath(6, data.path()), "/dev/ttyS5");
    EXPECT_EQ(SerialPortPath(50, data.path()), "/dev/ttyUSB17");
}

// Creating a device does not open it, so the paths need not exist on the machine that runs the
// test.
TEST(SerialPorts, RegisteredFactoryWinsElseDevicePath) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    SerialPorts ports(data.path().toStdString());
    TermiosSerialDevice* made = nullptr;
    ports.registerPort(3, [&] {
        auto device = std::make_unique<TermiosSerialDevice>("registered");
        // Keeps the address before ownership passes to the caller. It stays valid below because
        // the registered device lives until the end of the test.
        made = device.get();
        return device;
    });

    const auto registered = ports.create(3);
    EXPECT_EQ(registered.get(), made);

    const auto byPath = ports.create(34);
    auto* termios = dynamic_cast<TermiosSerialDevice*>(byPath.get());
    ASSERT_NE(termios, nullptr);
    EXPECT_EQ(termios->path(), "/dev/ttyUSB1");

    // Removing the factory does not leave the port without a device: the number is resolved by
    // path again.
    ports.unregisterPort(3);
    const auto unregistered = ports.create(3);
    ASSERT_NE(dynamic_cast<TermiosSerialDevice*>(unregistered.get()), nullptr);
}

TEST(TermiosSerialDevice, OpenFailuresLeaveThePortClosed) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const std::string plainFile = data.filePath("not-a-tty").toStdString();
    {
        std::FILE* f = std::fopen(plainFile.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }

    SerialPorts ports;
    // A number without a path still gives a device object, so callers need no null check here; the
    // error comes from open().
    const auto unmapped = ports.create(0);
    EXPECT_EQ(unmapped->open(), ENOENT);
    EXPECT_FALSE(unmapped->isOpen());

    TermiosSerialDevice missing(data.filePath("nothing").toStdString());
    EXPECT_EQ(missing.open(), ENOENT);
    EXPECT_FALSE(missing.isOpen());

    TermiosSerialDevice notTty(plainFile);
    // The file exists and can be opened, but it is no terminal. The device must give it up again
    // and not stay open half configured.
    EXPECT_EQ(notTty.open(), ENOTTY);
    EXPECT_FALSE(notTty.isOpen());
    // Starts at 1 so that the 0 checked below must have been written by read(), which sets the
    // count even when it fails.
    std::size_t got = 1;
    std::uint8_t buffer[4];
    EXPECT_EQ(notTty.read(buffer, got, {}), EBADF);
    EXPECT_EQ(got, 0u);
}
