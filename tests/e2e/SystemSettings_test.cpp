// A user takes a saved configuration onto a transmitter: the start window's Start, the system
// settings window (opened by its name, as the configuration menu opens it), a configuration file
// downloaded, and the transmitter read back.

#include <QFile>
#include <QLineEdit>
#include <string>

#include "configwin/frmSysConfig.h"
#include "e2e/StartedTransmitter.h"
#include "link/HgsFormat.h"
#include "support/UserInput.h"

namespace {

constexpr int kPort = 9;
constexpr int kRecipe3 = 944 + 2 * 192;

using SystemSettings = e2etest::StartedInProcess;

TEST_F(SystemSettings, ASavedConfigurationGoesOntoTheTransmitter) {
    QDir().mkpath(dataFolder());
    const QString file = dataFolder() + "/line3.cfg";
    ASSERT_TRUE(QFile::copy(QString(TEST_FIXTURES_DIR) + "/config/variant0_2points.cfg", file));
    ASSERT_NE(start(kPort), nullptr);

    auto* settings = ctx->windows().show<frmSysConfig>();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->txtResponse->text(), "");  // read-all ran to its end
    dialogs->expectOpenFile(file);
    dialogs->expectMessage("Note! Read configuration file is for a  NK transmitter without display and I/O");
    testkit::Press(settings->cmdOpenFile);
    EXPECT_EQ(settings->txtResponse->text(), "Values downloaded to the connected transmitter...");

    EXPECT_EQ(ctx->comm().haCommand(13), 0);
    EXPECT_EQ(std::string(ctx->live().HartTextInfo.Tag.view()), "LINE3   ");
    EXPECT_EQ(read(kRecipe3 + 11, HgsFormat::Byte), "2");
    EXPECT_EQ(read(kRecipe3 + 16, HgsFormat::Float), "300");
    EXPECT_EQ(read(kRecipe3 + 44, HgsFormat::Float), "203");
    EXPECT_EQ(read(758 + 4, HgsFormat::Float), "12.5");
    EXPECT_EQ(read(531, HgsFormat::Byte), "2");
}

}  // namespace
