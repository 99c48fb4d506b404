#include "ui/UiLanguage.h"

#include <vector>

void DispLangBlock(QWidget& window, const LanguageTable& table, std::span<const platform::TextItem> block) {
    // A number without a text leaves its control's caption as it is, never blank.
    std::vector<platform::TextItem> given;
    for (const platform::TextItem& item : block)
        if (!table.textOr(item.number, {}).isEmpty()) given.push_back(item);
    platform::ApplyTextBlock(window, given, [&table](int n) { return table.text(n); });
}
