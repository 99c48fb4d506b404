/*
 * Composes the main dialog's texts and its busy rule from plain values, keeping no state of its
 * own.
 */
#include "logreader/windows/MainDialogTexts.h"

QString CaptionText(bool online, const QString& fileText, bool configModified) {
    QString caption = QStringLiteral("  Fervelo");
    // Returning here leaves out the file name and the modified mark while online.
    if (online) return caption + QStringLiteral("  -  Online");
    if (!fileText.isEmpty()) caption += QStringLiteral("  -  ") + fileText;
    if (configModified) caption += QStringLiteral("  * Configuration modified");
    return caption;
}

QString ProgressText(int kind) {
    switch (kind) {
        case 1:
            return QStringLiteral("Reading events");
        case 2:
            return QStringLiteral("Reading data");
        case 3:
            return QStringLiteral("Reading file");
        case 4:
            return QStringLiteral("Reading online");
        // An unknown kind gives an empty text.
        default:
            return {};
    }
}

bool LogPageBusy(bool reading, bool online, std::int64_t fileSize) {
    // A fileSize above zero stands for a file still being parsed.
    return (reading && !online) || fileSize > 0;
}
