/*
 * Reads and edits profile files as a list of raw lines, each parsed just far enough to know its
 * section or key name and value. Lookups go through an index of line positions built on demand, so
 * inserting, replacing or removing a line drops it. Saving joins the raw bytes again, which keeps
 * untouched lines as they were. The free functions at the end load a fresh profile per call, and
 * the writing one gives up after a failed load.
 */
#include "platform/Profile.h"

#include "platform/Ansi.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace platform {

namespace {

bool IsBlank(QChar c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Only ASCII blanks: QString::trimmed would also take the no-break space (byte 0xA0), which is
// part of a value.
QStringView Trim(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.sliced(begin, end - begin);
}

QStringView TrimEnd(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    return text.first(end);
}

QStringView Unquote(QStringView value) {
    // The length test keeps a lone quote from matching itself as both ends. Only the outer pair
    // goes, so 'a' inside double quotes keeps its single quotes.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

QString Joined(std::initializer_list<QStringView> parts) {
    QString text;
    for (const QStringView part : parts) text.append(part);
    return text;
}

}  // namespace

ProfileFile::Line ProfileFile::parse(QByteArray raw) {
    Line line;
    QByteArray content = raw;
    if (content.endsWith('\n')) content.chop(1);
    if (content.endsWith('\r')) content.chop(1);
    line.raw = std::move(raw);

    const QString text = AnsiToUnicode(content);
    const QStringView trimmed = Trim(text);
    if (trimmed.startsWith(u';')) return line;
    // Tested before the search for an equals sign, so "[a=b]" is a section and not a key.
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        line.kind = Kind::Section;
        // Without a closing bracket the rest of the line is the name: "[Main" and "[Main] x" both
        // give "Main".
        line.name = Trim(trimmed.sliced(1, (close < 0 ? trimmed.size() : close) - 1)).toString();
        return line;
    }
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0) return line;
    line.kind = Kind::Key;
    line.name = Trim(trimmed.first(equals)).toString();
    line.value = Trim(trimmed.sliced(equals + 1)).toString();
    return line;
}

ProfileFile ProfileFile::fromBytes(const QByteArray& bytes) {
    ProfileFile profile;
    qsizetype start = 0;
    bool afterBlank = false;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        const QByteArrayView raw = QByteArrayView(bytes).sliced(start, end - start);
        const bool blank = raw.trimmed().isEmpty();
        if (blank && afterBlank) {
            // afterBlank is set only once an entry was added, so back() exists here. The joined
            // run stays of kind Other, as parse gave its first line.
            profile.lines_.back().raw += raw;
        } else {
            profile.lines_.push_back(parse(raw.toByteArray()));
        }
        afterBlank = blank;
        start = end;
    }
    return profile;
}

bool ProfileFile::load(const QString& path, QString* error, FileFailure* failure) {
    lines_.clear();
    index_.reset();
    FileFailure why;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxFileBytes, &why);
    if (failure) *failure = why;
    if (!bytes) {
        if (why.missing()) return true;
        if (error) *error = FileMessage(path, why);
        return false;
    }
    *this = fromBytes(*bytes);
    return true;
}

// Fills a mutable cache from a const method, so even reads of one object from several threads need
// a lock. The positions in it hold only until a line is inserted or erased.
const ProfileFile::Index& ProfileFile::index() const {
    if (index_) return *index_;
    Index& index = index_.emplace();
    QHash<QString, int>* keys = nullptr;  // of the current section, when it is the first of its name
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Section) {
            const QString name = line.name.toCaseFolded();
            // Null before the first section as well, so keys there, like those of a repeated
            // section, are not indexed.
            keys = nullptr;
            if (index.sections.contains(name)) continue;  // only the first section of that name counts
            index.sections.insert(name, int(i));
            // The pointer stays valid because no name is added to index.keys until the next
            // section replaces it.
            keys = &index.keys[name];
        } else if (line.kind == Kind::Key && keys) {
            const QString name = line.name.toCaseFolded();
            if (!keys->contains(name)) keys->insert(name, int(i));  // the first key of that name wins
        }
    }
    return index;
}

ProfileFile::Position ProfileFile::find(QStringView section, QStringView key) const {
    const Index& idx = index();
    const QString sectionName = section.toString().toCaseFolded();
    Position position;
    position.section = idx.sections.value(sectionName, -1);
    if (position.section >= 0) position.key = idx.keys[sectionName].value(key.toString().toCaseFolded(), -1);
    return position;
}

QString ProfileFile::getString(QStringView section, QStringView key, QStringView defaultValue,
                               int bufferSize) const {
    if (bufferSize <= 0) return {};
    const Position position = find(section, key);
    const QStringView value =
        position.key >= 0 ? Unquote(lines_[std::size_t(position.key)].value) : TrimEnd(defaultValue);
    // A bufferSize of 4 turns "abcdef" into "abc", the last place being the terminator's; 1 gives
    // an empty text.
    return value.first(std::min<qsizetype>(value.size(), bufferSize - 1)).toString();
}

int ProfileFile::getInt(QStringView section, QStringView key, int defaultValue) const {
    // With an empty default, an absent key and an empty value, a bare pair of quotes included,
    // look alike.
    const QString text = getString(section, key, u"");
    if (text.isEmpty()) return defaultValue;
    // Blanks can still lead here when the value was quoted, since trimming was done outside the
    // quotes.
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    // Wraps at 32 bits, as the Windows conversion does.
    std::uint32_t number = 0;
    // 4294967295 comes out as -1 and 4294967296 as 0. Reading stops at the first other character,
    // so "12abc" gives 12.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        number = number * 10u + std::uint32_t(text[i].unicode() - u'0');
    return static_cast<int>(negative ? 0u - number : number);
}

void ProfileFile::terminateLastLine() {
    if (!lines_.empty() && !lines_.back().raw.endsWith('\n')) lines_.back().raw += kLineEnd;
}

void ProfileFile::insertLine(std::size_t index, const QString& text) {
    index_.reset();
    // Only the last line can lack its line end; without one, it would run into the line appended
    // here.
    if (index == lines_.size()) terminateLastLine();
    lines_.insert(lines_.begin() + std::ptrdiff_t(index), parse(UnicodeToAnsiBytes(text) + kLineEnd));
}

bool ProfileFile::writeString(QStringView section, QStringView key, QStringView value) {
    // Cut before the line-break test, so a break behind the NUL does not cause a refusal.
    const qsizetype nul = value.indexOf(QChar(u'\0'));
    if (nul >= 0) value = value.first(nul);
    const auto breaksLine = [](QStringView text) { return text.contains(u'\n') || text.contains(u'\r'); };
    if (breaksLine(section) || breaksLine(key) || breaksLine(value)) return false;

    const Position position = find(section, key);
    if (position.key >= 0) {
        Line& line = lines_[std::size_t(position.key)];
        // The name is taken from the file, so its spelling stays while the value changes. Parsing
        // the new bytes keeps raw, name and value in step.
        line = parse(UnicodeToAnsiBytes(Joined({line.name, u"=", value})) + kLineEnd);
        index_.reset();
        return true;
    }
    const QString entry = Joined({key, u"=", value});
    if (position.section < 0) {
        insertLine(lines_.size(), Joined({u"[", section, u"]"}));
        insertLine(lines_.size(), entry);
        return true;
    }
    // After the section's last non-blank line, so that blank lines before the next section stay there.
    std::size_t last = std::size_t(position.section);
    // With [A], x=1, a blank run and [B] as entries 0 to 3, last ends at 1 and the new key goes in
    // at 2, before the blank run.
    for (std::size_t i = last + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i) {
        if (!lines_[i].raw.trimmed().isEmpty()) last = i;
    }
    insertLine(last + 1, entry);
    return true;
}

void ProfileFile::removeKey(QStringView section, QStringView key) {
    const Position position = find(section, key);
    if (position.key < 0) return;
    // A later key of the same name in the section, hidden until now, is found from here on.
    lines_.erase(lines_.begin() + position.key);
    index_.reset();
}

QByteArray ProfileFile::toBytes() const {
    QByteArray bytes;
    for (const Line& line : lines_) bytes += line.raw;
    return bytes;
}

bool ProfileFile::save(const QString& path, QString* error) const {
    return WriteFileAtomically(path, toBytes(), error);
}

QString GetPrivateProfileString(QStringView section, QStringView key, QStringView defaultValue,
                                int bufferSize, const QString& path) {
    ProfileFile profile;
    profile.load(path);  // an unreadable file reads as an empty one: every key gives its default
    return profile.getString(section, key, defaultValue, bufferSize);
}

int GetPrivateProfileInt(QStringView section, QStringView key, int defaultValue, const QString& path) {
    ProfileFile profile;
    profile.load(path);
    return profile.getInt(section, key, defaultValue);
}

bool WritePrivateProfileString(QStringView section, QStringView key, std::optional<QStringView> value,
                               const QString& path, QString* error) {
    ProfileFile profile;
    // Stops before the save, which would replace the unread file with just the new entry.
    if (!profile.load(path, error)) return false;
    const QByteArray before = profile.toBytes();
    if (value) {
        if (!profile.writeString(section, key, *value)) {
            if (error) *error = QStringLiteral("A line break cannot be written into a profile");
            return false;
        }
    } else {
        profile.removeKey(section, key);
        if (profile.toBytes() == before) return true;  // nothing to remove: leave the file alone
    }
    return profile.save(path, error);
}

}  // namespace platform
