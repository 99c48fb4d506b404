// The basic configuration window's further commands: the live measurement, the places list and
// its file, saving and viewing configuration files, and the ways to the other windows.

#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>

#include "configwin/BasicConfigLink.h"
#include "configwin/PlacesFile.h"
#include "configwin/frmUniConfig.h"
#include "image/ConfigFile.h"
#include "image/ConfigFileSequences.h"
#include "image/InfoFormats.h"
#include "image/UiConfigFileSequences.h"
#include "image/UiInfoSources.h"
#include "link/RefusedStep.h"
#include "link/clsComm.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"

namespace {

using namespace FieldColour;

constexpr int kMeasureTries = 3;
constexpr int kPleaseWait = 607;

// Where a sorted list takes a new entry: after its equals, case ignored.
int SortedPosition(const QComboBox& list, const QString& entry) {
    int i = 0;
    while (i < list.count() && QString::compare(list.itemText(i), entry, Qt::CaseInsensitive) <= 0) ++i;
    return i;
}

}  // namespace

void frmUniConfig::connectExtras() {
    const auto onClick = [this](QPushButton* b, void (frmUniConfig::*handler)()) {
        connect(b, &QPushButton::clicked, this, handler);
    };
    onClick(cmdMeasure, &frmUniConfig::cmdMeasure_Click);
    // What the measured value becomes is left open: the buttons only take the click.
    for (QPushButton* b : {cmdSetLowerR, cmdSetUpperR})
        connect(b, &QPushButton::clicked, this, [b] { b->setEnabled(false); });
    onClick(cmdTervikControls, &frmUniConfig::cmdTervikControls_Click);
    onClick(cmdAddA, &frmUniConfig::cmdAddA_Click);
    onClick(cmdPoiA, &frmUniConfig::cmdPoiA_Click);
    onClick(cmdSave, &frmUniConfig::cmdSave_Click);
    onClick(cmdLuelevy, &frmUniConfig::cmdLuelevy_Click);
    onClick(cmdGoStartW, &frmUniConfig::cmdGoStartW_Click);
    onClick(cmdInfo, &frmUniConfig::cmdInfo_Click);
    onClick(cmdUserFunc, &frmUniConfig::cmdUserFunc_Click);
    onClick(cmdPrint, &frmUniConfig::cmdPrint_Click);
    // Escape presses the save button, the window's cancel button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, cmdSave, &QPushButton::click);
}

// ---- measurement ------------------------------------------------------------------------------

void frmUniConfig::cmdMeasure_Click() {
    if (ctx_.live().PrimaryOutputInfo.TransferFunctionCode != 0) {
        const platform::MsgResult answer = ctx_.dialogs().message(
            {"Note", "Transmitter transfer function must be set as 'Linear' when you use this function !!!",
             platform::MsgButtons::Ok, platform::MsgIcon::None});
        KeepMsgAnswer(ctx_.state(), static_cast<int>(answer));
        return;
    }
    Measuring = -1;
    cmdSetLowerR->setEnabled(true);
    cmdSetUpperR->setEnabled(true);
    // The rounds run from the event loop, one exchange each, so the window's events run between
    // two exchanges; closing the window deletes it and with it the next round.
    if (!measureScheduled_) {
        measureScheduled_ = true;
        failedTries_ = 0;
        ctx_.clock().startTimer(0, this, [this] { measureRound(); });
    }
}

void frmUniConfig::measureRound() {
    if (Measuring == 0) {
        measureScheduled_ = false;
        cmdSetLowerR->setEnabled(false);
        cmdSetUpperR->setEnabled(false);
        return;
    }
    RefusedStep step(ctx_);
    MittaaP();
    if (step.retry(this, [this] { measureRound(); })) return;
    ctx_.clock().startTimer(0, this, [this] { measureRound(); });
}

bool frmUniConfig::MittaaP() {
    const std::optional<MeasuredValue> measured = MeasureTry(ctx_, failedTries_, kMeasureTries);
    if (!measured) return false;
    txtPresentPre->setText(measured->value);
    txtPreUnit->setText(measured->unit);
    return true;
}

void frmUniConfig::Form_Unload(bool&) {
    Measuring = 0;
}

void frmUniConfig::cmdTervikControls_Click() {
    stopMeasuring();
    cmdTervikControls->hide();
}

// ---- places -----------------------------------------------------------------------------------

void frmUniConfig::readPlaces() {
    PlacesFileName = kPlacesFileName;
    platform::FileFailure failure;
    const std::optional<QStringList> entries = ReadPlacesFile(ctx_.services().programFolder, &failure);
    if (!entries && !failure.missing())
        ctx_.dialogs().message(
            {"",
             platform::FileMessage(PlacesFilePath(ctx_.services().programFolder), failure) +
                 ".\nThe places list starts empty and is not saved over it.",
             platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
    if (!entries) return;
    const QString typed = cmbCustomer->currentText();
    for (const QString& entry : *entries) cmbCustomer->insertItem(SortedPosition(*cmbCustomer, entry), entry);
    cmbCustomer->setCurrentIndex(-1);
    cmbCustomer->setEditText(typed);
}

void frmUniConfig::writePlaces() {
    PlacesFileName = kPlacesFileName;
    QStringList entries;
    for (int i = 0; i < cmbCustomer->count(); ++i) entries << cmbCustomer->itemText(i);
    QString error;
    if (!WritePlacesFile(ctx_.services().programFolder, entries, &error))
        ctx_.dialogs().message({"", "The places list could not be saved: " + error, platform::MsgButtons::Ok,
                                platform::MsgIcon::Exclamation});
}

void frmUniConfig::cmdAddA_Click() {
    const QString entry = cmbCustomer->currentText();
    stopMeasuring();
    cmbCustomer->insertItem(SortedPosition(*cmbCustomer, entry), entry);
    cmbCustomer->setEditText(entry);
    writePlaces();
}

void frmUniConfig::cmdPoiA_Click() {
    stopMeasuring();
    // The entry selected is the one whose text the list shows.
    const int selected = cmbCustomer->currentIndex();
    if (selected >= 0 && cmbCustomer->itemText(selected) == cmbCustomer->currentText())
        cmbCustomer->removeItem(selected);
    writePlaces();
}

// ---- configuration files ------------------------------------------------------------------------

void frmUniConfig::cmdSave_Click() {
    ConfigSaveOptions options;
    options.nameSuffix = txtTag->text();
    options.phase = [this](ConfigSavePhase) { repaint(); };
    using Outcome = ConfigSaveResult::Outcome;
    const ConfigSaveResult r = SaveConfigFile(ctx_, options);
    setResponse(QString());
    switch (r.outcome) {
        case Outcome::Saved:
        case Outcome::Cancelled:
        case Outcome::NoName:
            break;
        case Outcome::WriteFailed:
            ctx_.dialogs().message({"", "Error in saving to disk !\n" + ConfigSaveFailureText(r),
                                    platform::MsgButtons::Ok, platform::MsgIcon::None});
            [[fallthrough]];
        case Outcome::ReadOutLostLink:
            setResponse(ConfigSaveFailureText(r));
            SetBackColor(*txtResponse, ColorBusy);
            break;
    }
}

void frmUniConfig::cmdLuelevy_Click() {
    stopMeasuring();
    ProgramContext& ctx = ctx_;
    // The window changes only once the file was read: a cancel or an unreadable file leaves it
    // showing what it showed. Only a file that could not be read at all is told.
    const ConfigOpenResult opened = OpenConfigFile(ctx, "Read Config: (*.cfg)");
    if (opened.outcome == ConfigOpenResult::Outcome::ReadFailed && IsConfigFileUnreadable(opened.errorNumber))
        ctx.dialogs().message({"Kalvento", opened.errorDescription + ".", platform::MsgButtons::Ok,
                               platform::MsgIcon::Exclamation});
    if (opened.outcome != ConfigOpenResult::Outcome::Read) return;
    Tyhjenna();
    // The window loads again in file mode: it shows the file's values under its name.
    ctx.windows().unload(objectName());
    frmUniConfig* fresh = ctx.windows().show<frmUniConfig>();
    if (!fresh) return;
    if (ctx.state().OfflineMode == 1) {
        fresh->cmbWriteProtect->hide();
        fresh->lblCap[20]->hide();
        fresh->fraOff_Line->show();
    }
    fresh->repaint();
}

// ---- other windows ----------------------------------------------------------------------------

void frmUniConfig::cmdGoStartW_Click() {
    stopMeasuring();
    ProgramContext& ctx = ctx_;
    close();
    // The start window's state and response fields, found by name: it lies above this window.
    if (platform::Form* start = ctx.windows().show("frmAlku")) {
        if (auto* state = start->findChild<QLineEdit*>("txtState")) state->clear();
        if (auto* response = start->findChild<QPlainTextEdit*>("txtResponse")) response->clear();
    }
}

void frmUniConfig::cmdInfo_Click() {
    setResponse(ctx_.text(kPleaseWait));
    QPointer<frmUniConfig> self(this);
    ctx_.windows().show("frmInfo");
    if (!self) return;
    stopMeasuring();
    setResponse("Ok");
}

void frmUniConfig::cmdUserFunc_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    QPointer<frmUniConfig> self(this);
    ctx_.windows().show("frmUserfunc");
    if (self) stopMeasuring();
}

void frmUniConfig::cmdPrint_Click() {
    // The printer dialog's copy count makes the copies: each is the same document.
    const std::unique_ptr<platform::LinePrinter> printer = ctx_.dialogs().choosePrinter(windowTitle());
    if (!printer) return;
    const std::unique_ptr<InfoSources> sources = ProgramInfoSources(ctx_);
    ReportValues values = sources->reportValues();
    // The information boxes as the information window would show them in the current mode.
    values.Boxes = InfoDisplayTexts(ctx_.state().ConfigFromFile != 0 ? sources->file() : sources->live(),
                                    ctx_.locale().decimalSeparator);
    PrintConfiguration(ctx_, *printer, values, sources->reportTexts());
    sources->keepReportResults(values);
}
