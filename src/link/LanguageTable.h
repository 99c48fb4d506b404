#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The window texts by number, from one of the language files beside the program.
struct LanguageTable {
    static constexpr int kTextCount = 1501;

    std::int16_t LangIndex = 0;  // 0 English, 1 Finnish, 2 French, 3 Dutch, 4 German
    std::array<QString, kTextCount> LangText;
    // Whether any language file was ever read: until then windows keep their layout captions.
    bool everLoaded = false;
    // A failed load is reported once per run.
    bool failureReported = false;

    const QString& text(int number) const;
};

// The language file of `langIndex` ("Nk-Gb.txt" for 0 and anything out of range).
QString LanguageFileName(int langIndex);

// Reads the language file of `table.LangIndex` from `programFolder` into the table. Records
// replace the texts they carry; the others keep theirs. False when the file could not be
// read (the table keeps what it had); `error` then names the file and the reason.
bool LoadLanguageFile(LanguageTable& table, const QString& programFolder, QString* error = nullptr);

// The records of a language file's bytes (Windows-1252), applied to the table.
void ReadLanguageRecords(LanguageTable& table, const QByteArray& bytes);
