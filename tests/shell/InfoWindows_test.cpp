/*
 * Opens the information windows by name and checks that their buttons lead to the right windows,
 * that their controls show the expected captions, and that their text blocks match their controls.
 * The fixture loads the language table before a test body runs, so a window opened in a test finds
 * its texts ready. Windows and controls are then looked up by object name among those already
 * loaded, so a test must open a window before it reads or clicks in it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "link/LanguageTable.h"
#include "platform/TextBlock.h"
#include "shell/frmConnCabels.h"
#include "shell/frmConnection1.h"
#include "shell/frmProgInfo.h"
#include "shell/frmSetSwitch.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"

namespace {

class InfoWindowsTest : public testkit::KalventoTest {
protected:
    InfoWindowsTest() { LoadLanguageFile(ctx->language(), programFolder()); }

    QString text(const QString& window, const QString& control) {
        platform::Form* form = ctx->windows().find(window);
        // A failed lookup returns a text in parentheses that no row of kShown expects, so the
        // comparison fails and prints the reason.
        if (!form) return "(not loaded)";
        // A control named like its window stands for the title: the row "frmProgInfo",
        // "frmProgInfo" compares the window title with "T561".
        if (control == window) return form->windowTitle();
        if (auto* label = form->findChild<QLabel*>(control)) return label->text();
        if (auto* button = form->findChild<QAbstractButton*>(control)) return button->text();
        return "(no control)";
    }
    void click(const QString& window, const QString& button) {
        // Neither lookup is checked, so the window must be loaded and hold a QPushButton of that
        // name.
        testkit::MouseClick(ctx->windows().find(window)->findChild<QPushButton*>(button), Qt::LeftButton);
    }
};

TEST_F(InfoWindowsTest, TheButtonsLeadFromTheProgramInformationToEachExample) {
    ctx->windows().show<frmProgInfo>();
    click("frmProgInfo", "cmdConnections");
    // The digit completes the button name, "cmdExample1" to "cmdExample4"; frmConnection1 is open
    // by now through the click above.
    for (const char* example : {"1", "2", "3", "4"}) click("frmConnection1", QString("cmdExample") + example);
    for (const char* form : {"frmConnection1", "frmEx1", "frmEx2", "frmEx3", "frmEx4"})
        EXPECT_TRUE(ctx->windows().find(form)->isVisible()) << form;

    // Closing must unload a window, not just hide it, hence isLoaded here where the opening was
    // checked with isVisible.
    for (const char* form : {"frmEx1", "frmEx4", "frmProgInfo"}) {
        click(form, "cmdClose");
        EXPECT_FALSE(ctx->windows().isLoaded(form)) << form;
    }
}

// Each row: a window, a control and what it shows with the generated language file, in which
// text n reads "T<n>"; the texts without a number keep their English.
struct Shown {
    const char* window;
    const char* control;
    const char* text;
};
// A row with "" still needs its control to exist, since a missing one reads "(no control)". Two
// controls may share a number, as lblPnote(4) and lblPnote(5) do with 998.
const Shown kShown[] = {
    {"frmProgInfo", "frmProgInfo", "T561"},
    {"frmProgInfo", "lblCap(0)", "T562"},
    {"frmProgInfo", "lblCap(7)", "T569"},
    {"frmProgInfo", "cmdConnections", "T570"},
    {"frmProgInfo", "lblCap(10)", "Software Info Window"},
    {"frmConnection1", "frmConnection1", "T67"},
    {"frmConnection1", "lblRivi(4)", "T72"},
    {"frmConnection1", "lblRivi(3)", "T76"},
    {"frmConnection1", "lblConn1(24)", "T85"},
    {"frmConnection1", "lblConn1(23)", "T86"},
    {"frmConnection1", "lblConn1(30)", "T94"},
    {"frmConnection1", "cmdExample4", "T82"},
    {"frmConnection1", "lblConn1(3)", "X"},   // setup: configuration unit
    {"frmConnection1", "lblConn1(6)", ""},    // setup: multimeter
    {"frmConnection1", "lblConn1(11)", "X"},  // D/A trim: multimeter
    {"frmConnection1", "lblConn1(17)", "X"},  // range: sample fluids
    {"frmEx1", "lblFnote(1)", "T380"},
    {"frmEx2", "lblString(7)", "T390"},
    {"frmEx3", "lblString(9)", "T400"},
    {"frmEx3", "lblString(5)", "Pressure calibrator"},
    {"frmEx4", "lblConn1(0)", "T404"},
    {"frmEx4", "cmdClose", "T412"},
    {"frmSetSwitch", "lblPnote(4)", "T998"},
    {"frmSetSwitch", "lblPnote(5)", "T998"},
    {"frmSetSwitch", "lblPnote(7)", "H"},
    {"frmSetSwitch", "cmdClose", "T632"},
    {"frmConnCabels", "frmConnCabels", "T58"},
    {"frmConnCabels", "lblFnote(6)", "T65"},
    {"frmConnCabels", "lblFnote(0)", ""},
    {"frmConnCabels", "lblFnote(7)", ""},
    {"frmConnCabels", "cmdClose", "T66"},
};

TEST_F(InfoWindowsTest, EachWindowShowsItsNumberedTexts) {
    // All eight windows open before the comparison, because text() finds loaded windows only.
    for (const char* form : {"frmProgInfo", "frmConnection1", "frmEx1", "frmEx2", "frmEx3", "frmEx4",
                             "frmSetSwitch", "frmConnCabels"})
        ctx->windows().show(form);
    for (const Shown& s : kShown)
        EXPECT_EQ(text(s.window, s.control), s.text) << s.window << " " << s.control;
}

TEST_F(InfoWindowsTest, EveryNumberOfABlockNamesAControl) {
    // The lookup answers every number with an empty text, so the result depends on the block and
    // the window's controls, not on the language file.
    const auto missing = [](QWidget& w, std::span<const platform::TextItem> block) {
        return platform::ApplyTextBlock(w, block, [](int) { return QString(); });
    };
    EXPECT_TRUE(missing(*ctx->windows().show<frmProgInfo>(), frmProgInfo::TextBlock()).isEmpty());
    EXPECT_TRUE(missing(*ctx->windows().show<frmConnection1>(), frmConnection1::TextBlock()).isEmpty());
    for (const char* form : {"frmEx1", "frmEx2", "frmEx3", "frmEx4", "frmSetSwitch", "frmConnCabels"}) {
        // The cast is unchecked: a name added to this list must belong to a PictureForm, whose
        // TextBlock() is called through the window itself.
        auto* w = static_cast<PictureForm*>(ctx->windows().show(form));
        EXPECT_TRUE(missing(*w, w->TextBlock()).isEmpty()) << form;
    }
}

}  // namespace
