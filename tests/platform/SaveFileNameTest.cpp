// Save dialogs give a name typed without an extension the chosen filter's, as the Windows dialogs
// did: the rule, the program's own dialog (Qt's, driven as a user types), and the test seam.

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/Dialogs.h"
#include "platform/SaveFileName.h"
#include "support/ScriptedDialogs.h"

namespace {

TEST(SaveFileName, ANameWithoutAnExtensionGetsTheFiltersFirstNamedOne) {
    const struct {
        const char* path;
        const char* filter;
        const char* want;
    } cases[] = {
        {"/d/sys1", "Save Config: (*.cfg)", "/d/sys1.cfg"},
        {"/d/run", "Save:(*.txt)", "/d/run.txt"},
        {"/d/log", "Qz format (*.qzf *.QZF)", "/d/log.qzf"},
        {"/d/prog", "Read Program file: (*.hex *.HEX)", "/d/prog.hex"},
        {"/d/sys1.CFG", "Save Config: (*.cfg)", "/d/sys1.CFG"},  // its own extension stays
        {"/d/sys1.old", "Save Config: (*.cfg)", "/d/sys1.old"},
        {"/d.x/sys1", "Save Config: (*.cfg)", "/d.x/sys1.cfg"},  // a folder's dot is no extension
        {"/d/.hidden", "Save: (*.log)", "/d/.hidden.log"},
        {"/d/all", "All files (*)", "/d/all"},
        {"/d/any", "Anything (*.*)", "/d/any"},
        {"", "Save: (*.log)", ""},
        {"/d/", "Save: (*.log)", "/d/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::WithFilterExtension(c.path, c.filter), c.want) << c.path << " " << c.filter;
    EXPECT_EQ(platform::FirstFilter("A (*.a);;B (*.b)"), "A (*.a)");
}

// The program's own dialog, typed into as a user does.
TEST(SaveFileName, TheProgramsSaveDialogAddsTheExtensionToATypedName) {
    QTemporaryDir folder;
    QString typedInto;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!name) {
            ADD_FAILURE() << "no file dialog with a name box";
            if (modal) modal->close();
            return;
        }
        name->setText("sys1");
        typedInto = name->text();
        static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    });
    platform::QtDialogs dialogs;
    const std::optional<QString> chosen =
        dialogs.saveFile({"Save", folder.path(), "20260115-", "Save Config: (*.cfg)"});
    EXPECT_EQ(typedInto, "sys1");
    EXPECT_EQ(chosen, folder.path() + "/sys1.cfg");
}

TEST(SaveFileName, TheTestDialogsGiveTheNameAsTheProgramsDialogDoes) {
    testkit::ScriptedDialogs dialogs;
    dialogs.expectSaveFile("/d/sys1").expectSaveFile("/d/sys1.txt").expectSaveFile(std::nullopt);
    EXPECT_EQ(dialogs.saveFile({"Save", "/d", {}, "Save Config: (*.cfg);;All files (*)"}), "/d/sys1.cfg");
    EXPECT_EQ(dialogs.saveFile({"Save", "/d", {}, "Save Config: (*.cfg)"}), "/d/sys1.txt");
    EXPECT_EQ(dialogs.saveFile({"Save", "/d", {}, "Save Config: (*.cfg)"}), std::nullopt);
}

}  // namespace
