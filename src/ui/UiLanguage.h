#pragma once

#include <span>

#include "link/LanguageTable.h"
#include "platform/TextBlock.h"

class QWidget;

// A window's DispLang: captions its controls from its block of language texts. Until a
// language file has been read the layout's English captions stay.
void DispLangBlock(QWidget& window, const LanguageTable& table, std::span<const platform::TextItem> block);
