/*
 * Captions a window's controls from the language table, passing over numbers without a text, and
 * shares a blank-padded heading out over column labels.
 */
#include "ui/UiLanguage.h"

#include <QLabel>
#include <QRegularExpression>
#include <vector>

void DispLangBlock(QWidget& window, const LanguageTable& table, std::span<const platform::TextItem> block) {
    // A number without a text leaves its control's caption as it is, never blank.
    std::vector<platform::TextItem> given;
    for (const platform::TextItem& item : block)
        if (!table.textOr(item.number, {}).isEmpty()) given.push_back(item);
    platform::ApplyTextBlock(window, given, [&table](int n) { return table.text(n); });
}

QStringList HeadingParts(const QString& padded) {
    static const QRegularExpression kGap("\\s{2,}");
    // "Error Flags      Alarm Flags" gives "Error Flags" and "Alarm Flags": the single blank
    // inside a part does not cut it.
    return padded.trimmed().split(kGap, Qt::SkipEmptyParts);
}

void SpreadHeadings(const QString& padded, std::span<QLabel* const> labels) {
    const QStringList parts = HeadingParts(padded);
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->setText(i < std::size_t(parts.size()) ? parts[qsizetype(i)] : QString());
}
