// Without a language file, or with one refused because it was cut inside a quoted text, the
// program speaks the English built into it: its boxes ask their questions and the start line
// names the transmitter.

#include <gtest/gtest.h>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

#include "TestPaths.h"
#include "diag/frmCurrent.h"
#include "shell/StartFixture.h"
#include "shell/frmAlku.h"
#include "support/UserInput.h"

namespace {

using platform::MsgResult;

// The English file we ship, cut inside the quoted text of number 654.
QByteArray CutEnglishFile() {
    QFile shipped(QString(TEST_SOURCE_DIR) + "/lang/Nk-Gb.txt");
    if (!shipped.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = shipped.readAll();
    const QByteArray cut = "654,\" De";
    const qsizetype at = bytes.indexOf(cut);
    return at < 0 ? QByteArray() : bytes.left(at + cut.size());
}

struct LanguageCase {
    const char* name;
    std::optional<QByteArray> file;  // the program folder's Nk-Gb.txt, none when absent
    const char* reported;            // what the one box at the start says of it
};

class WithoutALanguageFile : public starttest::StartFixture,
                             public testing::WithParamInterface<LanguageCase> {};

TEST_P(WithoutALanguageFile, TheBuiltInEnglishAsksAndNamesTheTransmitter) {
    const LanguageCase& c = GetParam();
    QFile::remove(programFolder() + "/Nk-Gb.txt");
    if (c.file) {
        ASSERT_FALSE(c.file->isEmpty());
        writeProgramFile("Nk-Gb.txt", *c.file);
    }
    sim.useProfile(sim::Profile::nk());
    dialogs->expectMessage(c.reported);
    auto* alku = ctx->windows().show<frmAlku>();
    EXPECT_EQ(alku->cmdLe_Smart->text(), "&Start Hart communication...");

    testkit::Press(alku->cmdLe_Smart);
    ASSERT_TRUE(alku->cmdConfiguration->isVisible());
    EXPECT_TRUE(alku->txtResponse->toPlainText().startsWith("TERVIK NK Smart,  NKM,  Serial no. "))
        << alku->txtResponse->toPlainText().toStdString();

    auto* loopTest = ctx->windows().show<frmCurrent>();
    loopTest->txtFixedCur->setText("12");
    dialogs->expectMessage(
        "The loop current will be fixed. Set the control loop to manual before you continue.");
    testkit::Press(loopTest->cmdFixedCur);
    dialogs->expectMessage("The mA Loop Step test window is running. Do you want to stop it?",
                           MsgResult::Yes);
    testkit::Press(alku->cmdCancel);
    EXPECT_FALSE(ctx->windows().isLoaded("frmCurrent"));

    const auto& boxes = dialogs->messages();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].title, "Fixed current");
    EXPECT_EQ(boxes[2].title, "Kalvento, Stop HART communication?");
    EXPECT_EQ(boxes[2].buttons, platform::MsgButtons::YesNo);
}

INSTANTIATE_TEST_SUITE_P(StartWindow, WithoutALanguageFile,
                         testing::Values(LanguageCase{"Missing", std::nullopt, "Nk-Gb.txt' does not exist"},
                                         LanguageCase{"CutInsideAQuotedText", CutEnglishFile(),
                                                      "number 654 on line 635 is cut"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
