// Save dialogs give a typed name that does not end in the chosen filter's extension that extension,
// so that the Open dialog lists the file: the rule, the program's own dialog (Qt's, driven as a
// user types), and the test seam.

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "support/UserInput.h"
#include "platform/Dialogs.h"
#include "platform/SaveFileName.h"
#include "support/ScriptedDialogs.h"

namespace {

TEST(SaveFileName, ANameNotEndingInTheFiltersExtensionGetsItsFirstNamedOne) {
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
        {"/d/log.Qzf", "Qz format (*.qzf *.QZF)", "/d/log.Qzf"},
        // A dot in the name is no extension of the filter's.
        {"/d/sys1.old", "Save Config: (*.cfg)", "/d/sys1.old.cfg"},
        {"/d/line 2.5m", "Save: (*.log)", "/d/line 2.5m.log"},
        {"/d/line 2.5m", "Save:(*.txt)", "/d/line 2.5m.txt"},
        {"/d/run.cfg", "Save:(*.txt)", "/d/run.cfg.txt"},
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

// The program's own dialog, typed into as a user does; the question about replacing a file asks
// about the file that is written.
TEST(SaveFileName, TheProgramsSaveDialogAddsTheExtensionToATypedName) {
    QTemporaryDir folder;
    QFile existing(folder.filePath("line 2.5m.cfg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const struct {
        const char* typed;
        const char* written;
        bool asked;
    } cases[] = {{"sys1", "sys1.cfg", false}, {"line 2.5m", "line 2.5m.cfg", true}};
    for (const auto& c : cases) {
        const QString typed = c.typed;
        QString typedInto;
        QString question;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            if (!name) {
                ADD_FAILURE() << "no file dialog with a name box";
                if (modal) modal->close();
                return;
            }
            name->setText(typed);
            typedInto = name->text();
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                question = box->text();
                testkit::Press(box->button(QMessageBox::Yes));
            });
            static_cast<QDialog*>(dialog)->accept();  // as the Save button does
        });
        platform::QtDialogs dialogs;
        const std::optional<QString> chosen =
            dialogs.saveFile({"Save", folder.path(), "20260115-", "Save Config: (*.cfg)"});
        EXPECT_EQ(typedInto, typed);
        EXPECT_EQ(chosen, folder.path() + "/" + c.written);
        EXPECT_EQ(question.contains(QString(c.written) + " already exists"), c.asked)
            << question.toStdString();
    }
}

TEST(SaveFileName, TheTestDialogsGiveTheNameAsTheProgramsDialogDoes) {
    testkit::ScriptedDialogs dialogs;
    dialogs.expectSaveFile("/d/sys1").expectSaveFile("/d/sys1.CFG").expectSaveFile(std::nullopt);
    EXPECT_EQ(dialogs.saveFile({"Save", "/d", {}, "Save Config: (*.cfg);;All files (*)"}), "/d/sys1.cfg");
    EXPECT_EQ(dialogs.saveFile({"Save", "/d", {}, "Save Config: (*.cfg)"}), "/d/sys1.CFG");
    EXPECT_EQ(dialogs.saveFile({"Save", "/d", {}, "Save Config: (*.cfg)"}), std::nullopt);
}

}  // namespace
