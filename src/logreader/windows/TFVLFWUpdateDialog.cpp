/*
 * Runs a modal firmware update dialog as a small state machine shared with the link thread.
 * Choosing a file makes the update ready; starting it checks the file, and the flash library where
 * one is needed, sets the state to Updating and gives the link a command word. Progress and
 * outcome are then picked up by polling Update on a timer, which redraws the buttons, the gauge
 * and the instruction lines. While the state is Updating the dialog refuses to close, because the
 * link thread still uses the Update object inside it.
 */
#include "logreader/windows/TFVLFWUpdateDialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "logreader/link/LinkState.h"
#include "logreader/link/NxpFlashLibrary.h"
#include "logreader/program/FerveloContext.h"
#include "logreader/windows/DialogUnits.h"
#include "platform/RegularFile.h"
#include "platform/WindowFit.h"

namespace {

constexpr int kTimerMs = 200;
constexpr std::int64_t kStartPauseMs = 500;

// The four instruction lines of each state; an empty cell is an empty line.
const char* const kStateLines[5][4] = {
    {"Select firmware file  (Kxxxxxxx.HEX)", "", "", ""},
    {"Set the switch to 'ON' position and connect transmitter to PC using USB",
     "(see 'Fervelo - Quick Guide.pdf' for detailed instructions)", "", "Click 'Start updating...' button"},
    {"Do not disconnect the cable or turn off the power supply", "", "Firmware update is in progress", ""},
    {"Firmware update OK", "", "Turn the power off and set the switch back to 'OFF' position", ""},
    {"Firmware update FAILED", "(%1)", "", ""},
};

// QProgressBar has no setText, so the call must be compiled out for it; a plain if would not
// build.
template <class T>
T* Control(QWidget* parent, const char* name, const QString& text = {}) {
    auto* c = new T(parent);
    c->setObjectName(QLatin1String(name));
    if constexpr (!std::is_same_v<T, QProgressBar>) c->setText(text);
    return c;
}

}  // namespace

TFVLFWUpdateDialog::TFVLFWUpdateDialog(FerveloContext& ctx, LinkState& link, bool stmUpdate, QWidget* logPage)
    : QDialog(logPage), Update(ctx, link, stmUpdate), ctx_(ctx), link_(link) {
    setObjectName(QStringLiteral("TFVLFWUpdateDialog"));
    setModal(true);
    const DialogUnits du(font());
    platform::FitOnShow(*this, platform::WindowUnits::DialogUnits);

    // At least the layout's 330 dialog units across, one line for each line of text whether it
    // holds one or not, and as large as the texts of every state need: not resizable.
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    static const char* const kLineNames[] = {"14954", "14955", "14956", "14957"};
    for (int i = 0; i < 4; ++i) {
        Lines[i] = Control<QLabel>(this, kLineNames[i]);
        Lines[i]->setMinimumHeight(du.y(8));
        grid->addWidget(Lines[i], i, 0, 1, 3);
    }
    GaugePlace = Control<QLabel>(this, "14958");
    // The margins are taken off so that the dialog as a whole, not this cell, comes to 330 units.
    GaugePlace->setMinimumSize(du.x(330) - grid->contentsMargins().left() - grid->contentsMargins().right(),
                               du.y(8));
    grid->addWidget(GaugePlace, 4, 0, 1, 3);
    OpenFileButton = Control<QPushButton>(this, "14951", QStringLiteral("Open firmware file..."));
    StartButton = Control<QPushButton>(this, "14952", QStringLiteral("Start updating..."));
    CloseButton = Control<QPushButton>(this, "2", QStringLiteral("Close"));
    grid->addWidget(OpenFileButton, 5, 0);
    grid->addWidget(StartButton, 5, 1);
    grid->addWidget(CloseButton, 5, 2);
    connect(OpenFileButton, &QPushButton::clicked, this, &TFVLFWUpdateDialog::OpenFirmwareFile);
    connect(StartButton, &QPushButton::clicked, this, &TFVLFWUpdateDialog::StartUpdate);
    connect(CloseButton, &QPushButton::clicked, this, &TFVLFWUpdateDialog::reject);

    // The gauge lies over the placeholder's rectangle.
    Gauge = Control<QProgressBar>(this, "Gauge");
    // The gauge counts in percent. It is not in the grid, so hiding it leaves the placeholder's
    // row in place and the dialog keeps its size.
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->hide();

    connect(&timer_, &QTimer::timeout, this, &TFVLFWUpdateDialog::OnUpdateTimer);
    timer_.start(kTimerMs);
    ShowUpdateCaption();
    // Run once by hand, so that the buttons and lines are right before the first tick 200 ms
    // later.
    OnUpdateTimer();
}

TFVLFWUpdateDialog::~TFVLFWUpdateDialog() {
    timer_.stop();
}

TFVLFWUpdateDialog* TFVLFWUpdateDialog::Open(FerveloContext& ctx, LinkState& link, bool stmUpdate,
                                             QWidget* logPage) {
    auto* dialog = new TFVLFWUpdateDialog(ctx, link, stmUpdate, logPage);
    // Closing destroys the dialog, so a caller that keeps the returned pointer must watch for its
    // end, for example with a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

void TFVLFWUpdateDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // No layout moves the gauge, so it has to follow its placeholder by hand.
    Gauge->setGeometry(GaugePlace->geometry());
}

void TFVLFWUpdateDialog::ShowUpdateCaption() {
    QString kind;
    // The kind is named only where STM updates are enabled in the settings; otherwise the title
    // carries just the file name, once one is chosen.
    if (ctx_.settings.STMFWUpdateEnabled)
        kind = Update.StmUpdate ? QStringLiteral(" (STM)") : QStringLiteral(" (NXP)");
    const QString& name = Update.FirmwareName;
    setWindowTitle(QStringLiteral("Firmware update") + kind +
                   (name.isEmpty() ? QString() : QStringLiteral(" - ")) + name);
}

void TFVLFWUpdateDialog::OpenFirmwareFile() {
    platform::FileDialog box;
    box.filter = QStringLiteral("HEX format (*.hex *.HEX)");
    const std::optional<QString> path = ctx_.services().dialogs->openFile(box);
    // Cancelling leaves the file, the title and the state as they were.
    if (!path) return;
    Update.FirmwarePath = *path;
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and takes the whole path as the
    // name.
    Update.FirmwareName = path->mid(path->lastIndexOf(QLatin1Char('/')) + 1);
    ShowUpdateCaption();
    // The next timer tick sees this state, enables the start button and shows its instructions.
    Update.UpdateState = FirmwareUpdate::ReadyToStart;
}

void TFVLFWUpdateDialog::Message(const QString& text) {
    ctx_.services().dialogs->message(
        {QStringLiteral("Error"), text, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
}

void TFVLFWUpdateDialog::StartUpdate() {
    // Only the update that is not for STM needs the flash library. Each failed check returns
    // before the state changes, so the user can try again.
    if (!Update.StmUpdate) {
        using Load = NxpFlashLibrary::LoadResult;
        NxpFlashLibrary& library = ctx_.nxpFlashLibrary();
        const Load loaded =
            library.LoadFlashLibrary(*ctx_.services().libraries, ctx_.services().programFolder);
        if (loaded == Load::NotFound) return Message(QStringLiteral("\nFile ") + library.LoadErrorText());
        if (loaded == Load::Invalid)
            return Message(
                QStringLiteral("\nFile '%1' invalid").arg(QLatin1String(NxpFlashLibrary::kFileName)));
    }
    // The file is tried through the one door of files: a FIFO would freeze the window here, and
    // a device or a file larger than any firmware is no firmware file.
    platform::FileFailure failure;
    if (!platform::OpensAsFileOf(platform::FileKind::FerveloFirmware, Update.FirmwarePath, &failure))
        return Message(
            QStringLiteral("\nCannot open file %1\nIt %2").arg(Update.FirmwarePath, failure.reason()));
    // Kept for a refused command: it may be ReadyToStart or, on a retry, UpdateFailed.
    const std::int32_t before = Update.UpdateState;
    // Set before the command is given; set afterwards, it could overwrite an outcome the link
    // thread had already stored.
    Update.UpdateState = FirmwareUpdate::Updating;
    ctx_.services().clock->sleepMs(kStartPauseMs);
    // -1 means that no count has come in yet. Both values are reset before the command, so that a
    // retry does not measure itself against the last run's total.
    ProgressTotal = -1;
    Update.ProgressRemaining = -1;
    // The button that opened the dialog needs an idle link; should a word still be pending,
    // nothing starts and the dialog stays where it was.
    if (!link_.SetCommand(word::kFirmwareUpdate)) Update.UpdateState = before;
}

void TFVLFWUpdateDialog::OnUpdateTimer() {
    // Read once, so that buttons, gauge and lines agree even if the link thread changes the state
    // during this call.
    const std::int32_t state = Update.UpdateState;
    OpenFileButton->setEnabled(state == FirmwareUpdate::SelectFile);
    StartButton->setEnabled(state == FirmwareUpdate::ReadyToStart || state == FirmwareUpdate::UpdateFailed);
    CloseButton->setEnabled(state != FirmwareUpdate::Updating);

    if (state != FirmwareUpdate::Updating) {
        Gauge->hide();
    } else {
        Gauge->setGeometry(GaugePlace->geometry());
        Gauge->show();
        const std::int32_t remaining = Update.ProgressRemaining;
        int percent = 0;
        if (remaining >= 0) {
            // The first count reported becomes the total: after a first 400, a remaining 100 gives
            // 75 percent. A total of 0 stays at 0 percent instead of dividing by zero.
            if (ProgressTotal < 0) ProgressTotal = remaining;
            if (ProgressTotal != 0) percent = int(double(ProgressTotal - remaining) * 100.0 / ProgressTotal);
        }
        Gauge->setValue(percent);
    }

    // The lines are rewritten only when the state changes. The range test keeps state - 1 inside
    // the table, whose rows must follow the order of the states.
    if (state != ShownState && state >= FirmwareUpdate::SelectFile && state <= FirmwareUpdate::UpdateFailed) {
        for (int i = 0; i < 4; ++i) {
            QString text = QString::fromLatin1(kStateLines[state - 1][i]);
            // No detail, no empty brackets.
            if (text.contains(QLatin1String("%1")))
                text = Update.ErrorText().isEmpty() ? QString() : text.arg(Update.ErrorText());
            Lines[i]->setText(text);
        }
        ShownState = state;
    }
}

void TFVLFWUpdateDialog::reject() {
    // Covers the Close button and the Escape key, which both end in reject; closeEvent does the
    // same for the window's own close box.
    if (Update.UpdateState == FirmwareUpdate::Updating) return;  // the link thread still writes here
    QDialog::reject();
}

void TFVLFWUpdateDialog::closeEvent(QCloseEvent* event) {
    if (Update.UpdateState == FirmwareUpdate::Updating) {
        // Ignoring the event keeps the window open and, with it, the Update object alive.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
