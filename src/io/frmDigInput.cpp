/*
 * Shows and edits the function and switch mode of one digital input. Loading fills the function
 * list and then takes the values either from the configuration file image or from the transmitter;
 * both ways store the code in DiFunctionCode and let showFunction rebuild the list and select it.
 * A download goes the other way: it turns the selected list position back into a code and sends
 * that, not DiFunctionCode. Positions have a meaning only together with the list level, so the
 * list shown and the level used for the conversion must agree. The button handlers and Form_Load
 * catch RuntimeError and show it.
 */
#include "io/frmDigInput.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/RuntimeError.h"
#include "io/DigitalInputTransfer.h"
#include "io/IOConfigFile.h"
#include "io/UiPinEditor.h"
#include "io/UiSelection.h"
#include "link/LostLink.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "program/UnwrittenWrites.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiFieldColours.h"
#include "ui/UiHoldWindow.h"
#include "ui/UiLanguage.h"
#include "ui/WindowRoutines.h"

namespace {

// The names are the object names set in the constructor, build() and AddEditorFoot; a renamed
// control needs its entry here changed too.
constexpr platform::TextItem kTexts[] = {
    {199, "frmDigInput"}, {200, "fraPinDI"},      {201, "Label1(15)"},   {202, "Label1(16)"},
    {203, "Label1(14)"},  {204, "frmSwitchMode"}, {205, "LblSwMode(0)"}, {206, "LblSwMode(1)"},
    {207, "cmdUpload"},   {208, "cmdDownload"},   {209, "cmdOpenFile"},  {210, "cmdClose"},
};

// The function names (entries 0 to 11) and the window's messages, with the English ones used
// until a language file was read.
constexpr int kFunctionTextNumbers[kDiFunctionCount] = {211, 212, 213, 214,  215,  216,
                                                        217, 218, 219, 1137, 1149, 1138};
// Entry k belongs to text number k of kFunctionTextNumbers, so both arrays must keep the same
// order. Entry 9, for example, is "Input function 16" here and text 1137 there; entry 10 is the
// PV2 selection and text 1149.
const char* const kFunctionEnglish[kDiFunctionCount] = {"No function",
                                                        "Input function 7",
                                                        "PV recipe selection (function 8)",
                                                        "PV recipe selection (function 9)",
                                                        "Input function 10",
                                                        "Input function 11",
                                                        "Input function 12",
                                                        "Input function 13",
                                                        "Input function 14",
                                                        "Input function 16",
                                                        "PV2 recipe selection",
                                                        "Input function 17 (consistency)"};
// Message k is text 220 + k, so the 14 messages take texts 220 to 233 and their order is fixed.
constexpr int kFirstMessage = 220;
const char* const kMessageEnglish[14] = {
    "Values read from saved file:  ' ",
    "Digital Input configuration",
    "Digital Input 1 configuration (remote display unit)",
    "Settings for Digital Input 1  ",
    "Digital Input 2 configuration (remote display unit)",
    "Settings for Digital Input 2  ",
    "Digital Input 3 configuration (remote display unit)",
    "Settings for Digital Input 3  ",
    "Digital Input configuration, Pin 1",
    "Digital Input configuration, Pin 2",
    "Digital Input configuration, Pin 3",
    "When Dig.Input state = ON (Input Pin connected to the GND):",
    "When Dig.Input state = OFF (Input Pin open or connected to the +24V):",
    "Values read from the connected transmitter",
};
namespace Msg {
// The remote captions and the frame captions alternate, two entries per pin, while the integrated
// captions follow one another. For pin 2 (k = 1) the remote caption is 2 + 2 = 4, the frame
// caption 3 + 2 = 5 and the integrated caption 8 + 1 = 9.
constexpr int FileNote = 0, FirstRemoteCaption = 2, FirstFrameCaption = 3, FirstIntegratedCaption = 8,
              HeadingDirect = 11, HeadingReverse = 12, UploadNote = 13;
}
// The file display's headings are fixed English texts.
const char* const kFileHeadingDirect = "When Dig.Input state = ON (Input Pin connected to the GND):";
const char* const kFileHeadingReverse =
    "When Dig.Input state = OFF (Input Pin open or connected to the +24V):";

// The value of IOVariant for the remote display unit; any other value is treated as the integrated
// I/O.
constexpr std::int16_t kRemoteDisplay = 2;
constexpr int kPlaceholderPosition = 5;  // also the place of code 11 in the load list

template <class T>
T* Named(T* control, const QString& name) {
    control->setObjectName(name);
    return control;
}

}  // namespace

frmDigInput::frmDigInput(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmDigInput");
    setWindowTitle("Digital Input configuration");
    resize(7200 / 15, 5400 / 15);
    // The English texts must be in place before DispLang runs, since it hands the present text to
    // textOr as the fallback.
    for (int k = 0; k < kDiFunctionCount; ++k) functionTexts_[std::size_t(k)] = kFunctionEnglish[k];
    for (std::size_t k = 0; k < messages_.size(); ++k) messages_[k] = kMessageEnglish[k];
    build();
}

std::span<const platform::TextItem> frmDigInput::TextBlock() {
    return kTexts;
}

void frmDigInput::build() {
    fraPinDI = Named(new QGroupBox("Settings for Digital Input 1 (Pin 1-2)  ", this), "fraPinDI");
    const auto label = [this](int index, const char* caption) {
        // The array index equals the number in the object name, which is why Label1 has 17
        // elements although just 14 to 16 are created; the others stay null.
        return Label1[std::size_t(index)] =
                   Named(new QLabel(caption, fraPinDI), QString("Label1(%1)").arg(index));
    };
    label(15, "ON-State= input 0... +2 VDC (Pin connected to the Common GND)");
    label(16, "OFF-State  = input +16... +30 VDC (Pin open or connected to the +24V)");
    label(14, "When Dig.Input state = ON (Input Pin connected to the GND):");
    cmbDI1 = Named(new QComboBox(fraPinDI), "cmbDI1");
    frmSwitchMode = Named(new QGroupBox(" Switch mode ", fraPinDI), "frmSwitchMode");
    auto* modes = new QGridLayout(frmSwitchMode);
    const char* const modeCaptions[] = {"Direct", "Reverse"};
    for (int i = 0; i < 2; ++i) {
        OptionSwitchMode[std::size_t(i)] =
            Named(new QRadioButton(frmSwitchMode), QString("OptionSwitchMode(%1)").arg(i));
        LblSwMode[std::size_t(i)] =
            Named(new QLabel(modeCaptions[i], frmSwitchMode), QString("LblSwMode(%1)").arg(i));
        // The radio buttons have no text of their own: the caption is a separate label, which the
        // text block addresses by name. The buddy link gives the button the focus for a shortcut
        // key in that caption.
        LblSwMode[std::size_t(i)]->setBuddy(OptionSwitchMode[std::size_t(i)]);
        modes->addWidget(OptionSwitchMode[std::size_t(i)], i, 0);
        modes->addWidget(LblSwMode[std::size_t(i)], i, 1);
    }
    modes->setColumnStretch(1, 1);

    auto* frame = new QVBoxLayout(fraPinDI);
    for (QWidget* w : {static_cast<QWidget*>(Label1[15]), static_cast<QWidget*>(Label1[16]),
                       static_cast<QWidget*>(Label1[14]), static_cast<QWidget*>(cmbDI1),
                       static_cast<QWidget*>(frmSwitchMode)})
        frame->addWidget(w);
    frame->addStretch();

    auto* column = new QVBoxLayout(this);
    column->addWidget(fraPinDI, 1);
    // The lambdas hold `this`, and the connections have this window as their context, so they end
    // with it. Close goes through the window registry instead of closing the widget directly.
    const EditorFoot foot = AddEditorFoot(
        *this, *column,
        {"Upload settings  from the transmitter", "Download settings  to the transmitter",
         "Open settings from file"},
        [this] { cmdUpload_Click(); }, [this] { cmdDownload_Click(); }, [this] { cmdOpenFile_Click(); },
        [this] { ctx_.windows().unload("frmDigInput"); });
    cmdUpload = foot.cmdUpload;
    cmdDownload = foot.cmdDownload;
    cmdOpenFile = foot.cmdOpenFile;
    cmdClose = foot.cmdClose;
    LblNote = foot.LblNote;
}

// ---- Language -------------------------------------------------------------------------------

void frmDigInput::DispLang() {
    const LanguageTable& language = ctx_.language();
    DispLangBlock(*this, language, kTexts);
    // The present text is the fallback, so a number the language table does not give keeps what
    // was shown before. The items already in cmbDI1 are copies and do not change here; fillList
    // has to run afterwards.
    for (int k = 0; k < kDiFunctionCount; ++k)
        functionTexts_[std::size_t(k)] =
            language.textOr(kFunctionTextNumbers[k], functionTexts_[std::size_t(k)]);
    for (std::size_t k = 0; k < messages_.size(); ++k)
        messages_[k] = language.textOr(kFirstMessage + int(k), messages_[k]);
}

const QString& frmDigInput::message(int k) const {
    return messages_[std::size_t(k)];
}

// ---- Load -----------------------------------------------------------------------------------

void frmDigInput::Form_Load() {
    try {
        BusyPointer busy;
        DispLang();
        // Comes after DispLang, because the items are copied from functionTexts_. It also has to
        // come before the values are shown: for code 11 at a level other than 0, showFunction
        // selects position 5 of the list it finds instead of building a new one.
        fillList(DiLoadList(DiConsistency(ctx_)));
        if (PinEditorsFromFile(ctx_)) {
            DispReadDiFile();
            SetEditorNote(*LblNote, message(Msg::FileNote) + ctx_.image().ConfigFileName + " ' .",
                          FieldColour::ColorBusy);
            return;
        }
        // The window is shown before the upload, so that it is on screen while the exchanges run.
        // The file branch above has returned by then and reads no values from the transmitter.
        show();
        Upload();
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

// ---- The function list ----------------------------------------------------------------------

void frmDigInput::fillList(const std::vector<int>& entries) {
    cmbDI1->clear();
    for (int entry : entries) cmbDI1->addItem(functionTexts_[std::size_t(entry)]);
    // QComboBox selects the first item by itself when items are added to an empty list; without
    // this line an unknown function would look like a chosen one.
    cmbDI1->setCurrentIndex(-1);
}

void frmDigInput::showFunction(int level) {
    // Level 0 comes first, so code 11 is looked up like the other codes there, and its list is
    // built without asking for the consistency setting.
    if (level == 0) {
        fillList(DiLevelList(0, false));
    } else if (DiFunctionCode == DiCode::Function11) {
        // Not offered at these levels: the list shown keeps it, as the load list names it there.
        if (cmbDI1->count() > kPlaceholderPosition) cmbDI1->setCurrentIndex(kPlaceholderPosition);
        return;
    } else {
        fillList(DiLevelList(level, DiConsistency(ctx_)));
    }
    // DiPositionOfCode gets the same level the list was just built for; a position from another
    // level could name a different function.
    cmbDI1->setCurrentIndex(DiPositionOfCode(level, DiFunctionCode));
}

int frmDigInput::DiIndexToCode() {
    const int level = DiListLevel(ctx_);
    const int position = cmbDI1->currentIndex();
    // The position alone is not enough for the conversion, so the third argument tells whether the
    // selected item reads as entry 0, the "No function" text. The comparison relies on fillList
    // having copied its items from functionTexts_.
    return DiCodeOfPosition(level, position, cmbDI1->currentText() == functionTexts_[0]);
}

void frmDigInput::selectSwitch(int value) {
    // Any value other than 0 means Reverse. The two buttons share the parent frmSwitchMode, so
    // checking one unchecks the other.
    OptionSwitchMode[value != 0 ? 1 : 0]->setChecked(true);
}

// ---- Transfers ------------------------------------------------------------------------------

void frmDigInput::cmdUpload_Click() {
    try {
        BusyPointer busy;
        Upload();
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmDigInput::Upload() {
    const int pin = ctx_.state().SelectedPin;
    // Created ahead of the first exchange, so that stopped() can tell at the end whether the link
    // was lost during this upload.
    const LinkSequence sequence(ctx_);
    const DigitalInputRead read = ReadDigitalInput(ctx_, pin);
    // A value that could not be read is absent, and the code or switch mode from before stays.
    // `result` still reports the failure in the note line.
    if (read.code) DiFunctionCode = static_cast<std::int16_t>(*read.code);
    if (read.switchValue) selectSwitch(*read.switchValue);
    // A pin outside 1 to kPinCount keeps the captions. For pin 3 (k = 2) the window caption is
    // message 6 on the remote display unit or 10 on the integrated I/O, and the frame takes
    // message 7.
    if (pin >= 1 && pin <= kPinCount) {
        const int k = pin - 1;
        setWindowTitle(ctx_.state().IOVariant == kRemoteDisplay ? message(Msg::FirstRemoteCaption + 2 * k)
                                                                : message(Msg::FirstIntegratedCaption + k));
        fraPinDI->setTitle(message(Msg::FirstFrameCaption + 2 * k));
    }
    const int level = DiListLevel(ctx_);
    // A function that could not be read leaves the list as it was.
    if (read.code) showFunction(level);
    // The heading follows the button, not the value read, so it fits the mode on display even when
    // the switch mode could not be read.
    Label1[14]->setText(message(OptionSwitchMode[1]->isChecked() ? Msg::HeadingReverse : Msg::HeadingDirect));
    ShowTransferNote(*LblNote, read.result, message(Msg::UploadNote), sequence.stopped());
}

void frmDigInput::cmdDownload_Click() {
    try {
        // A close meanwhile waits for the writes' end.
        WriteSequence writes(ctx_, *this, "the digital input's download");
        BusyPointer busy;
        // The fields are turned into plain values before the write starts, so later changes in the
        // window do not reach it.
        const int code = DiIndexToCode();
        const int switchValue = OptionSwitchMode[0]->isChecked() ? 0 : 1;
        const LinkSequence sequence(ctx_);
        UnwrittenWrites unwritten;
        const HartResult r =
            DownloadDigitalInput(ctx_, ctx_.state().SelectedPin, code, switchValue, &unwritten);
        if (r == hart::IN_WRITE_PROTECT_MODE) {
            ShowWriteProtectNote(ctx_);
        } else {
            // The success text is empty: a download without errors leaves a blank note line on the
            // button face.
            ShowTransferNote(*LblNote, r, QString(), sequence.stopped(), &unwritten);
        }
        // Write protection has had its box.
        if (sequence.stopped() || (r != hart::SUCCESS && r != hart::IN_WRITE_PROTECT_MODE))
            writes.notWritten(LblNote->text());
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

// ---- Configuration file ---------------------------------------------------------------------

void frmDigInput::DispReadDiFile() {
    const int pin = ctx_.state().SelectedPin;
    if (pin >= 1 && pin <= kPinCount) {
        const IOPinSettings& file = ctx_.image().CfgFileValues.Pin[std::size_t(pin - 1)];
        const bool remote = ctx_.state().IOVariant == kRemoteDisplay;
        // Each pin of the file has two pairs of settings, InFunction and InSwitch for the remote
        // display unit, Function and Switch for the integrated I/O. Code and switch mode have to
        // come from the same pair.
        DiFunctionCode = remote ? file.InFunction : file.Function;
        selectSwitch(remote ? file.InSwitch : file.Switch);
    }
    // The list of the level, as the upload builds it, so the name shown is the code written.
    showFunction(DiListLevel(ctx_));
    Label1[14]->setText(OptionSwitchMode[1]->isChecked() ? kFileHeadingReverse : kFileHeadingDirect);
}

void frmDigInput::cmdOpenFile_Click() {
    try {
        // When no file was opened, the fields and the note stay as they are.
        if (!OpenIOConfigFile(ctx_, "Read Config: (*.cfg)")) return;
        DispReadDiFile();
        SetEditorNote(*LblNote, message(Msg::FileNote) + ctx_.image().ConfigFileName + " ' .",
                      FieldColour::ColorBusy);
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}
