/*
 * Checks the parts beneath the update window: the conversion of texts to and from the library's
 * byte buffers, the Intel HEX check, and the wrapper that loads the library and calls its
 * functions. The HEX check is fed both whole contents and single bytes, and the two ways have to
 * agree. For the wrapper, a fake loader hands out function pointers from a map, so no library file
 * is needed and loads can be counted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/DynamicLibrary.h"
#include "shell/Flash.h"

namespace {

// Takes a std::string because it can carry zero bytes inside; a plain literal passed to it ends at
// its first zero.
std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(FlashText, ResultTextEndsAtTheFirstZeroOrAfter161Bytes) {
    // The length 11 counts the 6 letters, the zero and the 4 letters after it. Without it the
    // string would end at the zero and the cut would not be tested.
    EXPECT_EQ(Flash::ResultText(Bytes(std::string("Erased\0junk", 11))), "Erased");
    // No zero within 300 bytes: reading has to stop by count and not run on in search of an end.
    EXPECT_EQ(Flash::ResultText(Bytes(std::string(300, 'x'))), QString(161, 'x'));
    EXPECT_EQ(Flash::ResultText(Bytes("\x80 \xe4")), QString::fromUtf8("\u20ac \u00e4"));  // ANSI
    EXPECT_EQ(Flash::ResultText({}), "");
}

TEST(FlashText, FileNameBytesTrimsCutsAt161AndEndsWithZero) {
    FlashFileName buffer;
    // Filled with a nonzero value so that the end mark has to be written by the call and is not
    // there by luck.
    buffer.fill(0xAA);
    QString name = "  /tmp/K\u00e4.HEX  ";
    Flash::FileNameBytes(name, buffer);
    EXPECT_EQ(name, "/tmp/K\u00e4.HEX");  // the caller's own text is trimmed too
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), "/tmp/K\xe4.HEX");

    QString longName(200, 'n');
    Flash::FileNameBytes(longName, buffer);
    // 200 letters are cut to 161 and the zero follows as byte 162, so the buffer must be at least
    // that long.
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(buffer.data())), 161u);
}

struct HexCase {
    const char* what;
    const char* content;
    bool wellFormed;
};

class IntelHex : public testing::TestWithParam<HexCase> {};

TEST_P(IntelHex, ChecksEveryRecord) {
    EXPECT_EQ(Flash::IsWellFormedIntelHex(GetParam().content), GetParam().wellFormed) << GetParam().what;
    // The file comes in chunks: a chunk may end anywhere in a line.
    Flash::IntelHexCheck check;
    // One check object keeps its state from byte to byte, and the verdict comes only with
    // finish(), since a missing end record shows only there.
    for (const char* c = GetParam().content; *c; ++c) check.feed(c, 1);
    EXPECT_EQ(check.finish(), GetParam().wellFormed) << GetParam().what << ", byte by byte";
}

// The checksum makes the record's bytes add up to 0 modulo 256: 04+00+00+00+01+02+03+04 is 0E, so
// F2 is right and F3 is not. The cases with a wrong count, type or address length carry a correct
// checksum, so they fail for the named reason alone.
INSTANTIATE_TEST_SUITE_P(
    Records, IntelHex,
    testing::Values(HexCase{"LF", ":0400000001020304F2\n:00000001FF\n", true},
                    HexCase{"CR LF, blank line at the end", ":0400000001020304F2\r\n:00000001FF\r\n\r\n",
                            true},
                    HexCase{"lower-case digits", ":020000040001f9\n:0400000001020304f2\n:00000001ff\n", true},
                    HexCase{"bad checksum", ":0400000001020304F3\n:00000001FF\n", false},
                    HexCase{"no colon", "0400000001020304F2\n:00000001FF\n", false},
                    HexCase{"not a hex digit", ":04000000010203G4F2\n:00000001FF\n", false},
                    HexCase{"odd digit count", ":0400000001020304F2F\n:00000001FF\n", false},
                    HexCase{"count larger than the data", ":0500000001020304F1\n:00000001FF\n", false},
                    HexCase{"unknown record type", ":0400000601020304EC\n:00000001FF\n", false},
                    HexCase{"address record of wrong length",
                            ":0300000400010AEE\n:0400000001020304F2\n:00000001FF\n", false},
                    HexCase{"no data record", ":020000040001F9\n:00000001FF\n", false},
                    HexCase{"no end record", ":0400000001020304F2\n", false},
                    HexCase{"a record after the end", ":00000001FF\n:0400000001020304F2\n", false},
                    HexCase{"empty", "", false}));

// The longest record a file may hold: 255 data bytes.
QByteArray LongestRecord() {
    // Count FF, then three zero bytes for the address and the data type. The bytes 0 to 254 and
    // the count add up to 80 modulo 256, so the checksum is 80 as well. That gives 260 bytes, or
    // 520 digits after the colon.
    QByteArray bytes(1, char(0xFF));
    bytes += QByteArray(3, '\0');
    for (int i = 0; i < 255; ++i) bytes += char(i);
    std::uint8_t sum = 0;
    // The cast matters where char is signed: bytes from 80 upwards would otherwise be added as
    // negative numbers.
    for (char b : bytes) sum = std::uint8_t(sum + std::uint8_t(b));
    bytes += char(std::uint8_t(-sum));
    return ":" + bytes.toHex().toUpper() + "\r\n";
}

// The check keeps one record line at most: blank lines of any length pass, a longer line fails.
TEST(IntelHexLines, BlankLinesOfAnyLengthPassAndNoRecordLineIsLonger) {
    const QByteArray end = ":00000001FF\r\n";
    EXPECT_TRUE(Flash::IsWellFormedIntelHex(LongestRecord() + end));
    EXPECT_TRUE(Flash::IsWellFormedIntelHex(QByteArray(1 << 20, ' ') + "\r\n" + LongestRecord() + end));
    EXPECT_TRUE(Flash::IsWellFormedIntelHex(LongestRecord() + QByteArray(1 << 20, '\n') + end));
    QByteArray longer = LongestRecord();
    longer.insert(longer.size() - 2, "00");
    EXPECT_FALSE(Flash::IsWellFormedIntelHex(longer + end));
    EXPECT_FALSE(Flash::IsWellFormedIntelHex(":" + QByteArray(1 << 20, '0') + "\n" + end));
}

// A library that has only the functions it is given.
class FakeLibrary : public platform::DynamicLibrary {
public:
    explicit FakeLibrary(std::map<std::string, void*> functions) : functions_(std::move(functions)) {}
    // A name that is not in the map gives null, as for a function the library does not export.
    void* resolve(const char* symbol) override {
        const auto it = functions_.find(symbol);
        return it == functions_.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, void*> functions_;
};

class FakeLoader : public platform::LibraryLoader {
public:
    std::unique_ptr<platform::DynamicLibrary> load(const QString& fileName, const QStringList& folders,
                                                   QString& error) override {
        ++loads;
        requested = fileName;
        searched = folders;
        // An empty map plays a library that is not found. The map is copied into the library it
        // returns, so functions have to be added before the first call.
        if (functions.empty()) {
            error = "not here";
            return nullptr;
        }
        return std::make_unique<FakeLibrary>(functions);
    }
    int loads = 0;
    QString requested;
    QStringList searched;
    std::map<std::string, void*> functions;
};

// Static, like a record owned by the library: the function returns its address, and the wrapper
// has to copy it before the next call changes it.
FlashResult versionResult;
const void* Version() {
    return &versionResult;
}

TEST(FlashLibrary, LoadsOnceAtTheFirstCallAndCopiesTheResult) {
    versionResult.Code = 1;
    std::strcpy(reinterpret_cast<char*>(versionResult.Text.data()), "v2.3");
    FakeLoader loader;
    loader.functions["TervikFMAVersion"] = reinterpret_cast<void*>(&Version);
    FlashLibrary flash(loader, {"/opt/kalvento"});
    EXPECT_EQ(loader.loads, 0);

    const FlashResult r = flash.TervikFMAVersion();
    versionResult.Code = 0;  // the library's next call may overwrite its record
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(Flash::ResultText(r.Text), "v2.3");
    EXPECT_EQ(loader.requested, "libTervikFMA.so");
    EXPECT_EQ(loader.searched, QStringList{"/opt/kalvento"});

    // A function the library lacks fails like a step of the library, without loading again.
    const FlashResult missing = flash.TervikFMADisconnect();
    EXPECT_NE(missing.Code, 1);
    EXPECT_EQ(Flash::ResultText(missing.Text), "libTervikFMA.so has no function TervikFMADisconnect");
    EXPECT_EQ(loader.loads, 1);
}

TEST(FlashLibrary, AMissingLibraryFailsEachCallWithTheLoadersReason) {
    FakeLoader loader;
    FlashLibrary flash(loader, {});
    FlashConnection connection;
    const FlashResult r = flash.TervikFMAConnect(3, connection);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(Flash::ResultText(r.Text), "libTervikFMA.so not found in the system's library folders");
    EXPECT_EQ(flash.loadError(), Flash::ResultText(r.Text));
    FlashFileName name{};
    EXPECT_EQ(flash.TervikFMAErase(name).Code, 0);
    // A failed load is tried again at the next call, unlike a successful one, which is kept. The
    // text is built from the file name and the folders; the loader's own "not here" does not
    // appear in it.
    EXPECT_EQ(loader.loads, 2);
}

}  // namespace
