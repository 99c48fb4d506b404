#include "link/LanguageTable.h"

#include <QFile>

#include "common/InputFields.h"
#include "common/NumberText.h"
#include "platform/Ansi.h"

const QString& LanguageTable::text(int number) const {
    static const QString none;
    return number >= 0 && number < kTextCount ? LangText[static_cast<std::size_t>(number)] : none;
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


void ReadLanguageRecords(LanguageTable& table, const QByteArray& bytes) {
    InputFields fields(platform::AnsiToUnicode(bytes));
    while (!fields.atEnd()) {
        double number = -1;
        try {
            number = RoundHalfEven(LeadingNumber(fields.next()));
        } catch (const RuntimeError&) {
            // A number beyond any range: the record is skipped like any out of the table.
        }
        // A file that ends between a number and its text gives that number an empty text.
        const QString value = fields.exhausted() ? QString() : fields.next();
        // Numbers outside the table are skipped rather than written out of bounds.
        if (number < 0 || number >= LanguageTable::kTextCount) continue;
        table.LangText[static_cast<std::size_t>(number)] = value;
    }
}

bool LoadLanguageFile(LanguageTable& table, const QString& programFolder, QString* error) {
    const QString path = programFolder + "/" + LanguageFileName(table.LangIndex);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = path + ": " + file.errorString();
        return false;
    }
    ReadLanguageRecords(table, file.readAll());
    table.everLoaded = true;
    return true;
}
