/*
 * Drives the real start window with mouse clicks and checks what it would launch, through a
 * launcher that records requests for the tests to read back. The fixture sets up the launcher, an
 * absent sysfs folder, the linked port COM4 and the language before it shows the window. Results
 * are read from the launcher's records, the saved setup file and the expected dialogs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "shell/frmFerveloStart.h"
#include "support/RecordingLauncher.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"

namespace {

class CompanionStartTest : public testkit::KalventoTest {
protected:
    CompanionStartTest() {
        auto recording = std::make_unique<testkit::RecordingLauncher>();
        // The raw pointer must be taken before the move, because the services own the launcher
        // from then on.
        launcher = recording.get();
        ctx->services().launcher = std::move(recording);
        ctx->services().sysfsRoot = programFolder() + "/no-sysfs";
        QDir().mkpath(dataFolder() + "/ports");
        QFile::link("/dev/null", dataFolder() + "/ports/COM4");
        ctx->language().LangIndex = 1;
        w = ctx->windows().show<frmFerveloStart>();
    }
    QString setupStp() const { return dataFolder() + "/setup.stp"; }

    testkit::RecordingLauncher* launcher = nullptr;
    frmFerveloStart* w = nullptr;
};

TEST_F(CompanionStartTest, StartsTheCompanionOnTheChosenPortAndSavesIt) {
    // The list stays empty until the check button is clicked, although COM4 is already linked.
    EXPECT_EQ(w->cmbUsbCom->count(), 0);
    EXPECT_TRUE(w->lblText[8]->isHidden());
    testkit::MouseClick(w->cmdCheckComPort, Qt::LeftButton);
    ASSERT_EQ(w->cmbUsbCom->count(), 1);
    EXPECT_TRUE(w->cmbUsbCom->item(0)->isSelected());

    testkit::MouseClick(w->cmdStartFervelo, Qt::LeftButton);
    QFile f(setupStp());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Port number, then language index: 4 comes from COM4, 1 from the LangIndex set in the
    // constructor.
    EXPECT_EQ(f.readAll(), "4,1\r\n");
    using P = testkit::RecordingLauncher::Program;
    EXPECT_EQ(launcher->programs(),
              (std::vector<P>{{programFolder() + "/fervelo", {"COM4", "USB"}, programFolder()}}));
}

TEST_F(CompanionStartTest, WithNoPortChosenTheCompanionGetsNoNumberAndNothingIsSaved) {
    testkit::MouseClick(w->cmdStartFervelo, Qt::LeftButton);
    testkit::MouseClick(w->cmdStartFervelo, Qt::LeftButton);
    ASSERT_EQ(launcher->programs().size(), 2u);
    // Without a selected port the argument is the bare prefix, with no digits after it.
    EXPECT_EQ(launcher->programs()[1].arguments, (QStringList{"COM", "USB"}));
    EXPECT_FALSE(QFile::exists(setupStp()));
    EXPECT_TRUE(ctx->windows().isLoaded("frmFerveloStart"));
}

TEST_F(CompanionStartTest, OpensTheQuickGuideAndSaysWhatCannotBeStarted) {
    testkit::MouseClick(w->cmdFerveloGuide, Qt::LeftButton);
    EXPECT_EQ(launcher->documents(), (QStringList{programFolder() + "/Fervelo - Quick Guide.pdf"}));

    launcher->setResult(false);
    // The messages are announced before the clicks, in click order: the guide first, then the
    // program.
    dialogs->expectMessage("Quick Guide.pdf").expectMessage("/fervelo");
    testkit::MouseClick(w->cmdFerveloGuide, Qt::LeftButton);
    testkit::MouseClick(w->cmdStartFervelo, Qt::LeftButton);
}

}  // namespace
