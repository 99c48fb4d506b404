/*
 * Opens the settings window on prepared ports and a prepared setup file, then checks what it shows
 * and what closing it writes back. The tests link ports and write setup.stp before calling open(),
 * then act on the window and compare the file's bytes. The file holds one line with the port
 * number and the language index, so both choices can be checked in one comparison.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "link/LanguageTable.h"
#include "shell/frmAlku.h"
#include "shell/frmProgInfo.h"
#include "shell/frmSettings.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"

namespace {

class SettingsWindowTest : public testkit::KalventoTest {
protected:
    SettingsWindowTest() {
        // No device of the machine running the tests may show up in the list.
        ctx->services().sysfsRoot = programFolder() + "/no-sysfs";
        QDir().mkpath(dataFolder() + "/ports");
        // With 1 the port list can be used; the test that sets 0 expects it disabled.
        ctx->state().SettingsCaller = 1;
        writeProgramFile("Nk-Fi.txt", "1,\"Aloitus\"\r\n633,\"Asetukset\"\r\n");
        LoadLanguageFile(ctx->language(), programFolder());
    }
    void linkPorts(std::initializer_list<int> ports) {
        // Each number n becomes a link ports/COMn to /dev/null, so no real serial device is
        // needed.
        for (int n : ports) QFile::link("/dev/null", dataFolder() + QString("/ports/COM%1").arg(n));
    }
    void writeSetup(const QByteArray& bytes) {
        QFile f(dataFolder() + "/setup.stp");
        // ASSERT_TRUE returns from the function it stands in, so this helper has to keep its void
        // return type.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray setup() const {
        QFile f(dataFolder() + "/setup.stp");
        // The marker "(none)" keeps a missing file distinct from an empty one in a failed
        // comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    frmSettings* open() { return ctx->windows().show<frmSettings>(); }
    void chooseFinnish(frmSettings& w) {
        w.cmbLang->setFocus();
        // One step down reaches Finnish only when English is the current entry, so the window must
        // have been opened with language 0.
        testkit::KeyClick(w.cmbLang, Qt::Key_Down);
    }
};

TEST_F(SettingsWindowTest, TheSavedPortIsPreselected) {
    linkPorts({1, 7});
    writeSetup("7,0\r\n");
    frmSettings* w = open();
    ASSERT_EQ(w->cmbUsbCom->count(), 2);
    EXPECT_EQ(w->cmbUsbCom->item(1)->text(), "Linked Port (COM7)");
    // COM7 is the second of the two linked ports, so this selection comes from the saved 7 and not
    // from a default to the first entry.
    EXPECT_TRUE(w->cmbUsbCom->item(1)->isSelected());
    EXPECT_TRUE(w->cmbUsbCom->isEnabled());
    // The Finnish file has a text for 633, but language 0 is active, so the title is T and the
    // text number.
    EXPECT_EQ(w->windowTitle(), "T633");
    EXPECT_EQ(w->lblRivi[0]->text(), "T635");
}

TEST_F(SettingsWindowTest, WithoutASavedPortTheFirstEntryIsSelectedAndTheListLockedOutsideTheStartWindow) {
    linkPorts({3, 7});
    ctx->state().SettingsCaller = 0;
    frmSettings* w = open();
    EXPECT_TRUE(w->cmbUsbCom->item(0)->isSelected());
    EXPECT_FALSE(w->cmbUsbCom->isEnabled());
}

TEST_F(SettingsWindowTest, ALanguageNotOfferedShowsEnglishAndTheCloseBoxSavesIt) {
    linkPorts({7});
    writeSetup("7,3\r\n");
    frmSettings* w = open();
    EXPECT_EQ(w->cmbLang->currentText(), "English");
    EXPECT_EQ(w->cmdClose->text(), "Save and Close");
    testkit::CloseByFrame(w);
    // The port is kept while language 3 is replaced by 0, the index of the English entry that was
    // shown.
    EXPECT_EQ(setup(), "7,0\r\n");
    EXPECT_FALSE(ctx->windows().isLoaded("frmSettings"));
}

TEST_F(SettingsWindowTest, SavingFinnishRestartsTheStartWindowInFinnish) {
    linkPorts({7});
    writeSetup("7,0\r\n");
    const frmAlku* before = ctx->windows().show<frmAlku>();
    ctx->windows().show<frmProgInfo>();
    ctx->windows().show("frmConnection1");
    frmSettings* w = open();

    chooseFinnish(*w);
    // At once: the caption and the windows that show the old language.
    EXPECT_EQ(w->cmdClose->text(), "Talleta ja Sulje");
    EXPECT_FALSE(ctx->windows().isLoaded("frmProgInfo"));
    EXPECT_TRUE(ctx->windows().isLoaded("frmConnection1"));
    // Choosing a language writes nothing yet; the file changes on closing.
    EXPECT_EQ(setup(), "7,0\r\n");

    testkit::MouseClick(w->cmdClose, Qt::LeftButton);
    EXPECT_EQ(setup(), "7,1\r\n");
    EXPECT_FALSE(ctx->windows().isLoaded("frmSettings"));
    // This window outlived the language choice and goes only when the settings are saved.
    EXPECT_FALSE(ctx->windows().isLoaded("frmConnection1"));
    const frmAlku* after = ctx->windows().find<frmAlku>();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_TRUE(after->isVisible());
    EXPECT_EQ(ctx->language().LangIndex, 1);
    EXPECT_EQ(ctx->text(1), "Aloitus");
}

TEST_F(SettingsWindowTest, ClosingWithNoPortKeepsTheSavedPortAndSavesTheLanguage) {
    struct Case {
        QByteArray before;
        QByteArray after;
    };
    // With port 7 saved, an empty port list keeps 7; with no setup file at all, port 1 is written.
    for (const Case& c : {Case{"7,0\r\n", "7,1\r\n"}, Case{"", "1,1\r\n"}}) {
        // Both cases run in one fixture, so the file left by the previous pass has to go first.
        QFile::remove(dataFolder() + "/setup.stp");
        if (!c.before.isEmpty()) writeSetup(c.before);
        dialogs->expectMessage("No Serial COM-port detected.");
        frmSettings* w = open();
        EXPECT_EQ(w->cmbUsbCom->count(), 0);
        chooseFinnish(*w);
        testkit::MouseClick(w->cmdClose, Qt::LeftButton);
        EXPECT_EQ(setup(), c.after) << c.before.constData();
        // Back to English, or the single Down key of the next pass would not start from the
        // English entry.
        ctx->language().LangIndex = 0;
    }
}

}  // namespace
