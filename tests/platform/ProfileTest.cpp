/*
 * Pins down how an ini profile is read and changed, first in memory through ProfileFile and then
 * on disk through the GetPrivateProfile and WritePrivateProfile functions. Fixture lines are held
 * without their ends, so a test can edit the list, join it again and compare every byte with what
 * the profile gives back. That is how a write is shown to touch nothing but its own line. The
 * tables kReads and kWrites carry the rules, and the tests below them only run the rows. The disk
 * tests add what memory cannot show: a file that is absent, unreadable or too large, and a folder
 * that does not exist.
 */
#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>

#include "TestPaths.h"

namespace platform {
namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a lost fixture
// shows up as failed comparisons and not as an error of its own.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kFixture = QStringLiteral(TEST_FIXTURES_DIR "/profile/settings.ini");

// The fixture's lines without their CR LF ends.
QList<QByteArray> FixtureLines() {
    // Splitting at LF leaves the CR on each piece, and the LF that ends the file leaves one empty
    // piece behind it. The steps below rely on both: a fixture saved with LF alone would lose the
    // last real character of each line.
    QList<QByteArray> lines = ReadBytes(kFixture).split('\n');
    lines.removeLast();  // after the final line end
    for (QByteArray& line : lines) line.chop(1);
    return lines;
}

// The end follows the last line too, which makes this the exact inverse of FixtureLines when the
// end is CR LF.
QByteArray Joined(const QList<QByteArray>& lines, const QByteArray& end) {
    QByteArray bytes;
    for (const QByteArray& line : lines) bytes += line + end;
    return bytes;
}

// One lookup and its expected text. bufferSize counts the closing NUL as the Windows call does, so
// at most bufferSize - 1 characters come back.
struct ReadCase {
    const char16_t* section;
    const char16_t* key;
    const char16_t* defaultValue;
    int bufferSize;
    QString want;
};

// Section and key match in any case, and one pair of quotes around a value is dropped while
// unmatched ones stay. The size rows cut "12,5" to "12" for a buffer of 3 and to nothing for 1,
// and 255 just holds the 254 characters of Long. Defaults obey the same limit and lose their
// trailing blanks: "default" in a buffer of 4 gives "def".
const ReadCase kReads[] = {
    {u"Meas_Config_Data", u"LowerRangeValue", u"-9999", 255, "0"},
    {u"MEAS_CONFIG_DATA", u"upperRANGEvalue", u"-9999", 255, "12,5"},  // trimmed; the later duplicate loses
    {u"Meas_Config_Data", u"Tag", u"-9999", 255, "AB"},  // the second section of that name is never searched
    {u"Meas_Config_Data", u"Message", u"", 255, "  quoted message  "},
    {u"Meas_Config_Data", u"Descriptor", u"", 255, "single"},
    {u"Meas_Config_Data", u"Unbalanced", u"", 255, "\"left only'"},
    {u"Meas_Config_Data", u"indented key", u"", 255, "yes"},
    {u"Meas_Config_Data", u"Hadate(0)", u"-9999", 255, "17"},
    {u"Meas_Config_Data", u"Formula", u"", 255, "a=b"},
    {u"Meas_Config_Data", u";Tag", u"none", 255, "none"},
    {u"Meas_Config_Data", u"a line without an equals sign", u"none", 255, "none"},
    {u"Meas_Config_Data", u"OnlyInSecond", u"-9999", 255, "-9999"},
    {u"Meas_Config_Data", u"Date", u"-9999", 255, "-9999"},
    {u"No_Such_Section", u"Tag", u"-9999", 255, "-9999"},
    {u"System_Info_Data", u"Led Type", u"", 255, "1:  320nm (Ultraviolet)"},
    {u"System_Info_Data", u"Place", u"", 255, QString::fromUtf8("Café €")},
    {u"System_Info_Data", u"Long", u"", 255, QString(254, u'x')},
    {u"Meas_Config_Data", u"UpperRangeValue", u"", 3, "12"},
    {u"Meas_Config_Data", u"UpperRangeValue", u"", 1, ""},
    {u"Meas_Config_Data", u"Missing", u"default  ", 255, "default"},
    {u"Meas_Config_Data", u"Missing", u"default", 4, "def"},
};

TEST(Profile, ReadsTheFixtureWithCrLfAndWithLfAlone) {
    const QList<QByteArray> lines = FixtureLines();
    // The same expectations hold for both line ends, so a CR must not leak into a value and its
    // absence must not cost a character.
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray("\n")}) {
        const ProfileFile profile = ProfileFile::fromBytes(Joined(lines, end));
        for (const ReadCase& c : kReads) {
            SCOPED_TRACE(QString::fromUtf16(c.key).toStdString() + (end.size() == 1 ? " (LF)" : " (CR LF)"));
            EXPECT_EQ(profile.getString(c.section, c.key, c.defaultValue, c.bufferSize), c.want);
        }
    }
}

TEST(Profile, GetIntTakesTheLeadingNumber) {
    const ProfileFile profile =
        ProfileFile::fromBytes("[N]\r\na=  -12abc\r\nb=abc\r\nc=\r\nd=+7\r\ne=\"42\"\r\nf=4294967295\r\n");
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // -12abc" gives -12.
    EXPECT_EQ(profile.getInt(u"n", u"A", 5), -12);
    // Text without a number counts as 0, while the empty value and the missing key below give the
    // default 5.
    EXPECT_EQ(profile.getInt(u"N", u"b", 5), 0);
    EXPECT_EQ(profile.getInt(u"N", u"c", 5), 5);
    EXPECT_EQ(profile.getInt(u"N", u"missing", 5), 5);
    EXPECT_EQ(profile.getInt(u"N", u"d", 5), 7);
    EXPECT_EQ(profile.getInt(u"N", u"e", 5), 42);
    // 4294967295 is 2^32 - 1. It wraps in a 32-bit signed int to -1 and is neither clamped nor
    // refused.
    EXPECT_EQ(profile.getInt(u"N", u"f", 5), -1);
}

// One write and the single edit it should make to the fixture's list of lines. The line is a
// zero-based index into that list as it was before the edit; an inserted line takes that index and
// pushes the old one down.
struct WriteCase {
    const char* name;
    const char16_t* section;
    const char16_t* key;
    std::optional<QString> value;  // none removes the key
    enum { Replace, Insert, Remove, Unchanged } edit;
    int line;
    QByteArray text;  // the new line(s), without the final line end
};

// The indices are tied to the fixture: adding or removing a line there shifts them. A replaced
// line keeps the file's spelling of the key, not the caller's, and loses the blanks around the
// equals sign. The NUL row passes its length, 5, because a plain literal would already end at the
// NUL. The new section is one list item with a CR LF inside, so it adds two lines to the file.
const WriteCase kWrites[] = {
    {"in place, any case", u"MEAS_CONFIG_DATA", u"upperRANGEvalue", "7,5", WriteCase::Replace, 3,
     "UpperRangeValue=7,5"},
    {"in place, blanks around =", u"Meas_Config_Data", u"indented key", "no", WriteCase::Replace, 8,
     "Indented Key=no"},
    {"empty value", u"Meas_Config_Data", u"Descriptor", "", WriteCase::Replace, 6, "Descriptor="},
    {"cut at NUL", u"Meas_Config_Data", u"Tag", QStringView(u"CD\0EF", 5).toString(), WriteCase::Replace, 4, "Tag=CD"},
    {"Windows-1252", u"System_Info_Data", u"Place", QString::fromUtf8("€ä"), WriteCase::Replace, 17, "Place=\x80\xe4"},
    {"new key ends its section", u"Meas_Config_Data", u"NewKey", "1", WriteCase::Insert, 14, "NewKey=1"},
    {"new key, first section only", u"meas_config_data", u"OnlyInSecond", "2", WriteCase::Insert, 14,
     "OnlyInSecond=2"},
    {"new key in another section", u"System_Info_Data", u"Added", "x", WriteCase::Insert, 19, "Added=x"},
    {"new section at the end", u"New_Section", u"Key", "v", WriteCase::Insert, 23, "[New_Section]\r\nKey=v"},
    {"remove", u"Meas_Config_Data", u"tag", std::nullopt, WriteCase::Remove, 4, ""},
    {"remove missing", u"Nowhere", u"Tag", std::nullopt, WriteCase::Unchanged, 0, ""},
};

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

// Applies the row's edit to the expected lines by hand and the write to the profile, then compares
// the whole output. The key is read back at the end, so a line that is written correctly but
// cannot be found again also fails.
TEST_P(ProfileWrite, ChangesOnlyItsLine) {
    const WriteCase& c = GetParam();
    QList<QByteArray> want = FixtureLines();
    ProfileFile profile = ProfileFile::fromBytes(Joined(want, "\r\n"));
    if (c.value) {
        profile.writeString(c.section, c.key, *c.value);
    } else {
        profile.removeKey(c.section, c.key);
    }

    if (c.edit == WriteCase::Replace) want[c.line] = c.text;
    if (c.edit == WriteCase::Insert) want.insert(c.line, c.text);
    if (c.edit == WriteCase::Remove) want.removeAt(c.line);
    EXPECT_EQ(profile.toBytes(), Joined(want, "\r\n"));

    const QString readBack = profile.getString(c.section, c.key, u"-9999");
    if (c.value) {
        // Without a NUL indexOf gives -1, and left(-1) is the whole string. For "CD", NUL, "EF" it
        // gives 2, which leaves "CD". An empty value must read back as empty, not as the default.
        EXPECT_EQ(readBack, c.value->left(c.value->indexOf(QChar(0))));
    } else {
        EXPECT_EQ(readBack, "-9999");
    }
}

// gtest takes only letters, digits and underscores in a parameter name and wants each name once.
// "in place, any case" becomes "in_place__any_case", so two rows must not differ in punctuation
// alone.
INSTANTIATE_TEST_SUITE_P(Profile, ProfileWrite, testing::ValuesIn(kWrites), [](const auto& info) {
    return QString(info.param.name).replace(QRegularExpression("\\W"), "_").toStdString();
});

// The new line gets CR LF even in a file that uses LF, and the lines around it keep their own
// ends. It goes after the section's last line that is not blank, or straight after the header when
// the section has no keys. A last line without an end is given CR LF first, or the new text would
// be glued to it.
TEST(Profile, WrittenLinesEndCrLfAndKeepTheirNeighbours) {
    struct Case {
        QByteArray before;
        const char16_t* section;
        QByteArray after;
    };
    const Case cases[] = {
        {"", u"S", "[S]\r\nk=v\r\n"},
        {"[A]\nx=1\n\n[B]\ny=2\n", u"A", "[A]\nx=1\nk=v\r\n\n[B]\ny=2\n"},
        {"[A]\nx=1\n\n \r\n\t\n[B]\n\n\n", u"B", "[A]\nx=1\n\n \r\n\t\n[B]\nk=v\r\n\n\n"},
        {"[A]\r\nx=1", u"A", "[A]\r\nx=1\r\nk=v\r\n"},
        {"[A]\r\nx=1", u"S", "[A]\r\nx=1\r\n[S]\r\nk=v\r\n"},
        {"[s]", u"S", "[s]\r\nk=v\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        ProfileFile profile = ProfileFile::fromBytes(c.before);
        profile.writeString(c.section, u"k", u"v");
        EXPECT_EQ(profile.toBytes(), c.after);
    }
}

// A line break anywhere in a write would add lines, and with them keys, of the writer's
// choosing: the write is refused and the profile stays as it was.
TEST(Profile, WritesThatWouldBreakTheLineAreRefused) {
    const QByteArray before = "[Settings]\r\nPort=COM1\r\n";
    const std::array<std::array<const char16_t*, 3>, 5> writes = {{
        {u"Settings", u"Port", u"COM\n3\nDump=YES"},
        {u"Settings", u"Port", u"COM3\r"},
        {u"Settings", u"Dump\n", u"YES"},
        {u"Settings]\r\n[Other", u"Dump", u"YES"},
        {u"New", u"Key", u"\nDump=YES"},
    }};
    for (const auto& [section, key, value] : writes) {
        // Each write starts from a fresh profile, so a change let through by one case cannot hide
        // in the next.
        ProfileFile profile = ProfileFile::fromBytes(before);
        EXPECT_FALSE(profile.writeString(section, key, value)) << QString::fromUtf16(value).toStdString();
        EXPECT_EQ(profile.toBytes(), before);
    }
}

// Every test gets its own temporary folder, which is removed together with the fixture object.
class ProfileOnDisk : public testing::Test {
  protected:
    QTemporaryDir folder;
    QString path(const char* name) const { return folder.filePath(name); }
};

TEST_F(ProfileOnDisk, MissingFileGivesDefaultsAndTheFirstWriteCreatesIt) {
    const QString file = path("new.ini");
    EXPECT_EQ(GetPrivateProfileString(u"Settings", u"Port", u"COM1", 32, file), "COM1");
    EXPECT_EQ(GetPrivateProfileInt(u"Settings", u"Port", 3, file), 3);
    ASSERT_TRUE(WritePrivateProfileString(u"Settings", u"Port", u"COM7", file));
    // The second write has to read the first one back from disk: its key lands under the existing
    // header and not under a second [Settings].
    ASSERT_TRUE(WritePrivateProfileString(u"Settings", u"Connection", u"HART", file));
    EXPECT_EQ(ReadBytes(file), "[Settings]\r\nPort=COM7\r\nConnection=HART\r\n");
    EXPECT_EQ(GetPrivateProfileString(u"settings", u"port", u"COM1", 32, file), "COM7");
}

TEST_F(ProfileOnDisk, WriteKeepsTheRestOfAnExistingFile) {
    const QString file = path("settings.ini");
    // Works on a copy, because these writes change the file in place and the fixture is shared
    // with the other tests.
    ASSERT_TRUE(QFile::copy(kFixture, file));
    ASSERT_TRUE(WritePrivateProfileString(u"Meas_Config_Data", u"Tag", u"XY", file));
    QList<QByteArray> want = FixtureLines();
    want[4] = "Tag=XY";
    EXPECT_EQ(ReadBytes(file), Joined(want, "\r\n"));
    ASSERT_TRUE(WritePrivateProfileString(u"Meas_Config_Data", u"Tag", std::nullopt, file));
    want.removeAt(4);
    EXPECT_EQ(ReadBytes(file), Joined(want, "\r\n"));
}

TEST_F(ProfileOnDisk, FileThatCannotBeReadIsNeitherReadNorReplaced) {
    const QString file = path("folder.ini");
    // A folder under the ini file's name can be neither opened as a file nor taken for a missing
    // one. Reading falls back to the default, but a write must fail with a message, since treating
    // it as empty would mean replacing it.
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.ini"));
    EXPECT_EQ(GetPrivateProfileString(u"S", u"k", u"dflt", 32, file), "dflt");
    QString error;
    EXPECT_FALSE(WritePrivateProfileString(u"S", u"k", u"v", file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(file).isDir());
}

// The limit itself is still allowed and one byte more is not. An oversized file must not pass for
// an empty one on a write, which would replace its content with a single key.
TEST_F(ProfileOnDisk, FileTooLargeForAProfileIsNeitherReadNorReplaced) {
    const QByteArray head = "[S]\r\nk=v\r\n";
    const QString largest = path("largest.ini");
    const QString larger = path("larger.ini");
    for (const auto& [file, size] : {std::pair{largest, ProfileFile::kMaxFileBytes},
                                     std::pair{larger, ProfileFile::kMaxFileBytes + 1}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The head takes 10 bytes and line feeds fill the rest, so the key is found at the start
        // however long the file is. Leaving the loop body closes the file, which flushes it before
        // it is read.
        f.write(head + QByteArray(size - head.size(), '\n'));
    }
    EXPECT_EQ(GetPrivateProfileString(u"S", u"k", u"dflt", 32, largest), "v");
    EXPECT_EQ(GetPrivateProfileString(u"S", u"k", u"dflt", 32, larger), "dflt");
    QString error;
    EXPECT_FALSE(WritePrivateProfileString(u"S", u"k", u"w", larger, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QFileInfo(larger).size(), ProfileFile::kMaxFileBytes + 1);
}

// Saving does not create folders. Both ways of writing report the failure through their result.
TEST_F(ProfileOnDisk, SaveIntoAMissingFolderFails) {
    ProfileFile profile;
    profile.writeString(u"S", u"k", u"v");
    EXPECT_FALSE(profile.save(path("missing/settings.ini")));
    EXPECT_FALSE(WritePrivateProfileString(u"S", u"k", u"v", path("missing/settings.ini")));
}

}  // namespace
}  // namespace platform
