/*
 * Builds the main window, runs the start-up and keeps the two pages, the tab bar, the gauge and
 * the caption in step. The constructor makes the frame and picks the settings folder; SetupWindow
 * must follow before pages or gauge exist. currentTab_ is the shared record of what is shown:
 * TabChanged compares against it, SelectPage sets it and ShowProgress reads it. The log page's
 * status decides whether a tab change is accepted and what the caption says.
 */
#include "logreader/windows/TFVLMainDialog.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QWindow>
#include <algorithm>

#include "logreader/program/FerveloContext.h"
#include "logreader/program/TProjectRCVersion.h"
#include "logreader/windows/DialogUnits.h"
#include "logreader/windows/MainDialogTexts.h"
#include "logreader/windows/TFVLConfigGroup.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLLogFiles.h"
#include "logreader/windows/TFVLScopeDialog.h"
#include "logreader/windows/TFVLStartupWindow.h"
#include "platform/WindowFit.h"

namespace {

// Lets the splash window paint: its first paint may need a few rounds of events.
void LetPaint(platform::Clock& clock, QWidget& window) {
    // Waits at most ten rounds of 10 ms, so a window that is never exposed cannot hold up the
    // start. The window handle is null until the native window exists.
    for (int round = 0; round < 10; ++round) {
        clock.runPendingEvents();
        if (window.windowHandle() && window.windowHandle()->isExposed()) break;
        clock.sleepMs(10);
    }
    // One more round handles the paint that the expose may just have queued.
    clock.runPendingEvents();
}

}  // namespace

TFVLMainDialog::TFVLMainDialog(FerveloContext& context, QWidget* parent)
    : QWidget(parent), ProductVersion(ProductVersionText()), ctx_(context) {
    setObjectName(QStringLiteral("TFVLMainDialog"));
    setWindowTitle(QStringLiteral("  Fervelo"));

    const DialogUnits du(font());
    setFixedSize(du.x(590), du.y(394));
    TabControl = new QTabWidget(this);
    TabControl->setObjectName(QStringLiteral("11001"));
    TabControl->setGeometry(du.rect(4, 4, 582, 386));
    GaugePlace = new QLabel(this);
    GaugePlace->setObjectName(QStringLiteral("11002"));
    GaugePlace->setGeometry(du.rect(68, 374, 254, 8));
    StatusText = new QLabel(QStringLiteral("Reading events"), this);
    StatusText->setObjectName(QStringLiteral("11003"));
    StatusText->setGeometry(du.rect(16, 374, 48, 8));
    platform::ReserveText(*StatusText, {ProgressText(1), ProgressText(2), ProgressText(3), ProgressText(4)});
    StatusText->raise();

    // The folder is settled here because LoadSettings, run later from SetupWindow, works with the
    // settings that carry this path.
    const SettingsFolder folder = ChooseSettingsFolder(ctx_.services().dataFolder, ctx_.workingFolder);
    ctx_.settings.IniPath = folder.IniPath;
    ctx_.workingFolder = folder.WorkingFolder;
}

TFVLMainDialog::~TFVLMainDialog() = default;

// The order matters: the diagram page's constructor puts its hooks into LogDialog, so that pointer
// must be set first. The objects made without keeping a pointer belong to the log page and go with
// it.
void TFVLMainDialog::BuildPages() {
    LogDialog = new TFVLLogDialog(*this, ctx_);
    new TFVLLogFiles(*LogDialog, *this, ctx_);  // a child of the page
    LogDialog->hide();
    LogPage = LogDialog;
    logPageStatus_ = LogDialog;
    ScopeDialog = new TFVLScopeDialog(*this, ctx_);
    ScopeDialog->hide();
    ScopePage = ScopeDialog;
    new TFVLConfigGroup(*LogDialog, *this, ctx_);  // a child of the page
}

void TFVLMainDialog::SetupWindow() {
    platform::Clock& clock = *ctx_.services().clock;
    StartupWindow = new TFVLStartupWindow(*this);
    StartupWindow->show();
    // Loading comes before BuildPages, so the pages are made with the settings already in the
    // context.
    LoadSettings();
    if (ctx_.startArguments.Count >= 2) SaveSettings();
    LetPaint(clock, *StartupWindow);
    // The pages are built while the splash shows, so that it shows as soon as the program starts.
    BuildPages();
    clock.sleepMs(2000);

    TabControl->addTab(LogPage, QStringLiteral("  Log  "));
    TabControl->addTab(ScopePage, QStringLiteral("  Preview  "));
    // Connected after the tabs are added, because QTabWidget reports a change of the current tab
    // when its first one arrives.
    connect(TabControl, &QTabWidget::currentChanged, this, &TFVLMainDialog::TabChanged);

    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setGeometry(GaugePlace->geometry());
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setTextVisible(false);
    Gauge->raise();
    // A percent of -1 is out of range and so hides the new gauge and its text until a read reports
    // progress.
    ShowProgress(-1, 0);

    LogPage->show();
    ScopePage->hide();
    currentTab_ = 0;
    CaptionFileText.clear();
    // The log page goes first, since the diagram page's set-up at once reads the log page's rows,
    // decode state and unit codes.
    LogDialog->SetupWindow();
    ScopeDialog->SetupWindow();

    clock.sleepMs(2000);
    StartupWindow->hide();
}

bool TFVLMainDialog::Busy() const {
    return logPageStatus_ && logPageStatus_->Busy();
}

// By the time this runs the tab bar has already switched. While the log page is busy the bar is
// put back to currentTab_, with signals blocked so that the correction does not call this method
// again.
void TFVLMainDialog::TabChanged(int index) {
    if (index == currentTab_) return;
    if (Busy()) {
        const QSignalBlocker quiet(TabControl);
        TabControl->setCurrentIndex(currentTab_);
        return;
    }
    SelectPage(index);
}

void TFVLMainDialog::SelectPage(int index) {
    switch (index) {
        case 0:
            ScopePage->hide();
            LogPage->show();
            break;
        case 1:
            LogPage->hide();
            ScopePage->show();
            if (LogDialog) {
                // A row of 0 or more moves the diagram cursor to that record; a negative one
                // leaves the cursor where it was. The page is shown first, so its own refresh on
                // showing comes before the move.
                const int row = LogDialog->TakeSelectedRow();
                if (row >= 0 && ScopeDialog) ScopeDialog->PlaceCursorAtRecord(row);
            }
            break;
        case 2:
            LogPage->hide();
            ScopePage->hide();
            break;
        default:
            break;
    }
    // Blocked because this method may be called by code as well as by a click, and the page switch
    // is already done.
    const QSignalBlocker quiet(TabControl);
    TabControl->setCurrentIndex(index);
    currentTab_ = index;
}

void TFVLMainDialog::ShowProgress(int percent, int kind) {
    if (!Gauge) return;
    // On another tab progress is not merely delayed: the gauge is hidden and its value left alone
    // until the next call with the log page shown.
    if (percent < 0 || percent > 100 || currentTab_ != 0) {
        Gauge->hide();
        StatusText->hide();
        return;
    }
    Gauge->setValue(percent);
    StatusText->setText(ProgressText(kind));
    Gauge->show();
    StatusText->show();
}

// While an online read runs a given text is dropped, so the name of the last file is kept and
// returns to the caption afterwards.
void TFVLMainDialog::UpdateCaption(std::optional<QString> text) {
    const bool online = logPageStatus_ && logPageStatus_->Online();
    if (!online && text) CaptionFileText = *text;
    const bool modified = logPageStatus_ && logPageStatus_->ConfigModified();
    window()->setWindowTitle(CaptionText(online, CaptionFileText, modified));
}

void TFVLMainDialog::LoadSettings() {
    // The leading colons pick the free function; without them the member of the same name would be
    // found. A refusal is shown to the user and the start goes on.
    if (const std::optional<QString> refusal =
            ::LoadSettings(ctx_.startArguments, ctx_.settings, ctx_.itemSettings))
        ctx_.services().dialogs->message(
            {QStringLiteral("Fervelo"),
             *refusal + QStringLiteral(".\nThe settings cannot be kept: what is "
                                       "changed in this run is lost at its end."),
             platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
}

void TFVLMainDialog::SaveSettings() {
    ::SaveSettings(ctx_.settings, ctx_.itemSettings);
}

// For example, a 240 by 64 bitmap in a 120 by 50 control has ratios 0.5 and 0.78; 0.5 wins, giving
// 120 by 32 with 9 pixels above. An empty bitmap returns an empty rectangle, which also avoids
// dividing by zero.
QRect TFVLMainDialog::LogoPlacement(QSize bitmap, const QRect& control) {
    if (bitmap.isEmpty()) return {};
    const double scale =
        std::min(double(control.width()) / bitmap.width(), double(control.height()) / bitmap.height());
    const int width = int(bitmap.width() * scale);
    const int height = int(bitmap.height() * scale);
    return QRect(control.left() + (control.width() - width) / 2,
                 control.top() + (control.height() - height) / 2, width, height);
}

const QImage& TFVLMainDialog::LogoBitmap() {
    // Painted once, on the first call, and kept for the program's life. It draws text, so the
    // first call must come after the application object exists.
    static const QImage logo = [] {
        QImage image(240, 64, QImage::Format_RGB32);
        image.fill(QColor(255, 255, 255));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A light beam through a wave of pulp: what the transmitters measure.
        QPainterPath wave;
        wave.moveTo(0, 44);
        // Arcs 30 pixels wide alternate: the one from x = 0 bends up towards y = 36, the one from
        // x = 30 down towards y = 52, and so on.
        for (int x = 0; x <= 240; x += 30) wave.quadTo(x + 15, (x / 30) % 2 ? 52 : 36, x + 30, 44);
        wave.lineTo(240, 64);
        wave.lineTo(0, 64);
        painter.fillPath(wave, QColor(0, 96, 160));
        painter.setPen(QPen(QColor(255, 200, 0), 3));
        painter.drawLine(8, 12, 232, 12);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(28);
        painter.setFont(font);
        painter.setPen(QColor(0, 48, 96));
        painter.drawText(QRect(0, 14, 240, 32), Qt::AlignCenter, QStringLiteral("Fervelo"));
        return image;
    }();
    return logo;
}

void TFVLMainDialog::DrawLogo(QPainter& painter, const QRect& control) const {
    const QImage& logo = LogoBitmap();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(LogoPlacement(logo.size(), control), logo);
}
