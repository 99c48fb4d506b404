// The log file's choice: the folder, the save dialog with its proposed name, the header, and
// the file log handed to the window.

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/OleDate.h"
#include "link/HartUnits.h"
#include "monitor/DevMonitorFileLog.h"
#include "monitor/frmDevMonitor.h"
#include "platform/Ansi.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "program/StartupFiles.h"

namespace {

// Red sits in the low byte: 0x0000FFFF is red FF, green FF, blue 00. Read as RRGGBB, the same
// number would be cyan.
constexpr std::uint32_t kYellow = 0x0000FFFF;

QString TextOf(std::string_view chars) {
    return platform::AnsiToUnicode(chars);
}

// Gathers the identity from three places: the live device data, the state's DeviceIdentity and the
// configuration image. The first range's unit is turned from a code into text here, while the
// second takes its text from the image.
DevMonitorIdentity IdentityOf(ProgramContext& ctx) {
    const LiveDeviceData& live = ctx.live();
    DevMonitorIdentity id;
    id.Tag = TextOf(live.HartTextInfo.Tag.view());
    id.Descriptor = TextOf(live.HartTextInfo.Descriptor.view());
    id.Message = TextOf(live.HartTextInfo.Message.view());
    id.ModelCode = ctx.state().DeviceIdentity.ModelCode;
    id.SerialNoText = ctx.state().DeviceIdentity.SerialNoText;
    id.LowerRangeValue = live.PrimaryOutputInfo.LowerRangeValue;
    id.UpperRangeValue = live.PrimaryOutputInfo.UpperRangeValue;
    id.RangeUnitText = HartUnitText(live.PrimaryOutputInfo.RangeUnitsCode);
    id.LowerRangeValue2 = live.Loop2Settings.LowerRangeValue2;
    id.UpperRangeValue2 = live.Loop2Settings.UpperRangeValue2;
    id.Units2Text = ctx.image().Values.Units2Text;
    return id;
}

}  // namespace

// Each way out of this handler re-enables cmdSave itself, but not cmdContinueLog or cmdPauseLog.
// Since the former log is closed before the dialog opens, cancelling the dialog does not bring it
// back.
void frmDevMonitor::cmdSave_Click() {
    for (QPushButton* b : {cmdContinueLog, cmdPauseLog, cmdSave}) b->setEnabled(false);
    LogPaused = 0;
    // A file of the previous choice is closed first.
    closeLog();

    AppPaths& paths = ctx_.state().AppPaths;
    // An empty folder or a failed mkpath only brings a message. The choice still goes on, with the
    // home folder in the dialog when RecordDir is empty.
    if (paths.RecordDir.isEmpty() || !QDir().mkpath(paths.RecordDir))
        ctx_.dialogs().message({"Kalvento", "Error in creating to directory !"});

    // Zero selects the wall clock for the proposed name and, further down, the short header
    // without a question. One copy serves both decisions, so they cannot disagree.
    const double stamp = stamps_.RecTime[0];
    platform::FileDialog dialog;
    dialog.folder = paths.RecordDir.isEmpty() ? QDir::homePath() : paths.RecordDir;
    dialog.fileName = DevMonitorLogName(TextOf(ctx_.live().HartTextInfo.Tag.view()),
                                        stamp != 0 ? DateTimeOfOleDate(stamp) : ctx_.clock().wallClock());
    dialog.filter = "Save:(*.txt)";
    const std::optional<QString> chosen = ctx_.dialogs().saveFile(dialog);
    if (!chosen || chosen->trimmed().isEmpty()) {
        cmdSave->setEnabled(true);
        return;
    }
    LogFileName = *chosen;
    // The chosen folder is stored before the file is opened, so it stays the next default even if
    // the log is then refused.
    paths.RecordDir = QFileInfo(LogFileName).absolutePath();
    SaveDefaultDirs(ctx_.services().dataFolder, paths);

    const auto refuse = [this](const QString& error) {
        ctx_.dialogs().message({"Kalvento", "The log file " + LogFileName + " cannot be written.\n" + error,
                                platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
        cmdSave->setEnabled(true);
    };
    // This handler owns the log until setLog. A refused open or header destroys it on return, so
    // the window is not handed a log that failed.
    auto log = std::make_unique<DevMonitorFileLog>(LogFileName, ctx_.locale());
    QString error;
    if (!log->open(&error)) return refuse(error);

    const QString title = txtTitle->text().trimmed();
    if (stamp != 0) {
        const platform::MsgResult answer = ctx_.dialogs().message(
            {"Warning!", MonitorTexts[7] + QString::number(stamps_.RecLastIndex) + MonitorTexts[8],
             platform::MsgButtons::OkCancel});
        KeepMsgAnswer(ctx_.state(), int(answer));
        const QStringList header{DevMonitorTitleLine(title),
                                 DevMonitorIdentityLine(IdentityOf(ctx_), ctx_.locale()),
                                 DevMonitorColumnLine()};
        if (!log->writeHeader(header, true, &error)) return refuse(error);
        // Ok hands over the log with its header written but without starting it here; any other
        // answer starts it at once.
        if (answer == platform::MsgResult::Ok) {
            Label1->setText(MonitorTexts[6] + LogFileName + " .");
        } else {
            log->startLogging();
            setStatus(MonitorTexts[5] + LogFileName + "  ...", kYellow);
        }
    } else {
        if (!log->writeHeader({DevMonitorTitleLine(title), DevMonitorColumnLine()}, false, &error))
            return refuse(error);
        log->startLogging();
        setStatus(MonitorTexts[5] + LogFileName + "  ...", kYellow);
    }
    setLog(std::move(log));
    cmdSave->setEnabled(true);
}
