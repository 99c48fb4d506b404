#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <set>

#include "link/LanguageTable.h"
#include "support/kalvento/KalventoTest.h"

namespace {

// The numbers a window's controls took their captions from, read back from a language file in
// which text n is "T<n>".
std::set<int> NumbersShown(const QWidget& window) {
    static const QRegularExpression generated("^T(\\d+)$");
    std::set<int> numbers;
    const auto note = [&](const QString& caption) {
        const auto m = generated.match(caption);
        if (m.hasMatch()) numbers.insert(m.captured(1).toInt());
    };
    note(window.windowTitle());
    for (const QObject* o : window.findChildren<QObject*>()) {
        if (auto* b = qobject_cast<const QAbstractButton*>(o)) note(b->text());
        if (auto* l = qobject_cast<const QLabel*>(o)) note(l->text());
        if (auto* g = qobject_cast<const QGroupBox*>(o)) note(g->title());
        if (auto* m = qobject_cast<const QMenu*>(o)) note(m->title());
        if (auto* a = qobject_cast<const QAction*>(o)) note(a->text());
    }
    return numbers;
}

class LanguageCoverage : public testkit::KalventoTest {};

// Every caption a window takes from the language table has an English text in the file we
// ship, so that no control of a built window is left blank in English.
TEST_F(LanguageCoverage, TheShippedEnglishFileCoversEveryBuiltWindow) {
    QFile shipped(QString(TEST_SOURCE_DIR) + "/lang/Nk-Gb.txt");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    LanguageTable english;
    ReadLanguageRecords(english, shipped.readAll());

    ctx->language().LangIndex = 0;
    ASSERT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    // Windows that need no transmitter to load; offline, the information and basic configuration
    // windows read nothing.
    ctx->state().OfflineMode = 1;
    for (const char* name :
         {"frmAlku", "frmErrors", "frmFirmwareUpdate", "frmProgInfo", "frmConnection1", "frmEx1", "frmEx2",
          "frmEx3", "frmEx4", "frmSetSwitch", "frmConnCabels", "frmInfo", "frmSettings",
          "frmUniConfig"}) {
        platform::Form* window = ctx->windows().load(name);
        ASSERT_NE(window, nullptr) << name;
        const std::set<int> numbers = NumbersShown(*window);
        EXPECT_FALSE(numbers.empty()) << name << " shows no language text";
        for (int n : numbers) EXPECT_FALSE(english.text(n).isEmpty()) << name << " uses text " << n;
        ctx->windows().unload(name);
    }
}

}  // namespace
