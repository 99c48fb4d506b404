// The firmware file reader against srec_cat: files srec_cat wrote, and srec_cat's own reading of
// them as the image to compare.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "HexTools.h"
#include "qzflash/QzFlash.h"

namespace {

constexpr std::size_t kImage = 0x80000;

class HexReader : public testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // srec_cat's data generator: `ranges` of (first address, end address), a start-address
    // record unless `start` is false, 32-bit addresses (type 04) unless `segments`.
    QString generate(const QString& name, std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges,
                     bool start = true, const QStringList& output = {"-intel"}) {
        QStringList args;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            args << "-generate" << QString::number(ranges[i].first) << QString::number(ranges[i].second)
                 << "-repeat-string" << QString("Firmware %1 ").arg(i);
        }
        if (start) args << "-execution-start-address=0x08000000";
        args << "-o" << path(name) << output;
        EXPECT_TRUE(testkit::RunTool("srec_cat", args)) << args.join(' ').toStdString();
        return path(name);
    }

    std::int32_t file2Mem(const QString& file) {
        image.assign(kImage, 0);
        size = 0xDEADBEEF;
        return QzFlashDllFile2Mem(QFile::encodeName(file).constData(), image.data(), &size);
    }

    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString& file, const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir dir;
    std::vector<std::uint8_t> image;
    std::uint32_t size = 0;
};

struct SizeCase {
    std::uint32_t end;  // one past the highest address with data
    std::uint32_t size;
};

class HexSizes : public HexReader, public testing::WithParamInterface<SizeCase> {};

TEST_P(HexSizes, ImageEqualsSrecCatsReadingAndSizeCoversTheHighestByte) {
    const QString hex = generate("fw.hex", {{0x08000000, GetParam().end}});
    ASSERT_EQ(file2Mem(hex), 0);
    EXPECT_EQ(size, GetParam().size);
    EXPECT_EQ(image, testkit::SrecImage(hex, path("srec.bin")));
}

INSTANTIATE_TEST_SUITE_P(QzFlash, HexSizes,
                         testing::Values(SizeCase{0x08000000 + 1024, 1024},  // highest byte at 1023
                                         SizeCase{0x08000000 + 1025, 2048},  // at 1024
                                         SizeCase{0x08000000 + 1, 1024},
                                         SizeCase{0x08000000 + 0x40000, 0x40000},
                                         SizeCase{0x08000000 + 0x40001, 0x40400}));  // beyond the window

TEST_F(HexReader, RecordsPlacedThroughSegmentAndLinearAddressesLandWhereSrecCatPutsThem) {
    // A linear-address part in the image, then a segment-address part (20-bit, outside the
    // image: skipped), then the linear part again at another place.
    const QString linear = generate("a.hex", {{0x08000200, 0x08000300}}, false);
    const QString segment = generate("b.hex", {{0x12340, 0x12400}}, false, {"-intel", "-address-length=3"});
    const QString linear2 = generate("c.hex", {{0x08010000, 0x08010100}}, true);
    ASSERT_TRUE(read(segment).contains(":02000002")) << "srec_cat wrote no segment record";
    const auto body = [](QByteArray text) {
        return text.replace(":00000001FF\n", "").replace(":00000001FF\r\n", "");
    };
    write(path("mixed.hex"), body(read(linear)) + body(read(segment)) + read(linear2));
    ASSERT_EQ(file2Mem(path("mixed.hex")), 0);
    EXPECT_EQ(image, testkit::SrecImage(path("mixed.hex"), path("srec.bin")));
    EXPECT_EQ(image[0x200], 'F');
    EXPECT_EQ(image[0x10000], 'F');
    EXPECT_EQ(size, 0x10400u);
}

TEST_F(HexReader, LowerCaseDigitsReadAsTheirValues) {
    const QString hex = generate("fw.hex", {{0x08000000, 0x08000400}});
    write(path("lower.hex"), read(hex).toLower());
    ASSERT_EQ(file2Mem(path("lower.hex")), 0);
    EXPECT_EQ(image, testkit::SrecImage(hex, path("srec.bin")));
}

TEST_F(HexReader, DamagedOrIncompleteFilesAreRefused) {
    const QByteArray good = read(generate("fw.hex", {{0x08000000, 0x08000400}}));
    const qsizetype secondLine = good.indexOf('\n') + 1;
    struct Case {
        const char* what;
        QByteArray text;
    };
    QByteArray badChecksum = good;
    badChecksum[secondLine + 12] = badChecksum[secondLine + 12] == '0' ? '1' : '0';  // a data digit
    QByteArray badDigit = good;
    badDigit[secondLine + 12] = 'G';
    QByteArray shortRecord = good;
    shortRecord.remove(secondLine + 9, 2);  // one data byte less than the count says
    const Case cases[] = {
        {"an empty line before the end record", QByteArray(good).insert(secondLine, "\n")},
        {"no start-address record", read(generate("nostart.hex", {{0x08000000, 0x08000400}}, false))},
        {"a wrong checksum", badChecksum},
        {"a character that is no hex digit", badDigit},
        {"a record shorter than its count", shortRecord},
        {"a line that is not a record", "hello\n" + good},
        {"no data in the image", read(generate("outside.hex", {{0x20000000, 0x20000100}}))},
        {"no data at all", ":0400000508000000EF\n:00000001FF\n"},
    };
    for (const Case& c : cases) {
        write(path("bad.hex"), c.text);
        EXPECT_EQ(file2Mem(path("bad.hex")), -8) << c.what;
    }
}

TEST_F(HexReader, MissingFileAndNullArguments) {
    EXPECT_EQ(file2Mem(path("none.hex")), -7);
    image.assign(kImage, 0);
    EXPECT_EQ(QzFlashDllFile2Mem(nullptr, image.data(), &size), -7);
    const QString hex = generate("fw.hex", {{0x08000000, 0x08000100}});
    EXPECT_EQ(QzFlashDllFile2Mem(QFile::encodeName(hex).constData(), nullptr, &size), -9);
    EXPECT_EQ(QzFlashDllFile2Mem(QFile::encodeName(hex).constData(), image.data(), nullptr), -9);
}

// Files that open but cannot be read through end the call with its error code: no exception
// leaves the library, and a pipe nobody writes to does not hold the update.
TEST_F(HexReader, FilesThatCannotBeReadGiveTheOpenError) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.hex"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.hex")).constData(), 0600), 0);
    for (const QString& file : {path("folder.hex"), QStringLiteral("/proc/self/mem"), path("pipe.hex")})
        EXPECT_EQ(file2Mem(file), -7) << file.toStdString();
}

}  // namespace
