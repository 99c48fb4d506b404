#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The window texts by number, from one of the language files beside the program.
struct LanguageTable {
    static constexpr int kTextCount = 1501;

    std::int16_t LangIndex = 0;  // 0 English, 1 Finnish, 2 French, 3 Dutch, 4 German
    std::array<QString, kTextCount> LangText;
    // Whether any language file was ever read.
    bool everLoaded = false;
    // A failed load is reported once per run.
    bool failureReported = false;

    const QString& text(int number) const;
    // The text of `number`, or `fallback` when the table holds none for it (no file was read,
    // the file lacks the number, or its text is empty): a caption never goes blank for a
    // missing number.
    QString textOr(int number, const QString& fallback) const;
};

// The English texts built into the program: those of the English language file we ship, read
// from it when the build is configured.
const std::array<QString, LanguageTable::kTextCount>& BuiltInEnglishTexts();
// Gives every number its built-in English text: how a program's table starts, so that no
// caption, list entry or message is blank before (or without) a language file.
void UseBuiltInEnglish(LanguageTable& table);

// The language file of `langIndex` ("Nk-Gb.txt" for 0 and anything out of range).
QString LanguageFileName(int langIndex);

// Reads the language file of `table.LangIndex` from `programFolder` into the table: each number
// gets the file's text, and the built-in English one where the file has none. False when the
// file could not be read (it is read through the one door of files, with its cap) or is not in
// the expected form (the table then keeps what it had); `error` then names the file and says what
// is wrong, to follow "The language file ".
bool LoadLanguageFile(LanguageTable& table, const QString& programFolder, QString* error = nullptr);

// The records of a language file's bytes, applied to the table when the file is in the
// expected form: Windows-1252 text (no control characters but tabs and line ends), at least
// one record, every record a text number (records out of 0 to 1500 are skipped) and its text,
// a quoted text closed by its quote on its own line. A file that is not (a UTF-16 file, another
// kind of file, a shifted record, a file cut after a number or inside a quoted text, a text whose
// closing quote is missing) would
// put texts on the wrong controls: it changes nothing, and `fault` says where it fails.
bool ReadLanguageRecords(LanguageTable& table, const QByteArray& bytes, QString* fault = nullptr);
