// The log page's File.. menu for log files and exports, as a user works it: open a log file and
// watch it fill the list, save it again, export it.

#include "logreader/windows/TFVLLogFiles.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "logreader/FrameBuilder.h"
#include "logreader/log/LogListModel.h"
#include "logreader/log/TimeHelpers.h"
#include "logreader/windows/TFVLApp.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "support/UserInput.h"
#include "support/fervelo/FerveloTest.h"

namespace {

using testframes::Data;
using testframes::Event;

// The page's timer is called by hand here, so a test knows how far a read has got. The app belongs
// to this class and not to the base, so it is destroyed before the context it was built on.
class LogPageFiles : public testkit::FerveloTest {
protected:
    LogPageFiles() {
        // The accessors below reach through the main window to its log dialog, so InitMainWindow
        // has to come before the first use of page().
        app = std::make_unique<TFVLApp>(*ctx);
        app->InitMainWindow();
        page().LogPageTimer();
    }

    TFVLMainDialog& main() { return app->MainWindow()->Client(); }
    TFVLLogDialog& page() { return *main().LogDialog; }
    TFVLLogFiles& files() { return *page().findChild<TFVLLogFiles*>(); }
    // Found by object name, since the text changes to Cancel while a file is read.
    QPushButton& fileButton() { return *main().findChild<QPushButton*>("12316"); }
    // The user will pick `command` from the File.. menu.
    void Choose(int command) { dialogs->expectMenu(command); }
    void ClickFile() { testkit::MouseClick(&fileButton(), Qt::LeftButton); }
    // Joins columns 0, 1 and 3 of each row; column 2 is left unchecked.
    std::vector<std::string> Rows() {
        const LogListModel& m = page().ListModel();
        std::vector<std::string> out;
        for (int r = 0; r < m.rowCount(); ++r)
            out.push_back((m.data(m.index(r, 0)).toString() + " | " + m.data(m.index(r, 1)).toString() +
                           " | " + m.data(m.index(r, 3)).toString())
                              .toStdString());
        return out;
    }

    std::unique_ptr<TFVLApp> app;
};

TEST_F(LogPageFiles, OpenSaveAndExportThroughTheFileMenu) {
    // A log read in this zone, 2017-01-09 10:00:00 at runtime 100.
    RecordStore rows(16);
    // Runtime 100 lists as 00:01:40, and the 50 in the first data frame adds a quarter second to
    // it.
    for (const LogFrame& f : {Event(100, 3, 0, 3, "Start"), Data(100, {{11, 12.5f}}, 50),
                              Data(101, {{11, 1.0f}}), Data(102, {{11, 2.0f}}), Data(103, {{11, 3.0f}})})
        rows.Append(f);
    // The start time is 10:00:00 less 100 seconds, so a frame of runtime 100 falls at 10:00:00 and
    // one of 103 at 10:00:03.
    const LogFileIdentity id{
        126, 2, 20161214,
        static_cast<std::uint32_t>(PcTimeOf(QDateTime(QDate(2017, 1, 9), QTime(10, 0))) - 100),
        CurrentUtcOffset()};
    const QString log = currentFolder() + "/read.qzf";
    ASSERT_TRUE(WriteLogFile(log, id, rows));

    // Two frames a slice leave three of the five unread after the first, so the page can be looked
    // at halfway.
    files().File.SliceFrameLimit = 2;
    // Both answers are set up before the click, as the click is what brings up the menu and then
    // the file dialog.
    Choose(logcmd::kOpenLogFile);
    dialogs->expectOpenFile(log);
    ClickFile();
    EXPECT_EQ(fileButton().text(), "Cancel");
    EXPECT_TRUE(page().Busy()) << "the tabs stay while the file is read";
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows().size(), 2u) << "the first slice follows at once, without a timer tick";
    page().LogPageTimer();
    EXPECT_EQ(main().findChild<QLabel*>("11003")->text(), "Reading file");
    EXPECT_TRUE(main().findChild<QLabel*>("11003")->isVisibleTo(&main()));
    // The bound ends the loop even if the parse never finishes; the button would then still not
    // read "File..".
    for (int i = 0; i < 5 && page().Parsing(); ++i) page().LogPageTimer();
    EXPECT_EQ(fileButton().text(), "File..");
    // The second column has whole seconds, so the frame at 1:40.25 shows the same 10:00:00 as the
    // event.
    EXPECT_THAT(Rows(),
                testing::ElementsAre("00000-00:01:40 | (2017-01-09  10:00:00) | Info/System/HartMsg: Start",
                                     "00000-00:01:40.25 | (2017-01-09  10:00:00) | PV=12.500000",
                                     "00000-00:01:41 | (2017-01-09  10:00:01) | PV=1.000000",
                                     "00000-00:01:42 | (2017-01-09  10:00:02) | PV=2.000000",
                                     "00000-00:01:43 | (2017-01-09  10:00:03) | PV=3.000000"));
    EXPECT_TRUE(main().window()->windowTitle().contains(log));
    EXPECT_EQ(page().Link.FirmwareDate, 20161214u);

    // The name is given without an extension and the file appears as copy.qzf. Equal bytes mean
    // that reading and writing back lose nothing.
    Choose(logcmd::kSaveLogFile);
    dialogs->expectSaveFile(currentFolder() + "/copy");
    ClickFile();
    EXPECT_EQ(readFile(currentFolder() + "/copy.qzf"), readFile(log));
    EXPECT_TRUE(main().window()->windowTitle().contains(currentFolder() + "/copy.qzf"));

    // The event comes first in the list, yet the line after the header is the first data frame.
    // Only the start of the export is compared.
    Choose(logcmd::kExportData);
    dialogs->expectSaveFile(currentFolder() + "/data");
    ClickFile();
    EXPECT_TRUE(
        readFile(currentFolder() + "/data.txt")
            .startsWith(";;;PV\r\n00000-00:01:40.25; (2017-01-09  10:00:00); Data;  12.500000; \r\n"));
}

}  // namespace
