#include "link/LanguageTable.h"

#include <span>
#include <utility>
#include <vector>

#include "common/InputFields.h"
#include "common/NumberText.h"
#include "link/BuiltInEnglish.h"
#include "platform/Ansi.h"
#include "platform/RegularFile.h"

const QString& LanguageTable::text(int number) const {
    static const QString none;
    return number >= 0 && number < kTextCount ? LangText[static_cast<std::size_t>(number)] : none;
}

QString LanguageTable::textOr(int number, const QString& fallback) const {
    const QString& t = text(number);
    return t.trimmed().isEmpty() ? fallback : t;
}

QString LanguageFileName(int langIndex) {
    switch (langIndex) {
        case 1: return "Nk-Fi.txt";
        case 2: return "Nk-Fr.txt";
        case 3: return "Nk-Nl.txt";
        case 4: return "Nk-De.txt";
        default: return "Nk-Gb.txt";
    }
}

namespace {

// The line of `text` that holds the character at `position`, counted from 1.
qsizetype LineAt(const QString& text, qsizetype position) {
    return text.left(position).count(u'\n') + 1;
}

// A field of digits alone, as nearly every record's number is, read without the general number
// parser: the file is read at every start, and that parser took most of its time.
bool PlainNumber(const QString& field, double& number) {
    if (field.isEmpty() || field.size() > 9) return false;
    int value = 0;
    for (const QChar c : field) {
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    number = value;
    return true;
}

bool Fault(QString* fault, const QString& what) {
    if (fault) *fault = what;
    return false;
}

}  // namespace

bool ReadLanguageRecords(LanguageTable& table, const QByteArray& bytes, QString* fault) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x20 && b != '\t' && b != '\r' && b != '\n')
            return Fault(fault, QStringLiteral("line %1 holds a byte that is no text; a file saved as "
                                               "Unicode (UTF-16) is not read")
                                    .arg(bytes.left(i).count('\n') + 1));
    }
    const QString text = platform::AnsiToUnicode(bytes);
    InputFields fields(text);
    std::vector<std::pair<int, QString>> records;
    while (!fields.atEnd()) {
        const qsizetype at = fields.position();
        const QString numberField = fields.next();
        double number = -1;
        if (!PlainNumber(numberField, number)) {
            try {
                number = RoundHalfEven(ParseNumber(numberField, u"."));
            } catch (const RuntimeError& e) {
                // A number beyond any range is a number still: its record is skipped below.
                if (e.number() != RuntimeError::Overflow)
                    return Fault(fault,
                                 QStringLiteral("line %1 begins with \"%2\" where a text number belongs")
                                     .arg(LineAt(text, at))
                                     .arg(numberField.left(20)));
            }
        }
        if (fields.exhausted())
            return Fault(fault, QStringLiteral("the text of number %1 on line %2 is missing")
                                    .arg(numberField)
                                    .arg(LineAt(text, at)));
        const QString value = fields.next();
        // A quoted text runs to the next quote: one whose closing quote is missing takes the
        // lines after it, up to the next record's opening quote, and shifts every text after.
        const bool runsOn = value.contains(u'\n') || value.contains(u'\r');
        if (fields.lastQuoteOpen() || runsOn)
            return Fault(
                fault, QStringLiteral("the text of number %1 on line %2 is cut: its closing quote is missing")
                           .arg(numberField)
                           .arg(LineAt(text, at)));
        // Numbers outside the table are skipped rather than written out of bounds.
        if (number >= 0 && number < LanguageTable::kTextCount) records.emplace_back(int(number), value);
    }
    if (records.empty()) return Fault(fault, QStringLiteral("it holds no texts"));
    for (const auto& [number, value] : records) table.LangText[std::size_t(number)] = value;
    return true;
}

const std::array<QString, LanguageTable::kTextCount>& BuiltInEnglishTexts() {
    static const std::array<QString, LanguageTable::kTextCount> texts = [] {
        LanguageTable english;
        const std::span<const std::uint8_t> bytes = BuiltInEnglishFile();
        ReadLanguageRecords(english,
                            QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        return english.LangText;
    }();
    return texts;
}

void UseBuiltInEnglish(LanguageTable& table) {
    table.LangText = BuiltInEnglishTexts();
}

bool LoadLanguageFile(LanguageTable& table, const QString& programFolder, QString* error) {
    const QString path = programFolder + "/" + LanguageFileName(table.LangIndex);
    platform::FileFailure failure;
    const std::optional<QByteArray> bytes =
        platform::ReadFileOf(platform::FileKind::LanguageFile, path, &failure);
    if (!bytes) {
        if (error) *error = platform::FileMessage(path, failure);
        return false;
    }
    // The file's texts over the built-in English ones, so that a number the file lacks is never
    // left with another language's text or none.
    LanguageTable read;
    UseBuiltInEnglish(read);
    QString fault;
    if (!ReadLanguageRecords(read, *bytes, &fault)) {
        if (error) *error = path + " is not in the expected form: " + fault;
        return false;
    }
    table.LangText = std::move(read.LangText);
    table.everLoaded = true;
    return true;
}
