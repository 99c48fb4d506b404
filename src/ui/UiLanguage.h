#pragma once

#include <span>

#include "link/LanguageTable.h"
#include "platform/TextBlock.h"

#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

// A window's DispLang: captions its controls from its block of language texts. A control whose
// number has no text (no language file was read, or the file lacks it) keeps its caption, the
// layout's English one.
void DispLangBlock(QWidget& window, const LanguageTable& table, std::span<const platform::TextItem> block);

// A heading that the Windows layout spread over its columns with blanks ("Transmitter Status:
// Error Flags      Alarm Flags") cut at each run of two or more blanks, each part trimmed.
QStringList HeadingParts(const QString& padded);
// Puts the parts of `padded` in order into `labels`, each set over its own column; a label past
// the last part gets no text.
void SpreadHeadings(const QString& padded, std::span<QLabel* const> labels);
