#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <limits>
#include <optional>
#include <vector>

namespace platform {

struct FileFailure;

// A profile (INI) file with the semantics of the Windows private-profile functions, so that a
// file written by the Windows programs and one written by ours read the same:
// - section and key names match case-insensitively; the first matching section is the only one
//   searched, and within it the first matching key wins;
// - the first "=" splits key and value; blanks around both are trimmed and one pair of enclosing
//   double or single quotes is removed from the value; ";" lines and lines without "=" are no keys;
// - the file is Windows-1252; lines end CR LF, LF alone is read as well.
// Writes change only the line they concern and keep every other line byte for byte.
// Load once, read and write many keys, save once: each save rewrites the whole file.
class ProfileFile {
  public:
    // No limit on the length of a value read.
    static constexpr int kUnlimited = std::numeric_limits<int>::max();

    ProfileFile() = default;
    static ProfileFile fromBytes(const QByteArray& bytes);

    // No profile file of these programs comes near this size; a larger file is refused unread.
    static constexpr qint64 kMaxFileBytes = qint64{1} << 20;

    // True when the file was read, or does not exist (an empty profile, as the Windows functions
    // treat a missing file). False when it exists but is no regular file, cannot be read or is
    // larger than kMaxFileBytes: the profile is then empty, and saving it would destroy the file.
    // *error names the file and says why; *failure tells it apart.
    bool load(const QString& path, QString* error = nullptr, FileFailure* failure = nullptr);

    // The value, or the default with its trailing blanks removed when the section or key is absent;
    // either cut to bufferSize - 1 characters, as a buffer of bufferSize characters holds them.
    QString getString(QStringView section, QStringView key, QStringView defaultValue,
                      int bufferSize = kUnlimited) const;
    // The leading decimal number of the value (blanks, a sign, digits); 0 when there is none; the
    // default when the key is absent or empty.
    int getInt(QStringView section, QStringView key, int defaultValue) const;

    // Writes "key=value" with the value cut at its first NUL: over the key's line when the key
    // exists, after the last line of its section when it does not, or in a new section at the end.
    // A section, key or value holding a line break would write lines of its own: it is refused,
    // nothing is written, and the result is false.
    bool writeString(QStringView section, QStringView key, QStringView value);
    // Removes the key's line; nothing when it is absent (the Windows write with no value).
    void removeKey(QStringView section, QStringView key);

    QByteArray toBytes() const;
    bool save(const QString& path, QString* error = nullptr) const;

  private:
    enum class Kind { Other, Section, Key };
    struct Line {
        QByteArray raw;  // as it stands in the file, with its line end
        Kind kind = Kind::Other;
        QString name;   // section or key name, trimmed
        QString value;  // key value, trimmed, quotes still on
    };
    struct Position {
        int section = -1;  // index of the section's line, -1 when absent
        int key = -1;      // index of the key's line, -1 when absent
    };

    // Where the first section of each name starts and where each key of that section is, by
    // case-folded name: a read costs no scan of the file. Built on the first read after a change.
    struct Index {
        QHash<QString, int> sections;
        QHash<QString, QHash<QString, int>> keys;
    };

    static Line parse(QByteArray raw);
    Position find(QStringView section, QStringView key) const;
    const Index& index() const;
    void insertLine(std::size_t index, const QString& text);
    void terminateLastLine();

    // A run of blank lines is one entry.
    std::vector<Line> lines_;
    mutable std::optional<Index> index_;
};

// Stateless forms of the Windows functions, one file access per call. A writer of many keys
// should use ProfileFile instead, which saves once.
QString GetPrivateProfileString(QStringView section, QStringView key, QStringView defaultValue,
                                int bufferSize, const QString& path);
int GetPrivateProfileInt(QStringView section, QStringView key, int defaultValue, const QString& path);
// No value removes the key. Creates the file when missing; false when the file cannot be read or
// written, or the write is refused (the file is then unchanged).
bool WritePrivateProfileString(QStringView section, QStringView key, std::optional<QStringView> value,
                               const QString& path, QString* error = nullptr);

}  // namespace platform
