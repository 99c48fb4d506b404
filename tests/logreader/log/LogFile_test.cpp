// Log files: the header as the Windows program reads it, Save and Open through the File.. menu's
// dialogs, the refusals, and the parse of an opened file into rows, slice by slice.

#include "logreader/log/LogFile.h"

#include <gmock/gmock.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <algorithm>

#include "logreader/FrameBuilder.h"
#include "logreader/LogPageDouble.h"
#include "logreader/device/LinkThread.h"
#include "logreader/link/DeviceText.h"
#include "logreader/log/TimeHelpers.h"
#include "sim/InProcessSerial.h"
#include "sim/Simulator.h"
#include "support/fervelo/FerveloTest.h"

namespace {

using testframes::Data;
using testframes::Event;
using testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

// A vector instead of the fixed array lets a test damage single bytes and compare ranges.
Bytes HeaderOf(const LogFileIdentity& id) {
    const LogFileHeaderBytes h = EncodeLogFileHeader(id);
    return Bytes(h.begin(), h.end());
}

// Builds a file image: the header, then the parts back to back with nothing between them, which is
// how the parser expects frames to follow each other.
QByteArray Join(const Bytes& header, std::initializer_list<Bytes> parts) {
    QByteArray out(reinterpret_cast<const char*>(header.data()), static_cast<qsizetype>(header.size()));
    for (const Bytes& p : parts)
        out.append(reinterpret_cast<const char*>(p.data()), static_cast<qsizetype>(p.size()));
    return out;
}

// Byte 2 is the frame's length. Cutting there drops the unused tail of the slot, which would
// otherwise land in the file as bytes between two frames.
Bytes FrameBytes(const LogFrame& f) {
    return Bytes(f.begin(), f.begin() + f[2]);
}

// A data frame of `count` float items from item 59 on.
LogFrame ManyItems(std::uint32_t runtime, int first, int count) {
    Bytes p{static_cast<std::uint8_t>(count)};
    for (int i = 0; i < count; ++i) p.push_back(static_cast<std::uint8_t>(first + i));
    // The four bytes are 1.0f in little-endian order. The payload layout is the count, then the
    // item numbers, then the values.
    for (int i = 0; i < count; ++i) p.insert(p.end(), {0, 0, 0x80, 0x3F});
    return testframes::Frame(kFrameTypeCurrent, kFrameKindData, runtime, 0, p);
}

TEST(LogFileHeader, BytesAsTheWindowsProgramWritesThem) {
    // Numbers are little-endian: the firmware date 20161214 is 0x0133A2BE and appears as BE A2 33
    // 01 from byte 18. The zone offset has just three bytes, 26 to 28: -7200 is 0xFFE3E0 there,
    // followed by the marker 0x16 in byte 29.
    const Bytes h = HeaderOf({126, 2, 20161214, 0x12345678, -7200});
    EXPECT_THAT(Bytes(h.begin(), h.begin() + 30),
                ElementsAre('Q', 'Z', 'F', 0, 0x20, 0x11, 0x04, 0x25, 2, 1, 0x13, 0x12, 0x11, 0x20, 0, 0, 126,
                            2, 0xBE, 0xA2, 0x33, 0x01, 0x78, 0x56, 0x34, 0x12, 0xE0, 0xE3, 0xFF, 0x16));
    EXPECT_TRUE(std::all_of(h.begin() + 30, h.end(), [](std::uint8_t b) { return b == 0; }));
    const Bytes plus = HeaderOf({0, 0, 0, 0, 7200});
    EXPECT_THAT(Bytes(plus.begin() + 26, plus.begin() + 30), ElementsAre(0x20, 0x1C, 0x00, 0x16));
}

TEST(LogFileHeader, ZoneOffsetsReadBack) {
    struct Case {
        std::int32_t written;
        std::int32_t read;
    };
    // The sign is restored only when the highest of the three bytes is 0xFF. -65536 is stored as
    // FF0000 and comes back negative; -65537 is stored as FEFFFF and comes back as the positive
    // number 16711679.
    for (const Case c : {Case{-7200, -7200}, Case{7200, 7200}, Case{0, 0}, Case{-65536, -65536},
                         Case{-65537, 16711679} /* the format's limit */}) {
        const auto id = DecodeLogFileHeader(HeaderOf({0, 0, 0, 0, c.written}));
        ASSERT_TRUE(std::holds_alternative<LogFileIdentity>(id));
        EXPECT_EQ(std::get<LogFileIdentity>(id).LogZoneOffset, c.read) << c.written;
    }
    Bytes unknown = HeaderOf({0, 0, 0, 0, 3600});
    // Without the marker in byte 29 the offset counts as unknown and reads as -1, whatever the
    // three bytes before it hold.
    unknown[29] = 0;
    EXPECT_EQ(std::get<LogFileIdentity>(DecodeLogFileHeader(unknown)).LogZoneOffset, -1);
}

TEST(LogFileHeader, Refusals) {
    struct Case {
        const char* what;
        int at;
        std::uint8_t value;
        const char* reason;  // empty: accepted
    };
    // One byte of a good header is changed per row, so the reason can come from that byte alone.
    // Bytes 0 to 7 are the two magics, byte 8 the file type and byte 9 the format version, where 0
    // is still accepted.
    const Case cases[] = {
        {"magic", 2, 'G', "File is not Qz Log file"},
        {"magic's zero", 3, ' ', "File is not Qz Log file"},
        {"second magic", 7, 0x26, "File is not Qz Log file"},
        {"Rendax file", 8, 1, "File is Rendax configuration file"},
        {"unknown type", 8, 7, "Unknown Qz file type: '7'"},
        {"newer format", 9, 2, "Fervelo version '20111213' or later required"},
        {"format version 0", 9, 0, ""},
    };
    for (const Case& c : cases) {
        Bytes h = HeaderOf({});
        h[static_cast<std::size_t>(c.at)] = c.value;
        const auto r = DecodeLogFileHeader(h);
        if (*c.reason == 0)
            EXPECT_TRUE(std::holds_alternative<LogFileIdentity>(r)) << c.what;
        else
            EXPECT_EQ(std::get<QString>(r).toStdString(), c.reason) << c.what;
    }
    // The first magic is complete up to its zero, but the second one is missing and reads as
    // zeros, so the refusal names the wrong kind of file and not its length.
    EXPECT_EQ(std::get<QString>(DecodeLogFileHeader(Bytes{'Q', 'Z', 'F'})), "File is not Qz Log file")
        << "a short file reads as zero-filled";
}

TEST(LogFileHeader, NamesWithoutADotGetTheExtension) {
    EXPECT_EQ(WithDefaultExtension("log", "qzf"), "log.qzf");
    EXPECT_EQ(WithDefaultExtension("log.QZF", "qzf"), "log.QZF");
    // A dot anywhere in the path counts, even in a folder name, so this name stays without an
    // extension.
    EXPECT_EQ(WithDefaultExtension("a.b/log", "qzf"), "a.b/log");
}

// Fixture with one page and one LogFile working on the record store of the test context. Tests put
// the expected dialog answers in place first, then call the file's methods and look at the store,
// the page's fields and the messages.
class LogFileTest : public testkit::FerveloTest {
protected:
    LogFileTest() : FerveloTest(LogStoreCapacity{64, 4096}) {
        page.decoding.LogZoneOffset = CurrentUtcOffset();
    }

    QString Path(const QString& name) const { return currentFolder() + "/" + name; }

    // Opens `bytes` as a file through the File.. menu and parses it in slices of `slice` frames.
    void Open(const QByteArray& bytes, long slice = 0, const QString& message = {}) {
        // The dialog answer and the message must be in place before OpenLogFile, which asks for
        // them while it runs. A message about the parse itself is queued here as well, since the
        // parse ends inside this helper.
        writeFile(Path("in.qzf"), bytes);
        dialogs->expectOpenFile(Path("in.qzf"));
        if (!message.isEmpty()) dialogs->expectMessage(message);
        file.SliceFrameLimit = slice;
        file.OpenLogFile();
        // ParseStep is called directly, so no event loop is needed. The bound turns a parse that
        // never ends into a failed assertion instead of a hang.
        for (int i = 0; i < 100000 && file.Parsing(); ++i) file.ParseStep();
        ASSERT_FALSE(file.Parsing());
    }
    // Ten data frames, runtimes 10 to 19.
    static QByteArray TenFrames() {
        QByteArray bytes = Join(HeaderOf({126, 2, 20161214, 0, 0}), {});
        for (std::uint32_t i = 0; i < 10; ++i) {
            // A data frame with one float takes 15 bytes: 8 of header, 1 count, 1 item number, 4
            // of value and 1 checksum. The ten together are 150 bytes, the total the progress
            // checks count on.
            const Bytes f = FrameBytes(Data(10 + i, {{11, 1.0f}}));
            bytes.append(reinterpret_cast<const char*>(f.data()), static_cast<qsizetype>(f.size()));
        }
        return bytes;
    }
    std::vector<std::uint32_t> Runtimes() const {
        std::vector<std::uint32_t> out;
        for (long i = 0; i < ctx->recordStore().RecordCount(); ++i)
            out.push_back(FrameRuntime(ctx->recordStore().Record(i)));
        return out;
    }

    // The order matters: `file` keeps working with `page`, so the page is declared first, is built
    // first and is destroyed last.
    LogPageDouble page{ctx->recordStore()};
    LogFile file{page, ctx->services()};
};

TEST_F(LogFileTest, ALogReadFromTheTransmitterSavedAndReopenedShowsTheSameRows) {
    // Read "All" of a type-126 transmitter's log over USB, as the log page does.
    sim::Simulator sim(sim::Profile::logging(126, 2, 20161214));
    sim.state().logger.log.fill(5, 20);
    platform::SerialPorts ports;
    ports.registerPort(5, [&] { return std::make_unique<sim::InProcessSerial>(sim, *clock); });
    FrameQueue queue(4096);
    LinkThread link(page.link, queue, ports, *clock, ByteTrace(currentFolder(), false), currentFolder(),
                    "17.01.09");
    // The index counts from zero, so 4 selects the port registered as number 5.
    page.link.PortIndex = 4;
    // Plays the page's side of the command exchange: it sets the word and runs link passes by hand
    // until the link has put it back to zero, 200 at most. No second thread runs in this test, so
    // the queue can be emptied afterwards without racing anyone.
    const auto carry = [&](std::int32_t w) {
        page.link.CommandWord = w;
        for (int i = 0; i < 200 && page.link.CommandWord != 0; ++i) link.RunPass();
    };
    carry(word::kConnect);
    ASSERT_TRUE(page.link.Connected) << page.link.TakeMessage();
    page.link.RangeMode = range::kAll;
    carry(word::kReadLog);
    // More passes give the log's frames time to reach the queue before the stop command goes out.
    for (int i = 0; i < 20; ++i) link.RunPass();
    carry(word::kStop);
    std::vector<LogFrame> frames;
    for (LogFrame f; queue.TakeFrame(f);) frames.push_back(f);
    // The page merges the events into the data by time.
    std::stable_sort(frames.begin(), frames.end(), [](const LogFrame& a, const LogFrame& b) {
        // Frames with equal keys keep the order in which they arrived, since the sort is stable; a
        // plain sort could swap them and change the expected rows.
        return RecordTimeKey(a) < RecordTimeKey(b);
    });
    // The page decodes rows with its own copy of these values, so they have to be taken over from
    // the link before the rows are listed.
    page.decoding.FirmwareDate = page.link.FirmwareDate;
    page.decoding.TimeOffset = page.link.TimeOffset;
    page.decoding.LogZoneOffset = page.link.LogZoneOffset;
    for (LogFrame& f : frames) page.AppendRow(f, false, false);
    ASSERT_EQ(ctx->recordStore().RecordCount(), 26);
    const std::vector<std::string> rows = page.ListRows();
    EXPECT_EQ(rows[3], " 2016-11-23  11:31:46  | Event | Info/System/RTC: RTC = 2016-11-23 11:31:46");
    EXPECT_EQ(rows.back(), " 2016-11-23  11:32:04  | Data | PV=19.000000, P=9.500000")
        << "dated by the clock event";
    const std::string device = DeviceText(page.link.HardwareRevision, page.link.DeviceType,
                                          page.link.FirmwareDate, page.link.FirmwareLetter);

    // Set to true so that the save can be seen to clear it.
    page.OnlineRows = true;
    dialogs->expectSaveFile(Path("log"));
    file.SaveLogFile();
    ASSERT_TRUE(QFile::exists(Path("log.qzf")));
    EXPECT_EQ(page.Caption, Path("log.qzf"));
    EXPECT_FALSE(page.OnlineRows);
    // The count is back at zero, so whatever switched the wait cursor on has also switched it off.
    EXPECT_EQ(page.waitCursor, 0);

    // Reopened by a fresh page, as after a restart in another zone.
    const LinkState& read = page.link;
    // Both pages share one record store. Opening clears it and fills it again from the file, which
    // is why the expected texts were copied into `rows` beforehand.
    LogPageDouble reopened(ctx->recordStore());
    // A deliberately wrong offset: the rows can match the earlier ones only if opening replaces it
    // with the one from the header.
    reopened.decoding.LogZoneOffset = 1234;
    LogFile file2(reopened, ctx->services());
    dialogs->expectOpenFile(Path("log.qzf"));
    file2.OpenLogFile();
    EXPECT_EQ(reopened.clears, 1);
    ASSERT_TRUE(file2.Parsing());
    while (file2.Parsing()) file2.ParseStep();
    EXPECT_EQ(reopened.ListRows(), rows);
    EXPECT_EQ(reopened.link.DeviceType, read.DeviceType);
    EXPECT_EQ(reopened.link.HardwareRevision, read.HardwareRevision);
    EXPECT_EQ(reopened.link.FirmwareDate, read.FirmwareDate);
    EXPECT_TRUE(reopened.link.LongConfiguration);
    EXPECT_EQ(reopened.link.TimeOffset, read.TimeOffset);
    EXPECT_EQ(reopened.link.LogZoneOffset, CurrentUtcOffset());
    // The firmware letter is not among the values the header stores, so it is taken from the first
    // page; the other three come from the file.
    EXPECT_EQ(DeviceText(reopened.link.HardwareRevision, reopened.link.DeviceType, reopened.link.FirmwareDate,
                         read.FirmwareLetter),
              device);
    EXPECT_EQ(reopened.fromFileRows, 26);
    EXPECT_EQ(reopened.Caption, Path("log.qzf"));
    EXPECT_EQ(reopened.SelectedRow, -1);
    EXPECT_FALSE(reopened.OnlineRows);
    EXPECT_EQ(reopened.FrameTimeout, 3);
    EXPECT_EQ(reopened.fits, 1);

    // Saved again, the file is the same byte for byte.
    const QByteArray first = readFile(Path("log.qzf"));
    LogFile file3(reopened, ctx->services());
    dialogs->expectSaveFile(Path("again.qzf"));
    file3.SaveLogFile();
    // Equal bytes show that reading and writing lose nothing between them, neither in the header
    // nor in the frames.
    EXPECT_EQ(readFile(Path("again.qzf")), first);
}

TEST_F(LogFileTest, RefusedFilesChangeNothing) {
    struct Case {
        int at;
        std::uint8_t value;
        const char* text;
    };
    const Case cases[] = {
        {0, 'X', "\nFile is not Qz Log file"},
        {8, 1, "\nFile is Rendax configuration file"},
        {8, 3, "\nUnknown Qz file type: '3'"},
        {9, 2, "\nFervelo version '20111213' or later required"},
    };
    // A row already in the store makes an unwanted clear visible: the count has to stay at 1
    // through the refusals.
    LogFrame kept = Data(5, {{11, 1.0f}});
    page.AppendRow(kept, false, false);
    for (const Case& c : cases) {
        Bytes h = HeaderOf({126, 2, 20161214, 1, 0});
        h[static_cast<std::size_t>(c.at)] = c.value;
        // A good frame follows the bad header, so a file accepted by mistake would add a row or
        // replace the kept one.
        writeFile(Path("bad.qzf"), Join(h, {FrameBytes(Data(10, {{11, 2.0f}}))}));
        dialogs->expectOpenFile(Path("bad.qzf"));
        dialogs->expectMessage("Cannot open file '" + Path("bad.qzf") + "'" + c.text);
        file.OpenLogFile();
        const platform::MessageBox& box = dialogs->messages().back();
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
        EXPECT_FALSE(file.Parsing());
    }
    EXPECT_EQ(ctx->recordStore().RecordCount(), 1);
    EXPECT_EQ(page.clears, 0);
    EXPECT_EQ(page.link.DeviceType, 0);
    EXPECT_EQ(page.Caption, "before");

    // A cancelled dialog: nothing at all. Files that cannot be opened: refused with the reason.
    dialogs->expectOpenFile(std::nullopt);
    file.OpenLogFile();
    ASSERT_TRUE(QDir().mkpath(Path("folder.qzf")));
    QStringList unopenable = {Path("missing.qzf"), Path("folder.qzf")};
    if (::geteuid() != 0) {  // root reads whatever the permissions say
        writeFile(Path("locked.qzf"), TenFrames());
        ASSERT_TRUE(QFile::setPermissions(Path("locked.qzf"), QFile::WriteOwner));
        unopenable << Path("locked.qzf");
    }
    for (const QString& name : unopenable) {
        dialogs->expectOpenFile(name);
        dialogs->expectMessage("Cannot open file '" + name + "'\n");
        file.OpenLogFile();
        EXPECT_EQ(dialogs->messages().back().title, "Error");
    }
    EXPECT_EQ(page.clears, 0);
    EXPECT_EQ(page.Caption, "before");
}

// A file longer than the image holds is read up to the image's size and said to be cut there;
// the frames before the cut become rows, and the memory taken is the image's.
TEST_F(LogFileTest, AFileLongerThanTheImageIsCutThere) {
    // The limit applies to the bytes after the header. The message spells it out as 20971520,
    // which is 20 * 1024 * 1024, so a change of kMaxFileImage has to be repeated in the text
    // below.
    const qint64 image = qint64(LogFile::kMaxFileImage);
    // Exactly the limit is accepted in silence; one byte more brings the message.
    for (const qint64 frames : {image, image + 1}) {
        SCOPED_TRACE(frames);
        writeFile(Path("long.qzf"), TenFrames());
        {
            QFile f(Path("long.qzf"));
            // Growing the file fills it with zeros after the ten frames, and zeros are no frames,
            // so the row count stays at ten.
            ASSERT_TRUE(f.resize(qint64(kLogFileHeaderSize) + frames));  // sparse: no disk space taken
        }
        dialogs->expectOpenFile(Path("long.qzf"));
        const bool cut = frames > image;
        if (cut)
            dialogs->expectMessage(
                "File '" + Path("long.qzf") +
                "' is longer than 20971520 bytes after its header\nThe frames beyond are not read");
        file.OpenLogFile();
        dialogs->verifyDone();
        if (cut) {
            EXPECT_EQ(dialogs->messages().back().title, "Information");
        }
        EXPECT_EQ(file.FileSize, LogFile::kMaxFileImage);
        EXPECT_LE(file.FileImage.capacity(), LogFile::kMaxFileImage);
        file.SliceFrameLimit = 100;
        file.ParseStep();
        // The first step has already read the ten frames. Cancelling ends the parse there, without
        // walking through some 20 MB of zeros. The parse resets the flag when it stops, so the
        // second turn of the loop starts afresh.
        page.cancel = true;
        file.ParseStep();
        EXPECT_FALSE(file.Parsing());
        EXPECT_EQ(ctx->recordStore().RecordCount(), 10);
    }
}

TEST_F(LogFileTest, AHeaderAloneOpensWithNoRowsAndNoParse) {
    LogFrame kept = Data(5, {{11, 1.0f}});
    page.AppendRow(kept, false, false);
    Bytes h = HeaderOf({127, 5, 20120614, 1000, -3600});
    h[9] = 0;  // format version 0 reads as 1
    Open(Join(h, {}));
    // The row kept from before is gone although the file brings none: an accepted header is enough
    // to clear the store.
    EXPECT_EQ(ctx->recordStore().RecordCount(), 0);
    EXPECT_EQ(page.fits, 0) << "no parse, so no end of a parse";
    EXPECT_EQ(page.link.DeviceType, 127);
    EXPECT_EQ(page.link.HardwareRevision, 5);
    EXPECT_FALSE(page.link.LongConfiguration) << "20120614 is before the long configuration";
    EXPECT_EQ(page.link.LogZoneOffset, -3600);
    EXPECT_EQ(page.decoding.TimeOffset, 1000);
    EXPECT_EQ(page.Caption, Path("in.qzf"));
}

TEST_F(LogFileTest, TheParseSkipsWhatIsNotAFrame) {
    LogFrame badSum = Data(13, {{11, 3.0f}});
    // The last byte of a frame is its checksum. The length byte stays right, so the parser can
    // step over this frame as a whole.
    badSum[badSum[2] - 1] ^= 0xFF;
    LogFrame old =
        testframes::Frame(kFrameTypeOld, kFrameKindData, 17, 0x50,
                          {0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x48, 0x41});  // PV of a type-126 log
    Open(Join(HeaderOf({126, 2, 20161214, 0, 0}),
              {FrameBytes(Data(10, {{11, 1.0f}})),
               FrameBytes(Data(9, {{11, 9.0f}})),        // earlier than the first frame: dropped
               FrameBytes(badSum),                       // passed over by its length byte
               {0x0B, 0x02, 0x00, 0x05, 0xAA, 0xAA},     // a zero length byte: passed over by one byte
               FrameBytes(Event(14, 3, 0, 3, "after")),  // found again after them
               FrameBytes(old),                          // converted to the current form
               {0x0B, 0x02, 0x40, 0x00}}));              // cut at the end of the file
    // Runtime 9 lies before the first frame's 10 and 13 has the broken checksum. The zero length
    // byte would move the parser nowhere if it were used as a step, hence the advance by one byte
    // until the event at 14 is found.
    EXPECT_THAT(Runtimes(), ElementsAre(10, 14, 17));
    // The runtime of the first frame in the file becomes the start of the range.
    EXPECT_EQ(page.link.RequestedStart, 10u);
    EXPECT_EQ(ctx->recordStore().Record(2)[0], kFrameTypeCurrent);
    // The first 25 characters are the date, the time and the separator; cutting them off leaves
    // the decoded value. The last four payload bytes, 00 00 48 41, are 12.5f in little-endian
    // order.
    EXPECT_EQ(page.ListRows()[2].substr(25), "Data | PV=12.500000");
}

TEST_F(LogFileTest, SlicesGiveTheRowsOfAFrameByFrameParse) {
    std::vector<Bytes> frames;
    // Events are stamped 100 + i but data frames 100 + i / 2, so times also run backwards: the
    // event at i = 3 has 103 and the data frame after it 102. None is earlier than the first
    // frame's 100, so none is dropped for its time.
    for (std::uint32_t i = 0; i < 200; ++i)
        frames.push_back(FrameBytes(i % 7 == 3
                                        ? Event(100 + i, 3, 0, 3, std::string("e").append(std::to_string(i)))
                                        : Data(100 + i / 2, {{11, static_cast<float>(i)}}, (i % 2) * 100)));
    // Six bytes with a zero length byte take the place of one data frame, which leaves 199 rows
    // and makes the parser search for the next frame.
    frames[50] = {0x0B, 0x01, 0x00, 0x05, 0xAA, 0xAA};
    QByteArray bytes = Join(HeaderOf({126, 2, 20161214, 0, 0}), {});
    for (const Bytes& f : frames)
        bytes.append(reinterpret_cast<const char*>(f.data()), static_cast<qsizetype>(f.size()));

    Open(bytes, 1);
    const std::vector<std::string> oneByOne = page.ListRows();
    ASSERT_EQ(oneByOne.size(), 199u);
    // Slices of 7 end at many places within the file, while 1000 is more than the 200 entries.
    // Opening the file again clears the rows of the turn before.
    for (long slice : {7L, 1000L}) {
        Open(bytes, slice);
        EXPECT_EQ(page.ListRows(), oneByOne) << slice;
    }
}

TEST_F(LogFileTest, CancelKeepsTheRowsAndEndsTheParse) {
    writeFile(Path("in.qzf"), TenFrames());
    dialogs->expectOpenFile(Path("in.qzf"));
    file.SliceFrameLimit = 3;
    file.OpenLogFile();
    file.ParseStep();
    // Three frames of 15 bytes are 45 of 150 bytes, or 30 percent.
    EXPECT_EQ(file.ParseProgress(), 30);
    // The flag is looked at before more frames are read, so the next step adds no row: the
    // runtimes end at 12.
    page.cancel = true;
    file.ParseStep();
    EXPECT_FALSE(file.Parsing());
    EXPECT_FALSE(page.cancel);
    EXPECT_EQ(page.fits, 1);
    EXPECT_THAT(Runtimes(), ElementsAre(10, 11, 12));
    using P = std::pair<std::size_t, std::size_t>;
    // The pairs are bytes read and bytes in total: at the start, after the first slice, and 0 of 0
    // once the parse has ended.
    EXPECT_THAT(page.parseStates, ElementsAre(P{0, 150}, P{45, 150}, P{0, 0}))
        << "the page follows the parse";
    QCoreApplication::processEvents();  // a slice posted before the cancel finds nothing to do
    EXPECT_EQ(ctx->recordStore().RecordCount(), 3);
}

TEST_F(LogFileTest, TheNextSliceFollowsAtOnce) {
    writeFile(Path("in.qzf"), TenFrames());
    dialogs->expectOpenFile(Path("in.qzf"));
    file.SliceFrameLimit = 2;
    file.OpenLogFile();
    // ParseStep is not called here: the slices arrive as posted events. Ten frames at two a slice
    // need about five of them, and the bound of 20 leaves room without risking an endless loop.
    for (int i = 0; i < 20 && file.Parsing(); ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(file.Parsing()) << "no timer tick needed";
    EXPECT_EQ(ctx->recordStore().RecordCount(), 10);
}

TEST_F(LogFileTest, MoreThan24ItemsAreReportedAtTheEnd) {
    // Items 59 to 78 and 79 to 88 do not overlap, so the two frames bring 30 different items, 6
    // more than can be shown.
    Open(Join(HeaderOf({126, 2, 20161214, 0, 0}),
              {FrameBytes(ManyItems(10, 59, 20)), FrameBytes(ManyItems(11, 79, 10))}),
         0, "Only 24 of 30 logged items shown\nUse 'Hide/Show' to view more");
    EXPECT_EQ(dialogs->messages().back().title, "Information");
    EXPECT_EQ(dialogs->messages().back().icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(page.refreshes, 3);
}

TEST_F(LogFileTest, AFailedSaveSaysSoAndLeavesThePage) {
    LogFrame f = Data(5, {{11, 1.0f}});
    page.AppendRow(f, false, false);
    // A plain file used as a folder in the path makes the save fail for every user, root included.
    writeFile(Path("plain"), "not a folder");
    QStringList targets = {Path("plain/log.qzf")};
    // A read-only folder stops every user but root.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QDir().mkpath(Path("locked")));
        // Read and execute rights let the folder be entered, but without the write right no file
        // can be created in it.
        ASSERT_TRUE(QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::ExeOwner));
        targets << Path("locked/log.qzf");
    }
    for (const QString& target : targets) {
        dialogs->expectSaveFile(target);
        dialogs->expectMessage("Cannot write file '" + target + "'\n");
        file.SaveLogFile();
        EXPECT_EQ(dialogs->messages().back().title, "Error");
        EXPECT_EQ(dialogs->messages().back().icon, platform::MsgIcon::Exclamation);
        // The caption and OnlineRows change after a successful save only, so a failed one must
        // leave both as they were and still give the wait cursor back.
        EXPECT_EQ(page.Caption, "before");
        EXPECT_TRUE(page.OnlineRows);
        EXPECT_EQ(page.waitCursor, 0);
    }
}

}  // namespace
