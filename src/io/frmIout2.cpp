/*
 * Edits a transmitter's second current loop: its control source, range limits and damping. The
 * position in the source list equals the source code, and that number decides which unit text,
 * range rows and buttons appear. An upload reads the transmitter into the shared live settings and
 * then into the boxes; a download hands the box texts to DownloadSecondLoop, colours the boxes by
 * outcome and reads everything back. A configuration file fills the same settings and boxes. Unit
 * text travels through the image's Units2Text, so ShowLoop2Source or the file must set it before
 * setUnits copies it to the window.
 */
#include "io/frmIout2.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "common/RuntimeError.h"
#include "image/DeviceExchange.h"
#include "io/IOConfigFile.h"
#include "io/PinValues.h"
#include "io/UiPinEditor.h"
#include "io/UiSelection.h"
#include "link/DeviceMemoryValues.h"
#include "link/LostLink.h"
#include "link/clsComm.h"
#include "platform/Ansi.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiBusySteps.h"
#include "ui/UiFieldColours.h"
#include "ui/UiHoldWindow.h"
#include "ui/UiKeyFilter.h"
#include "ui/UiLanguage.h"
#include "ui/WindowRoutines.h"
#include "ui/frmWait.h"

namespace {

// Pairs language text numbers with control names. The names have to agree with the object names
// given in the constructor and in build().
constexpr platform::TextItem kTexts[] = {
    {509, "frmIout2"},
    {510, "Label1"},
    {511, "Lbl1(0)"},
    {512, "Lbl1(1)"},
    {513, "Lbl1(2)"},
    {514, "Lbl1(3)"},
    {527, "cmdUpload"},
    {528, "cmdDownload"},
    {529, "cmdOpenFile"},
    {530, "cmdClose"},
    {1140, "cmdPV2RecipeConfig"},
};

// The control sources in list order: texts 515 to 524, two sources that do not exist, and PV2
// (text 1136); the English ones shown until a language file was read.
const char* const kSourceEnglish[Loop2Source::Count] = {"None",
                                                        "PV",
                                                        "% of range",
                                                        "Loop current",
                                                        "Temperature (SV)",
                                                        "Temperature (QV)",
                                                        "Factory signal 1 (FU)",
                                                        "Factory signal 2 (FU)",
                                                        "Factory signal 3 (FU)",
                                                        "Factory unit value (FU)",
                                                        "-",
                                                        "-",
                                                        "PV2 (second process value)"};
// Source code n takes text 515 + n, so code 3, the loop current, takes text 518. PV2 lies outside
// this run and has its own number.
constexpr int kFirstSourceText = 515;
constexpr int kPv2SourceText = 1136;
constexpr int kUploadNoteText = 525;
constexpr int kFileNoteText = 526;

constexpr std::int16_t kDynamicVariablesCommand = 3;
constexpr std::int16_t kCustomUnitCommand = 176;
constexpr int kUploadSteps = 6;
// These notes have no text number, so they appear in English whatever language file is loaded.
const char* const kNoSourceNote = "No control source selected: nothing written";
const char* const kRefusedNote = "Nothing written";
// Begins with two spaces because it is appended to another note.
const char* const kDampingNote = "  Damping not written: it must be above 0 and at most 60 s";

// Returns the control it was given, so that creating, naming and storing it fit in one expression.
template <class T>
T* Named(T* control, const QString& name) {
    control->setObjectName(name);
    return control;
}

// Does nothing when no wait window is found. The gauge goes back to 0 so that old progress does
// not remain in the hidden window.
void HideBusyWindow(ProgramContext& ctx) {
    if (auto* w = ctx.windows().find<frmWait>()) {
        w->hide();
        w->setGauge(0);
    }
}

// Turns the download outcome of one value into the look of its box. An untouched value changes
// nothing, a text that is not a number becomes "?", and a written value gets the written colour.
// Other outcomes keep the text on white.
void ShowBox(QLineEdit& box, Loop2Box outcome) {
    switch (outcome) {
        case Loop2Box::Untouched:
            return;
        case Loop2Box::NotANumber:
            box.setText("?");
            break;
        case Loop2Box::Written:
            SetBackColor(box, FieldColour::ColorWritten);
            // Paints at once instead of waiting for the event loop, so the colour appears while
            // the download handler is still running.
            box.repaint();
            return;
        default:
            break;
    }
    SetBackColor(box, FieldColour::White);
}

}  // namespace

// Only builds the controls; texts and device traffic wait for Form_Load. The integer divisions
// give a size of 466 by 346 pixels.
frmIout2::frmIout2(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmIout2");
    setWindowTitle("Second current loop configuration");
    resize(7000 / 15, 5200 / 15);
    build();
}

std::span<const platform::TextItem> frmIout2::TextBlock() {
    return kTexts;
}

// ---- Layout ---------------------------------------------------------------------------------

void frmIout2::build() {
    Label1 = Named(new QLabel("Settings for mA loop 2 (Iout 2)", this), "Label1");
    // The order is that of the Lbl1 indexes, which the language table names as Lbl1(0) to Lbl1(3).
    const char* const captions[] = {"Control source for mA loop 2", "Lower Range Value", "Upper Range Value",
                                    "Damping, sec"};
    for (int i = 0; i < 4; ++i)
        Lbl1[std::size_t(i)] = Named(new QLabel(captions[i], this), QString("Lbl1(%1)").arg(i));
    cmbSource = Named(new QComboBox(this), "cmbSource");
    cmdPV2RecipeConfig =
        Named(new QPushButton("Range settings for the 2. mA loop (PV2)", this), "cmdPV2RecipeConfig");
    const auto box = [this](const char* name) { return Named(new QLineEdit(this), name); };
    txtLRV2 = box("txtLRV2");
    txtUnit1 = box("txtUnit1");
    txtURV2 = box("txtURV2");
    txtUnit2 = box("txtUnit2");
    txtDamping = box("txtDamping");
    // The units follow from the control source and are not typed.
    for (QLineEdit* unit : {txtUnit1, txtUnit2}) unit->setReadOnly(true);

    // The two range rows share a cell with the blank frame that covers them.
    auto* rangeCell = new QWidget(this);
    auto* range = new QGridLayout(rangeCell);
    range->setContentsMargins(0, 0, 0, 0);
    range->addWidget(Lbl1[1], 0, 0);
    range->addWidget(txtLRV2, 0, 1);
    range->addWidget(txtUnit1, 0, 2);
    range->addWidget(Lbl1[2], 1, 0);
    range->addWidget(txtURV2, 1, 1);
    range->addWidget(txtUnit2, 1, 2);
    for (QWidget* w :
         {static_cast<QWidget*>(Lbl1[1]), static_cast<QWidget*>(Lbl1[2]), static_cast<QWidget*>(txtLRV2),
          static_cast<QWidget*>(txtURV2), static_cast<QWidget*>(txtUnit1), static_cast<QWidget*>(txtUnit2)})
        w->setParent(rangeCell);
    freRangeValuesCover = Named(new QFrame(rangeCell), "freRangeValuesCover");
    freRangeValuesCover->setFrameShape(QFrame::NoFrame);
    // A plain QFrame does not paint its background by itself; without the fill the range rows
    // would show through the cover.
    freRangeValuesCover->setAutoFillBackground(true);
    SetBackColor(*freRangeValuesCover, FieldColour::White);
    // Spans both rows and all three columns of the range grid, so caption, value and unit are
    // covered together.
    range->addWidget(freRangeValuesCover, 0, 0, 2, 3);
    freRangeValuesCover->raise();

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Lbl1[0], 1, 0);
    grid->addWidget(cmbSource, 1, 1);
    grid->addWidget(cmdPV2RecipeConfig, 2, 0, 1, 2);
    grid->addWidget(rangeCell, 3, 0, 1, 2);
    grid->addWidget(Lbl1[3], 4, 0);
    grid->addWidget(txtDamping, 4, 1);
    // The empty row 5 takes the spare height and keeps the rows above it together.
    grid->setRowStretch(5, 1);

    auto* column = new QVBoxLayout(this);
    column->addLayout(grid, 1);
    // The foot supplies the transfer and close buttons and the note line. Their clicks come back
    // through these lambdas, and the returned pointers become the window's own members.
    const EditorFoot foot = AddEditorFoot(
        *this, *column,
        {"Upload settings  from the transmitter", "Download settings  to the transmitter",
         "Open saved settings from file"},
        [this] { cmdUpload_Click(); }, [this] { cmdDownload_Click(); }, [this] { cmdOpenFile_Click(); },
        [this] { ctx_.windows().unload("frmIout2"); });
    cmdUpload = foot.cmdUpload;
    cmdDownload = foot.cmdDownload;
    cmdOpenFile = foot.cmdOpenFile;
    cmdClose = foot.cmdClose;
    LblNote = foot.LblNote;

    for (QLineEdit* b : {txtDamping, txtLRV2, txtURV2})
        InstallKeyFilter(*b, KeyRule::CheckNumKey, ctx_.state());
    OnListClick(*cmbSource, [this] { cmbSource_Click(); });
    connect(cmdPV2RecipeConfig, &QPushButton::clicked, this, [this] { cmdPV2RecipeConfig_Click(); });
}

// ---- Language -------------------------------------------------------------------------------

void frmIout2::DispLang() {
    const LanguageTable& language = ctx_.language();
    DispLangBlock(*this, language, kTexts);
    // Emptied first so that a second call does not double the entries.
    cmbSource->clear();
    for (int code = 0; code < Loop2Source::Count; ++code) {
        QString name = kSourceEnglish[code];
        // The two missing sources keep their "-" entry. Leaving them out would move PV2 from
        // position 12 to 10 and break the match between position and source code.
        if (code != Loop2Source::NoSourceA && code != Loop2Source::NoSourceB)
            name = language.textOr(code == Loop2Source::PV2 ? kPv2SourceText : kFirstSourceText + code, name);
        cmbSource->addItem(name);
    }
    // No source is selected until an upload, a file or the user chooses one.
    cmbSource->setCurrentIndex(-1);
    // The present text is the fallback, so a text missing from the table leaves the note as it
    // was.
    uploadNote_ = language.textOr(kUploadNoteText, uploadNote_);
    fileNoteLead_ = language.textOr(kFileNoteText, fileNoteLead_);
}

// ---- Load -----------------------------------------------------------------------------------

void frmIout2::Form_Load() {
    try {
        DispLang();
        if (PinEditorsFromFile(ctx_)) {
            // Only the note: the boxes stay empty and the range rows covered.
            ShowFileNote(*LblNote, ctx_.image().ConfigFileName);
            return;
        }
        // The window is shown before the upload, so it is already visible while the transmitter is
        // read. cmdUpload_Click handles its own runtime errors; the catch below serves the other
        // steps.
        freRangeValuesCover->hide();
        show();
        cmdUpload_Click();
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

// ---- Sources --------------------------------------------------------------------------------

void frmIout2::ShowLoop2Source(int code) {
    // The unit text follows the code passed in, but the layout follows the list position, so a
    // caller has to select the list entry first.
    BusyPointer busy;
    // Undoes the disabling that an earlier PV2 selection left on these boxes.
    for (QLineEdit* b : {txtLRV2, txtUnit1, txtURV2, txtUnit2}) b->setEnabled(true);
    DeviceMemoryValues& m = ctx_.memoryValues();
    m.AppTypeCode = -1;
    // Needs the firmware date, which Upload reads just before it calls this method.
    ReadAppTypeCode(ctx_, m.FirmwareDate);
    cmdDownload->setEnabled(true);
    cmdPV2RecipeConfig->hide();
    cmdPV2RecipeConfig->setEnabled(true);
    // Has to come before the unit text is worked out, because the unit codes used there are among
    // the dynamic variables.
    ctx_.comm().haCommand(kDynamicVariablesCommand);
    const DynamicVariables& dv = ctx_.live().DynamicVariables;
    // A reference into the image: each assignment below changes the stored text that setUnits
    // shows later.
    QString& units = ctx_.image().Values.Units2Text;
    units = VarTypeUnitText(ctx_, static_cast<std::int16_t>(code), dv.PVUnitsCode, dv.SVUnitsCode,
                            dv.QVUnitsCode);
    switch (const int position = cmbSource->currentIndex()) {
        case Loop2Source::None:
            freRangeValuesCover->show();
            break;
        case Loop2Source::PV:
            freRangeValuesCover->hide();
            // "CUSTOM" is a placeholder here; the unit's real name is fetched from the transmitter
            // and replaces it.
            if (units == "CUSTOM") {
                ctx_.comm().haCommand(kCustomUnitCommand);
                units = platform::AnsiToUnicode(ctx_.live().UserUnit_text.view());
            }
            break;
        case 2:
        case 3:
        case Loop2Source::TemperatureSV:
        case Loop2Source::TemperatureQV:
        case Loop2Source::FactoryUnit:
            freRangeValuesCover->hide();
            break;
        case Loop2Source::PV2:
            if (m.FirmwareDate < kPv2SourceFrom) break;
            // The PV2 range comes from its recipes: the rows are emptied and covered.
            units.clear();
            HideBusyWindow(ctx_);
            for (QLineEdit* b : {txtLRV2, txtUnit1, txtURV2, txtUnit2}) {
                b->clear();
                b->setEnabled(false);
            }
            ReadSignal2(ctx_);
            cmdPV2RecipeConfig->show();
            // Signal2 was just read again, so the button works only if the transmitter itself
            // already uses PV2. Picking PV2 in the list while the transmitter still uses PV shows
            // the button disabled; after a successful download the read-back enables it.
            cmdPV2RecipeConfig->setEnabled(m.Signal2 == Loop2Source::PV2);
            freRangeValuesCover->show();
            break;
        default:
            (void)position;
            // Reached by the three factory signals (positions 6 to 8), the two "-" entries (10 and
            // 11) and an empty selection (-1).
            freRangeValuesCover->show();
            cmdDownload->setEnabled(false);
            break;
    }
    freRangeValuesCover->raise();
}

HartResult frmIout2::showRangeValue(const MemoryValue& value, float Loop2Settings::*member, QLineEdit& box,
                                    int source) {
    // The member pointer lets one method serve both limits: it reads the memory value, stores it
    // in the live settings and shows it in the box. On a failed read the live setting keeps its
    // former value.
    QString text;
    const HartResult r = ReadMemoryValue(ctx_, value, text);
    // A value that could not be read shows "?", which a download does not write.
    if (r != hart::SUCCESS) {
        box.setText("?");
        return r;
    }
    // A text that was read but does not parse as a number counts as 0.
    const auto read = TextToSingle(text).value_or(0.0f);
    ctx_.live().Loop2Settings.*member = read;
    // Fahrenheit and the decimal separator affect only the text in the box; the live setting keeps
    // the number as read.
    box.setText(Loop2RangeText(read, Loop2Fahrenheit(source, ctx_.live().DynamicVariables.SVUnitsCode),
                               ctx_.locale().decimalSeparator));
    return r;
}

void frmIout2::setUnits() {
    txtUnit1->setText(ctx_.image().Values.Units2Text);
    txtUnit2->setText(ctx_.image().Values.Units2Text);
}

void frmIout2::cmbSource_Click() {
    cmdPV2RecipeConfig->setEnabled(false);
    const int position = cmbSource->currentIndex();
    // Comes before the range reads because it refreshes the SV units code that decides on
    // Fahrenheit, and the unit text that setUnits shows.
    ShowLoop2Source(position);
    // None (0) and PV2 (12) fall outside these bounds, so no range is read for them; an empty
    // selection (-1) does too.
    if (position >= Loop2Source::PV && position <= Loop2Source::FactoryUnit) {
        BusyPointer busy;
        showRangeValue(Mem::LowerRangeValue2, &Loop2Settings::LowerRangeValue2, *txtLRV2, position);
        showRangeValue(Mem::UpperRangeValue2, &Loop2Settings::UpperRangeValue2, *txtURV2, position);
    }
    setUnits();
}

// ---- Upload ---------------------------------------------------------------------------------

HartResult frmIout2::Upload() {
    // Collects the results of the range and damping reads. The reads of source, measurement type
    // and firmware date do not enter the returned result.
    FirstFailure failure;
    UiBusySteps busy(ctx_);
    busy.begin(kUploadSteps);
    DeviceMemoryValues& m = ctx_.memoryValues();
    busy.step(1);
    ReadSignal2(ctx_);
    // A code outside the list leaves the present selection alone.
    if (m.Signal2 >= 0 && m.Signal2 < Loop2Source::Count) SelectListPosition(*cmbSource, m.Signal2);
    busy.step(2);
    m.MeasType = static_cast<std::int16_t>(LeadingNumber(ReadMeasType(ctx_)));
    busy.step(3);
    GetFirmwareDate(ctx_);
    ShowLoop2Source(m.Signal2);
    // With PV2 the range belongs to the recipes, so steps 4 and 5 are skipped and the boxes
    // emptied. Damping is read for every source.
    if (m.Signal2 == Loop2Source::PV2) {
        for (QLineEdit* b : {txtLRV2, txtURV2, txtUnit1, txtUnit2}) b->clear();
    } else {
        busy.step(4);
        failure.note(
            showRangeValue(Mem::LowerRangeValue2, &Loop2Settings::LowerRangeValue2, *txtLRV2, m.Signal2));
        busy.step(5);
        failure.note(
            showRangeValue(Mem::UpperRangeValue2, &Loop2Settings::UpperRangeValue2, *txtURV2, m.Signal2));
        setUnits();
    }
    QString text;
    if (failure.note(ReadMemoryValue(ctx_, Mem::DampingValue2, text)) == hart::SUCCESS) {
        const float damping = TextToSingle(text).value_or(0.0f);
        ctx_.live().Loop2Settings.DampingValue2 = damping;
        txtDamping->setText(PlainNumberText(damping));
    } else {
        txtDamping->setText("?");
    }
    busy.end();
    return failure.result;
}

// Covers just the two transfer buttons; opening a file and closing are not affected.
void frmIout2::setButtons(bool enabled) {
    cmdDownload->setEnabled(enabled);
    cmdUpload->setEnabled(enabled);
}

void frmIout2::cmdUpload_Click() {
    try {
        setButtons(false);
        const LinkSequence sequence(ctx_);
        const HartResult r = Upload();
        setButtons(true);
        ShowTransferNote(*LblNote, r, uploadNote_, sequence.stopped());
    } catch (const RuntimeError& e) {
        // Enabled here as well, since an error thrown during the upload skips the line above that
        // does it.
        setButtons(true);
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

// ---- Download -------------------------------------------------------------------------------

SecondLoopDownload frmIout2::Download() {
    // The texts go over as typed; DownloadSecondLoop returns an outcome for each box.
    SecondLoopFields fields;
    fields.source = cmbSource->currentIndex();
    fields.lrv = txtLRV2->text();
    fields.urv = txtURV2->text();
    fields.damping = txtDamping->text();
    UiBusySteps busy(ctx_);
    const SecondLoopDownload d = DownloadSecondLoop(ctx_, busy, fields);
    ShowBox(*txtLRV2, d.lrv);
    ShowBox(*txtURV2, d.urv);
    // Passing an out-of-range damping as Failed puts the box on white with its text kept. The
    // reason is given in the note that cmdDownload_Click builds.
    ShowBox(*txtDamping, d.damping == Loop2Box::OutOfRange ? Loop2Box::Failed : d.damping);
    HideBusyWindow(ctx_);
    return d;
}

void frmIout2::cmdDownload_Click() {
    try {
        // A close meanwhile waits for the writes' end.
        WriteSequence writes(ctx_, *this, "the second output's download");
        BusyPointer pointer;
        // The retries wait with the window events running: no second action meanwhile.
        HoldWindow hold(*this);
        setButtons(false);
        const LinkSequence sequence(ctx_);
        const SecondLoopDownload d = Download();
        // When the program is ending there is no read-back, and the window's buttons and note are
        // left alone.
        if (ctx_.ending()) return;
        // Reads back what the transmitter now holds. This replaces the box texts but not the
        // colours set by Download.
        Upload();
        setButtons(true);
        QString note = "Ok...";
        // The first case that applies wins: a stopped link hides a missing source, which hides a
        // refusal, which hides an error number.
        if (sequence.stopped()) {
            note = LostTransferText(&d.unwritten);
        } else if (d.noSource) {
            note = kNoSourceNote;
        } else if (d.refused) {
            note = kRefusedNote;
        } else if (d.result != hart::SUCCESS) {
            note = "Error no. " + QString::number(d.result);
        }
        // Added to whichever note was chosen. A download that otherwise succeeded then reads
        // "Ok..." plus the damping text, which no longer equals "Ok...", so it is also reported as
        // not written.
        if (d.damping == Loop2Box::OutOfRange) note += kDampingNote;
        SetEditorNote(*LblNote, note, FieldColour::ButtonFace);
        if (note != "Ok...") writes.notWritten(note);
    } catch (const RuntimeError& e) {
        setButtons(true);
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

// ---- The PV2 recipes ------------------------------------------------------------------------

void frmIout2::cmdPV2RecipeConfig_Click() {
    BusyPointer busy;
    setButtons(false);
    // Set before the recipe window opens, so that the selected loop is already 2 when that window
    // is shown.
    ctx_.state().SelectedLoop = 2;
    platform::WindowRegistry& windows = ctx_.windows();
    if (windows.isRegistered("frmUserfunc")) windows.show("frmUserfunc");
    setButtons(true);
    // Kept last because the list includes this window itself; no member is used afterwards.
    for (const char* name : {"frmIout2", "frmIOsetting", "frmRemoteIO"}) windows.unload(name);
}

// ---- Configuration file ---------------------------------------------------------------------

void frmIout2::cmdOpenFile_Click() {
    try {
        if (!OpenIOConfigFile(ctx_, "Read Config: (*.cfg)")) return;
        const CfgFileValues& file = ctx_.image().CfgFileValues;
        // A file with a source code outside the list changes neither the boxes nor the live
        // settings.
        if (file.Signal2 < 0 || file.Signal2 >= Loop2Source::Count) return;
        SelectListPosition(*cmbSource, file.Signal2);
        // From here the file's values go where an upload puts those of the transmitter, so the
        // live settings and the boxes agree.
        ctx_.live().PrimaryOutputInfo.RangeUnitsCode = file.RangeUnitsCode;
        Loop2Settings& loop2 = ctx_.live().Loop2Settings;
        loop2.LowerRangeValue2 = file.LowerRangeValue2;
        loop2.UpperRangeValue2 = file.UpperRangeValue2;
        loop2.DampingValue2 = file.DampingValue2;
        ctx_.memoryValues().Signal2 = file.Signal2;
        ctx_.image().Values.Units2Text = file.Units2;
        // The source comes from the file, but the SV units code is the one last held in the live
        // data.
        const bool fahrenheit = Loop2Fahrenheit(file.Signal2, ctx_.live().DynamicVariables.SVUnitsCode);
        const QChar separator = ctx_.locale().decimalSeparator;
        txtLRV2->setText(Loop2RangeText(loop2.LowerRangeValue2, fahrenheit, separator));
        txtURV2->setText(Loop2RangeText(loop2.UpperRangeValue2, fahrenheit, separator));
        setUnits();
        txtDamping->setText(PlainNumberText(loop2.DampingValue2));
        // The closing quote and full stop are added here, after the file name.
        SetEditorNote(*LblNote, fileNoteLead_ + ctx_.image().ConfigFileName + " ' .", FieldColour::ColorBusy);
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}
