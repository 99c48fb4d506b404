#include "ui/UiLanguage.h"

void DispLangBlock(QWidget& window, const LanguageTable& table, std::span<const platform::TextItem> block) {
    if (!table.everLoaded) return;
    platform::ApplyTextBlock(window, block, [&table](int n) { return table.text(n); });
}
