#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <set>

#include "TestPaths.h"
#include "link/LanguageTable.h"
#include "shell/StartFixture.h"
#include "shell/frmAlku.h"
#include "support/UserInput.h"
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
    // windows read nothing, and the pin-selection window's upload ends at its first read without
    // a port.
    ctx->state().OfflineMode = 1;
    for (const char* name : {"frmAlku", "frmErrors", "frmFirmwareUpdate", "frmProgInfo", "frmConnection1",
                             "frmEx1", "frmEx2", "frmEx3", "frmEx4", "frmSetSwitch", "frmConnCabels",
                             "frmInfo", "frmSettings", "frmIOsetting", "frmRecorder", "frmUniConfig",
                             "frmDiag", "frmDiagnostics", "frmCurrent", "frmLoopTrim", "frmDigOutput", "frmDigInput", "frmIout2",
                             "frmSysConfig", "frmTrbdConf", "frmUserfunc", "frmTrbdTrim",
                             "frmTempSensorTrim", "frmRemoteIO", "frmDigIOmonitor", "frmDevMonitor"}) {
        // Offline the recorder asks for the file it shows.
        if (QString(name) == "frmRecorder") dialogs->expectOpenFile(std::nullopt);
        platform::Form* window = ctx->windows().load(name);
        ASSERT_NE(window, nullptr) << name;
        const std::set<int> numbers = NumbersShown(*window);
        EXPECT_FALSE(numbers.empty()) << name << " shows no language text";
        for (int n : numbers) EXPECT_FALSE(english.text(n).isEmpty()) << name << " uses text " << n;
        ctx->windows().unload(name);
    }
}

// The start of communication reads its messages from the language table as it goes: every
// one it shows on the way to a connected NK transmitter has an English text too.
class StartMessageCoverage : public starttest::StartFixture {};

TEST_F(StartMessageCoverage, TheShippedEnglishFileHasEveryMessageOfAStart) {
    QFile shipped(QString(TEST_SOURCE_DIR) + "/lang/Nk-Gb.txt");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    LanguageTable english;
    ReadLanguageRecords(english, shipped.readAll());

    // Text n reads "[n]", so that a message followed by a number still shows where it ends.
    QByteArray marked;
    for (int n = 1; n < LanguageTable::kTextCount; ++n)
        marked += QByteArray::number(n) + ",\"[" + QByteArray::number(n) + "]\"\r\n";
    writeProgramFile("Nk-Gb.txt", marked);
    sim.useProfile(sim::Profile::nk());
    auto* alku = ctx->windows().show<frmAlku>();
    std::set<int> numbers;
    static const QRegularExpression generated("\\[(\\d+)\\]");
    const auto note = [&](const QString& text) {
        for (auto it = generated.globalMatch(text); it.hasNext();)
            numbers.insert(it.next().captured(1).toInt());
    };
    QObject::connect(alku->txtState, &QLineEdit::textChanged, note);
    QObject::connect(alku->txtResponse, &QPlainTextEdit::textChanged,
                     [&] { note(alku->txtResponse->toPlainText()); });
    testkit::Press(alku->cmdLe_Smart);
    ASSERT_TRUE(alku->cmdConfiguration->isVisible());
    EXPECT_GE(numbers.size(), 5u);
    for (int n : numbers) EXPECT_FALSE(english.text(n).isEmpty()) << "text " << n;
}

}  // namespace
