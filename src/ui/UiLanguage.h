#pragma once

#include <span>

#include "link/LanguageTable.h"
#include "platform/TextBlock.h"

class QWidget;

// A window's DispLang: captions its controls from its block of language texts. A control whose
// number has no text (no language file was read, or the file lacks it) keeps its caption, the
// layout's English one.
void DispLangBlock(QWidget& window, const LanguageTable& table, std::span<const platform::TextItem> block);
