/*
 * Runs a window in which a user reads, edits, plots and writes back a transmitter's calibration
 * recipe: a table of measured and display values with offset, gain and range. An upload fills the
 * controls and the copy of the recipe in use, Apply works out the outputs and draws the curve, and
 * a download sends the table back; an edit switches Download off until the next Apply. The table
 * can also be filled from the configuration image, a one-reference calibration or stored lab
 * samples. Firmware dates decide whether values travel through memory records or commands.
 * Measuring, testing and reference reading advance one timer step at a time, and other handlers
 * stop them by clearing Measuring or TestRunning. Selections made in code call the list handlers
 * directly, and guards keep those calls from uploading without end.
 */
#include "recipe/frmUserfunc.h"

#include <QEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <cmath>
#include <functional>

#include "common/NumberText.h"
#include "common/Palette.h"
#include "common/RuntimeError.h"
#include "configwin/WriteTries.h"
#include "image/ConfigFileSequences.h"
#include "image/UiConfigFileSequences.h"
#include "link/DeviceMemoryValues.h"
#include "link/LinkPauses.h"
#include "link/LostLink.h"
#include "link/MemoryMap.h"
#include "link/RefusedStep.h"
#include "platform/WindowFit.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeDownload.h"
#include "recipe/RecipeSampleHistory.h"
#include "recipe/RecipeUpload.h"
#include "recipe/RecipeWindowValues.h"
#include "recipe/UiRecipeBoxes.h"
#include "recipe/UiRecipeExchange.h"
#include "recipe/UiTwipsPainter.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiControls.h"
#include "ui/UiFieldColours.h"
#include "ui/UiHoldWindow.h"
#include "ui/UiKeyFilter.h"
#include "ui/UiLanguage.h"
#include "ui/WindowRoutines.h"
#include "ui/frmWait.h"

namespace {

using namespace TableColour;
using FieldColour::ColorBusy;
using FieldColour::ColorError;
using FieldColour::ColorResponseIdle;
using FieldColour::ColorWritten;

// Firmware dates are whole numbers in year, month, day order, so a plain comparison orders them.
// This one is compared with "greater than": 20121114 itself does not pass, 20121115 does.
constexpr std::int32_t kLastDateWithoutConsistencyGates = 20121114;
// Compared with "less than", so firmware dated exactly 20120410 already has both sort directions
// for the second curve type.
constexpr std::int32_t kSplineBothDirectionsFrom = 20120410;
constexpr std::int16_t kConsistency = 28;
constexpr std::int32_t kFailedReadPauseMs = 200;
// Numbers ending in First start a run of consecutive texts. The ten recipe-choice entries are
// texts 847 to 856 and the three mode texts 844 to 846; the linear mode's text stands apart at
// 1145.
constexpr int kRecipeWord = 793, kCalModeFirst = 844, kCalModeLinearText = 1145, kPvEntryFirst = 847,
              kPvEntries = 10;
// The sample names run on from 1055, so the name with index 12 is text 1067. The test captions are
// 1076 at rest and 1077 while the test runs.
constexpr int kTestCaptionFirst = 1076, kSampleNameFirst = 1055;
constexpr int kDeleteSampleQuestion = 1044, kDeleteSampleTitle = 1045, kSampleViewRecipeWord = 1078;
// The PV recipe-choice entries that show recipes 1 to 4 start here.
constexpr int kShowRecipeEntry = 5;

// Pairs of text number and control name. A number may stand twice: 829 goes to both cmdAccept and
// mnuApply, and 830 to cmdWriteTr and mnuDownload, which keeps a button and its menu entry reading
// alike.
constexpr platform::TextItem kTexts[] = {
    {794, "cmdRead"},
    {795, "lblCap(24)"},
    {796, "lblCap(25)"},
    {797, "lblCap(21)"},
    {798, "lblCap(27)"},
    {799, "lblCap(19)"},
    {800, "lblCap(17)"},
    {801, "lblCap(34)"},
    {802, "lblCap(26)"},
    {803, "lblCap(20)"},
    {804, "lblCap(22)"},
    {805, "lblCap(23)"},
    {806, "cmdMeasure(0)"},
    {807, "cmdMeasure(1)"},
    {808, "cmdMeasure(2)"},
    {809, "cmdMeasure(3)"},
    {810, "cmdMeasure(4)"},
    {811, "cmdMeasure(5)"},
    {812, "cmdMeasure(6)"},
    {813, "cmdMeasure(7)"},
    {814, "cmdMeasure(8)"},
    {815, "cmdMeasure(9)"},
    {816, "cmdMeasure(10)"},
    {817, "cmdMeasure(11)"},
    {818, "cmdMeasure(12)"},
    {819, "cmdMeasure(13)"},
    {820, "cmdMeasure(14)"},
    {821, "cmdMeasure(15)"},
    {822, "lblCap(28)"},
    {822, "lblCap(36)"},
    {823, "lblCap(29)"},
    {823, "lblCap(35)"},
    {824, "Label16"},
    {825, "Label28"},
    {826, "Label27(1)"},
    {827, "Label27(3)"},
    {828, "cmdWOG"},
    {829, "cmdAccept"},
    {829, "mnuApply"},
    {830, "cmdWriteTr"},
    {830, "mnuDownload"},
    {831, "cmdWriteRange"},
    {832, "lblCap(43)"},
    {833, "lblCap(42)"},
    {834, "lblCap(41)"},
    {835, "lblCap(0)"},
    {836, "lblCap(1)"},
    {837, "lblCap(2)"},
    {838, "lblCap(18)"},
    {839, "lblCap(3)"},
    {840, "lblCap(4)"},
    {841, "lblCap(5)"},
    {842, "LblOGkorjaus"},
    {843, "lblSampleAxis"},
    {857, "fra1_Sample"},
    {858, "lblOt(2)"},
    {859, "lblOt(1)"},
    {860, "lblOt(0)"},
    {861, "lblOt(5)"},
    {862, "lblOt(9)"},
    {863, "lblOt(6)"},
    {864, "lblOt(3)"},
    {865, "lblOt(7)"},
    {866, "lblOt(4)"},
    {867, "lblOt(8)"},
    {868, "cmdReady"},
    {869, "cmdClose"},
    {1035, "Option1(0)"},
    {1036, "Option1(1)"},
    {1046, "cmdDeleteSample"},
    {1047, "cmdUseCheckedParameters"},
    {1048, "cmdReturn"},
    {1049, "cmdReadSampleHistoryFromTransmitter"},
    {1050, "cmdWriteSampleHistoryToTransmitter"},
    {1051, "lblCap(30)"},
    {1052, "lblCap(31)"},
    {1053, "mnuViewAndEditSamples"},
    {1054, "mnuExit"},
    {1068, "lblSampleNameHeader"},
    {1069, "lblDisplayValueHeader"},
    {1070, "lblTotalRunTimeHeader"},
    {1071, "lblFUValueHeader"},
    {1072, "lblLabValueHEader"},
    {1073, "freSampleView"},
    {1074, "lblDeleteSamplesHeader"},
    {1075, "lblCurrentRecipe"},
    {1080, "lblTrendWithoutOffsetAndGain"},
    {1105, "lblRecipeCalSampleHeader(0)"},
    {1106, "lblRecipeCalSampleHeader(1)"},
    {1107, "cmdCalibrateRecipeWithSamples"},
    {1108, "freRecipeCalWithSamples"},
};

// Both conditions must hold: firmware later than the limit and the consistency measuring type. The
// one-reference mode is refused and the sample menu and output bars are offered by this test, so
// MeasType and FirmwareDate must have been read before.
bool ConsistencyGate(const DeviceMemoryValues& m) {
    return m.FirmwareDate > kLastDateWithoutConsistencyGates && m.MeasType == kConsistency;
}

TableCell CellOf(const QLineEdit& box) {
    return {box.text(), BackColor(box)};
}

void Show(QLineEdit& box, const TableCell& cell) {
    box.setText(cell.text);
    SetBackColor(box, cell.colour);
}

// Takes a snapshot of the table as plain texts and colours, so that ApplyPointTable() can work on
// values and ShowView() can put the result back in one go. The -1 in measureRows means "leave the
// measure buttons as they are".
PointTableView ViewOf(const frmUserfunc& w) {
    PointTableView view;
    for (std::size_t r = 0; r < std::size_t(kTableRows); ++r) {
        view.x[r] = CellOf(*w.txtCons[r]);
        view.y[r] = CellOf(*w.txtOffset[r]);
        view.out[r] = CellOf(*w.txtOut[r]);
    }
    view.offset = CellOf(*w.txtRecipeOffset);
    view.gain = CellOf(*w.txtRecipeGain);
    view.lrv = CellOf(*w.txtRecipeLRV);
    view.urv = CellOf(*w.txtRecipeURV);
    view.note = CellOf(*w.txtNote);
    view.userPoint = w.txtUserPoint->text();
    view.measureRows = -1;
    return view;
}

// The counterpart of ViewOf(). A box whose text changes here fires its textChanged handler, which
// switches Download off; cmdAccept_Click() therefore decides on Download after this has run.
void ShowView(frmUserfunc& w, const PointTableView& view, bool labels) {
    for (std::size_t r = 0; r < std::size_t(kTableRows); ++r) {
        // The measured value first: emptying it empties the display value of its row.
        Show(*w.txtCons[r], view.x[r]);
        Show(*w.txtOffset[r], view.y[r]);
        Show(*w.txtOut[r], view.out[r]);
        // With measureRows 3 the buttons of rows 0 to 2 are shown and the others hidden; a
        // negative value touches none of them.
        if (view.measureRows >= 0) w.cmdMeasure[r]->setVisible(int(r) < view.measureRows);
    }
    Show(*w.txtRecipeOffset, view.offset);
    Show(*w.txtRecipeGain, view.gain);
    Show(*w.txtRecipeLRV, view.lrv);
    Show(*w.txtRecipeURV, view.urv);
    Show(*w.txtNote, view.note);
    w.txtUserPoint->setText(view.userPoint);
    if (!labels) return;
    for (std::size_t k = 0; k < view.mALabels.size(); ++k) {
        // The labels that change start at index 4 of Label27, while their percent partners in
        // Label15 start at 0: k = 2 writes Label27[6] and Label15[2].
        w.Label27[4 + k]->setText(view.mALabels[k]);
        w.Label15[k]->setText(view.percentLabels[k]);
    }
}

// The caption of Test at rest (0) and while the test runs (1); the layout's texts when no
// language file gave them.
QString Caption(const frmUserfunc& w, int running) {
    const QString& text = w.TestCaption[std::size_t(running)];
    if (!text.isEmpty()) return text;
    return running ? QString("Stop test") : QString("Test...");
}

constexpr std::int32_t kCalibrationWithSamplesFrom = 20151007;
constexpr int kCalListText = 1104, kDownloadingText = 1122, kUploadingText = 1123;
constexpr int kFirmwareNoteHeader = 1129, kFirmwareNoteFirst = 1130, kFirmwareNoteDate = 1131;
constexpr int kSampleHistoryText = 1073;

// Runs `action` with the watched object on the events of `type` it sees, and lets them pass.
class EventHook : public QObject {
public:
    // The hook becomes a child of the given parent, so Qt deletes it together with that parent and
    // nobody has to keep the pointer.
    EventHook(QObject* parent, QEvent::Type type, std::function<void(QObject*)> action)
        : QObject(parent), type_(type), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The action runs before the watched widget handles the event. A click on a lab box can
        // thus empty its placeholder first, and the click then lands in the empty box.
        if (event->type() == type_) action_(watched);
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void(QObject*)> action_;
};

// The note line while a row's exchanges run.
QString RowNote(int row) {
    return row == 0 ? QString("SAMPLEH2O...") : QString("SAMPLE %1...").arg(row);
}

// Row 0 is the water sample with a tick box of its own, so the numbered boxes lag one behind: row
// 3 is chkSample[2].
QCheckBox* TickOf(const frmUserfunc& w, int row) {
    return row == 0 ? w.chkSampleH2O : w.chkSample[std::size_t(row - 1)];
}

void Show(QLineEdit& box, const QString& text, std::uint32_t colour) {
    box.setText(text);
    SetBackColor(box, colour);
}

// What a note says first when the sequence it ends lost the link; nothing otherwise.
QString LostLinkPrefix(const LinkSequence& sequence) {
    // The trailing blank belongs to the prefix, so a caller can put its own text straight behind
    // it in both cases.
    return sequence.stopped() ? LostLinkText() + " " : QString();
}

// Ends a download or delete of the samples: true when every write went in; otherwise the note
// says which rows did not (write protection has its box first).
bool SampleWritesDone(ProgramContext& ctx, QLineEdit& note, const LinkSequence& sequence,
                      const SampleRowFailures& failed, HartResult mark, const QString& what) {
    // The mark counts like a row: even with all rows written the action has failed if the mark did
    // not go in. A caller that wrote nothing passes SUCCESS for it.
    if (!failed.any() && mark == hart::SUCCESS) return true;
    // The first failed row's result decides about the write-protect box; the mark's result is
    // looked at when no row failed.
    if ((failed.any() ? failed.first : mark) == hart::IN_WRITE_PROTECT_MODE)
        ShowProtectNote(ctx, "No access to transmitter. Write protect is set: 'ON' ");
    const QString text =
        failed.any() ? failed.text(what)
                     : QString("%1: the mark that the samples changed (result %2).").arg(what).arg(mark);
    Show(note, LostLinkPrefix(sequence) + text, Yellow);
    return false;
}

// Marks the box of row `row` that an exchange works on yellow, then shows what it ended with.
SampleFieldStep MarkBoxes(const frmUserfunc& w, int row) {
    // The returned step holds the window by reference and the row by value, so it may be called
    // while the window exists. It is called without a text to turn a box yellow, and with one to
    // write the text and turn the box white.
    return [&w, i = std::size_t(row)](SampleField field, const std::optional<QString>& shown) {
        if (field == SampleField::LabValue) {
            if (shown) w.txtLabValue[i]->setText(*shown);
            SetBackColor(*w.txtLabValue[i], shown ? White : Yellow);
            return;
        }
        // The lab value is an edit box and was dealt with above; the three other fields are
        // labels, and what is neither display value nor run time falls to the FU label.
        QLabel& label = field == SampleField::DisplayValue ? *w.lblDisplayValue[i]
                        : field == SampleField::RunTime    ? *w.lblRunTimeValue[i]
                                                           : *w.lblFUValue[i];
        if (shown) label.setText(*shown);
        SetBackColor(label, shown ? White : Yellow);
    };
}

using platform::MsgButtons;
using platform::MsgIcon;

// The time between starting the calculation and the first fetch, and again between two fetches.
constexpr std::int64_t kFetchDelayMs = 2000;
// An unfinished calculation is asked for again this many times before the window gives up.
constexpr int kMoreFetches = 5;
constexpr int kNoChoiceText = 1109, kNoChoiceTitle = 1110, kSameSampleText = 1111, kSameSampleTitle = 1112;
constexpr int kResultFirst = 1113, kTitle = 1115, kGainWord = 1117, kOffsetWord = 1118, kUseResult = 1119;
constexpr int kSecondOnly = 1120, kFailed = 1121, kConfirmFirst = 1124, kConfirmOne = 1125,
              kConfirmTitle = 1126;
constexpr int kConfirmSecond = 1127, kConfirmTwo = 1128, kNotWritten = 1132;

constexpr int kGainZeroText = 1133, kGainZeroTitle = 1134;

// For this unit code the name comes from the recipe record and is written over the list entry.
constexpr int kCustomUnit = 247;
constexpr int kCurrentRecipeWord = 1075;
// On the command road the unit list is built with this bit count passed along; the memory road
// calls UnitsOfMask() without one.
constexpr int kHartRoadUnitBits = 12;
constexpr std::int16_t kMeasTypeFu = 6;

// Writes `text` over what a unit list shows (the custom unit's own name).
void SetListText(QComboBox& list, const QString& text) {
    // With an entry selected its text is replaced in the list itself. Without one there is nothing
    // to replace, so the text goes into the placeholder, which Qt shows while no entry is current.
    if (list.currentIndex() >= 0)
        list.setItemText(list.currentIndex(), text);
    else
        list.setPlaceholderText(text);
}

// Clears the placeholder as well, or a custom unit name left there by an earlier SetListText()
// would still show over the new list.
void FillUnitList(QComboBox& list, const QStringList& entries) {
    FillList(list, entries);
    list.setPlaceholderText(QString());
}

void ShowUnitText(frmUserfunc& w, const QString& text) {
    // The unit box and the first two unit labels beside offset and gain are kept alike; the labels
    // with index 2 and 3 are copied from index 1 when samples are uploaded.
    for (QLineEdit* box : {w.txtUserUnit, w.txtOffsUnit[0], w.txtOffsUnit[1]}) box->setText(text);
}

constexpr std::int32_t kRangeFieldsFrom = 20091223;

// The box of a value the linear view writes.
QLineEdit& LinearBox(frmUserfunc& w, RecipeValue value) {
    // The gain box is the answer for every value without a case of its own, the unit included. A
    // caller that can meet RecipeValue::Unit has to sort it out first, as writeRangeByHart() does.
    switch (value) {
        case RecipeValue::LowerRange:
            return *w.txtLowerRange;
        case RecipeValue::UpperRange:
            return *w.txtUpperRange;
        case RecipeValue::Offset:
            return *w.txtRecipeOffset_Linear;
        default:
            return *w.txtRecipeGain_Linear;
    }
}

}  // namespace

frmUserfunc::frmUserfunc(ProgramContext& ctx) : ctx_(ctx) {
    // cmdClose_Click() unloads the window by this object name, so the two must stay in step.
    setObjectName("frmUserfunc");
    setWindowTitle("Recipe calibration window");
    resize(1040, 760);
    // The connections, filters and painters that follow use the control pointers, so these must be
    // set by the time build() returns.
    build();
    connectHandlers();
    connectPointTable();
    connectSamples();
    installInputFilters();
    installPlotPainters();
}

frmUserfunc::~frmUserfunc() = default;

// The span looks into a static table and stays valid however long the caller keeps it.
std::span<const platform::TextItem> frmUserfunc::TextBlock() {
    return kTexts;
}

// Besides captioning the controls it stores the texts that are needed later. fillLists() and the
// caption functions read these members, so this has to run before them.
void frmUserfunc::DispLang() {
    DispLangBlock(*this, ctx_.language(), kTexts);
    RecipeWord = ctx_.text(kRecipeWord);
    for (int i = 0; i < 3; ++i) CalModeText[std::size_t(i)] = ctx_.text(kCalModeFirst + i);
    // The linear mode's text goes behind the three consecutive ones, at index 3; fillLists() then
    // puts it first in the list.
    CalModeText[3] = ctx_.text(kCalModeLinearText);
    QStringList entries;
    for (int i = 0; i < kPvEntries; ++i) entries << ctx_.text(kPvEntryFirst + i);
    FillList(*cmbRecipeControl, entries);
    DeleteSampleQuestion = ctx_.text(kDeleteSampleQuestion);
    DeleteSampleTitle = ctx_.text(kDeleteSampleTitle);
    for (std::size_t i = 0; i < SampleNameText.size(); ++i)
        SampleNameText[i] = ctx_.text(kSampleNameFirst + int(i));
    for (std::size_t i = 0; i < TestCaption.size(); ++i)
        TestCaption[i] = ctx_.text(kTestCaptionFirst + int(i));
    // Without a text from the language file the caption of the layout stays, and Caption() falls
    // back on fixed English words.
    if (!TestCaption[0].isEmpty()) {
        cmdTest->setText(TestCaption[0]);
        mnuTest->setText(TestCaption[0]);
    }
    SampleViewRecipeWord = ctx_.text(kSampleViewRecipeWord);
}

void frmUserfunc::connectHandlers() {
    connect(cmdClose, &QPushButton::clicked, this, &frmUserfunc::cmdClose_Click);
    connect(mnuExit, &QAction::triggered, this, &frmUserfunc::cmdClose_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frmUserfunc::cmdOpen_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmUserfunc::cmdSave_Click);
    connect(cmdAccept, &QPushButton::clicked, this, &frmUserfunc::cmdAccept_Click);
    connect(mnuApply, &QAction::triggered, this, &frmUserfunc::cmdAccept_Click);
    connect(cmdWriteTr, &QPushButton::clicked, this, &frmUserfunc::cmdWriteTr_Click);
    connect(mnuDownload, &QAction::triggered, this, &frmUserfunc::cmdWriteTr_Click);
    connect(cmdWriteRange, &QPushButton::clicked, this, &frmUserfunc::cmdWriteRange_Click);
    connect(cmdWOG, &QPushButton::clicked, this, &frmUserfunc::cmdWOG_Click);
    connect(cmdWriteRecipeName, &QPushButton::clicked, this, &frmUserfunc::cmdWriteRecipeName_Click);
    connect(cmdTest, &QPushButton::clicked, this, &frmUserfunc::cmdTest_Click);
    connect(mnuTest, &QAction::triggered, this, &frmUserfunc::cmdTest_Click);
    connect(mnuViewAndEditSamples, &QAction::triggered, this, &frmUserfunc::mnuViewAndEditSamples_Click);
    // The index is also the display mode number that mnuDisplayMode2List_Click() writes to the
    // transmitter, so the loop starts at 1 and not at 0.
    for (int i = 1; i <= 4; ++i)
        connect(mnuDisplayMode2List[std::size_t(i)], &QAction::triggered, this,
                [this, i] { mnuDisplayMode2List_Click(i); });
    // A user's pick runs the recipe choice; the window's own selections call it themselves.
    connect(cmbRecipeControl, &QComboBox::activated, this, [this] { cmbRecipeControl_Click(); });
}

void frmUserfunc::installInputFilters() {
    const ProgramState& state = ctx_.state();
    // The paste rule: a pasted number is taken in the locale's form, anything else stays as
    // pasted with the paste flag still set.
    const auto pasteRule = [this](QLineEdit* box) {
        // One rule for all the boxes handed to it: it acts while PasteFlag is 255 and leaves
        // ordinary typing alone.
        connect(box, &QLineEdit::textChanged, this, [this, box](const QString& text) {
            if (PasteFlag != 255) return;
            if (const std::optional<QString> number =
                    PastedNumberText(text, ctx_.locale().decimalSeparator)) {
                // The flag is cleared before setText() because that fires textChanged again; the
                // nested call then returns at its first line instead of converting the number once
                // more.
                PasteFlag = 0;
                box->setText(*number);
            }
        });
    };
    // These boxes share the key filter and the paste rule. The display values come separately
    // since their filter takes one more argument, and the lab values go without the paste rule.
    std::vector<QLineEdit*> boxes(txtCons.begin(), txtCons.end());
    for (QLineEdit* box : {txtLowerRange, txtUpperRange, txtRecipeLRV, txtRecipeURV, txtRecipeOffset,
                           txtRecipeGain, txtReference, txtMinusPro, txtPlusPro, txtMidDisplay})
        boxes.push_back(box);
    for (QLineEdit* box : boxes) {
        InstallKeyFilter(*box, KeyRule::CheckNumKeyClear, state, {}, &PasteFlag);
        pasteRule(box);
    }
    // The display values keep the paste flag on other keys.
    for (QLineEdit* box : txtOffset) {
        InstallKeyFilter(*box, KeyRule::CheckNumKeyClear, state, {}, &PasteFlag, true);
        pasteRule(box);
    }
    // The lab values take the key rule only: their change handler looks after the sample.
    for (QLineEdit* box : txtLabValue)
        InstallKeyFilter(*box, KeyRule::CheckNumKeyClear, state, {}, &PasteFlag);
}

// Chooses an entry and runs its handler once, as if the user had picked it. The handler is a
// member pointer, so one function serves the unit, curve, mode, recipe and point lists.
void frmUserfunc::selectInCode(QComboBox& list, int index, void (frmUserfunc::*handler)()) {
    // Nothing happens when the entry is already chosen, and the uploads rely on that: a mode
    // handler starts an upload, that upload selects the same mode again, and the chain ends here.
    if (list.currentIndex() == index) return;
    {
        // The blocker ends with this inner block, so the list's signals work again by the time the
        // handler runs.
        const QSignalBlocker quiet(list);
        list.setCurrentIndex(index);
    }
    (this->*handler)();
}

// Button and menu entry are switched together; code that sets just one of them does so where the
// button is hidden anyway.
void frmUserfunc::setApplyEnabled(bool enabled) {
    cmdAccept->setEnabled(enabled);
    mnuApply->setEnabled(enabled);
}

void frmUserfunc::setDownloadEnabled(bool enabled) {
    cmdWriteTr->setEnabled(enabled);
    mnuDownload->setEnabled(enabled);
}

void frmUserfunc::setTestEnabled(bool enabled) {
    cmdTest->setEnabled(enabled);
    mnuTest->setEnabled(enabled);
}

void frmUserfunc::setCaptionFor(int recipe) {
    // Loop and recipe number both go into the title, which tells recipes of the two loops apart.
    setWindowTitle(RecipeCaption(ctx_.state().SelectedLoop, RecipeWord, recipe));
}

void frmUserfunc::fillLists() {
    FillList(*cmbPoints, PointCountEntries());
    // The order of these entries must agree with the kCalMode constants, as the handlers compare
    // the list's index with them. The text with index 0 is not offered.
    FillList(*cmbCalMode, {CalModeText[3], CalModeText[1], CalModeText[2]});
    FillList(*cmbLinFunc, CurveTypeEntries());
    FillList(*cmbUnits, RecipeUnitEntries());
    FillList(*cmbUnits_Linear, RecipeUnitEntries());
    // Twelve names become entries, and the one with index 12 is written into the edit line as the
    // text shown before a choice. The chosen index goes to RowsToDelete(), so the order of the
    // entries matters.
    FillList(*cmbDeleteSample, QStringList(SampleNameText.begin(), SampleNameText.begin() + 12));
    cmbDeleteSample->setEditable(true);
    cmbDeleteSample->setEditText(SampleNameText[12]);
}

// The state before anything is read: no table, no sample view, no output bars, and Apply, Download
// and Test off. The upload opens up what fits the recipe it finds.
void frmUserfunc::showInitialView() {
    txtUserPoint->setEnabled(false);
    mnuViewAndEditSamples->setVisible(false);
    for (QFrame* bar : pctOutput) bar->hide();
    for (QWidget* frame : std::initializer_list<QWidget*>{fra2_16, fra1_Sample, freSampleView}) frame->hide();
    freLinearTFRecipeOffsetGain->setFlat(true);
    freLinearTFRecipeOffsetGain->hide();
    fraWithOutSample->show();
    cmbPoints->setEnabled(false);
    cmbLinFunc->setEnabled(false);
    setApplyEnabled(false);
    cmdWriteTr->hide();
    mnuDownload->setEnabled(false);
    setTestEnabled(false);
    // Close works in every state, also before any recipe could be read.
    cmdClose->setEnabled(true);
    txtPreUnit->setEnabled(false);
    txtmA->setEnabled(false);
    mnuDisplayMode2->menuAction()->setEnabled(false);
    cmdRead->show();
}

void frmUserfunc::Form_Load() {
    try {
        loadSequence();
    } catch (const RuntimeError& e) {
        // The window is shown even when loading broke off, because show() inside loadSequence()
        // may not have been reached.
        ShowRuntimeError(ctx_, e.number(), e.description());
        show();
    }
}

void frmUserfunc::loadSequence() {
    ProgramState& state = ctx_.state();
    DeviceMemoryValues& memory = ctx_.memoryValues();
    // Texts first, lists second: the lists are filled from the members DispLang() has just set.
    DispLang();
    fillLists();
    showInitialView();
    // Shows the calibration held in the configuration image. Offline this is the table's source,
    // since the recipe handler returns at once in that mode.
    if (state.OfflineMode == 1 || state.ConfigFromFile == 1) Userdisp();
    if (state.OfflineMode == 1) {
        cmbPoints->setEnabled(false);
        cmdRead->hide();
    }
    for (int r = 0; r < kRows; ++r) {
        SetBackColor(*txtCons[std::size_t(r)], Palette::Silver);
        SetBackColor(*txtOffset[std::size_t(r)], Palette::Silver);
        cmdMeasure[std::size_t(r)]->hide();
    }

    GetFirmwareDate(ctx_);
    const QString measType = ReadMeasType(ctx_);
    // An empty answer means the type could not be read; the value known so far is then kept rather
    // than turned into 0.
    if (!measType.isEmpty()) memory.MeasType = std::int16_t(measType.toInt());

    if (state.SelectedLoop == 1) {
        // The clamp makes the number fit the byte: -1 becomes 0 and 300 becomes 255. Both lie
        // outside 1 to 4, so no recipe is selected for them.
        ActiveRecipe = std::uint8_t(std::clamp(ReadActiveRecipe(ctx_, MemValueText), 0, 255));
        if (ActiveRecipe >= 1 && ActiveRecipe <= 4) {
            // Recipe 2 is entry 7 of the list. Selecting it runs the recipe handler, which uploads
            // the recipe and sets ShownRecipeTF; the check further down needs that value.
            selectInCode(*cmbRecipeControl, ActiveRecipe + kShowRecipeEntry,
                         &frmUserfunc::cmbRecipeControl_Click);
            setCaptionFor(ActiveRecipe);
        }
        if (ShownRecipeTF != 0 && memory.FirmwareDate > kLastDateWithoutConsistencyGates &&
            memory.MeasType == kConsistency) {
            mnuViewAndEditSamples->setVisible(true);
            ShowOutputBarsFrame();
            // WaitSeconds() is given no time of its own: the delay is put into the program state
            // before the call.
            state.DelaySecs = 1;
            WaitSeconds(ctx_);
            // The program may have begun to end during the wait; the rest of the loading is then
            // left out.
            if (ctx_.ending()) return;
            DrawOutputBars();
        }
    } else if (state.SelectedLoop == 2) {
        // The second loop has recipes 5 and 6 and a list of its own, in which they are entries 0
        // and 1. The list is refilled before the selection because DispLang() filled it for the
        // first loop.
        ActiveRecipe = std::uint8_t(ReadPv2ActiveRecipe(ctx_));
        if (ActiveRecipe == 5 || ActiveRecipe == 6) {
            FillList(*cmbRecipeControl, Pv2RecipeControlEntries());
            selectInCode(*cmbRecipeControl, ActiveRecipe - 5, &frmUserfunc::cmbRecipeControl_Click);
            setCaptionFor(ActiveRecipe);
        }
    }

    DisplayModeAllowed = 0;
    // The answer is kept in DisplayModeAllowed as -1 or 0, so that handlers which switch the menu
    // off for a while can restore it without asking the transmitter again.
    const bool displayMode = ReadDisplayModeGate(ctx_);
    mnuDisplayMode2->menuAction()->setEnabled(displayMode);
    if (displayMode) DisplayModeAllowed = -1;

    show();
    // The copy of the recipe in use is taken from the table's boxes, which have a meaning in table
    // mode alone.
    if (cmbCalMode->currentIndex() == kCalModeTable) CopyCurrentCalibParameters();
    // Userdisp() switched Apply on again through the point count handler, so the offline locks are
    // repeated at the end.
    if (state.OfflineMode == 1) {
        setApplyEnabled(false);
        setDownloadEnabled(false);
        cmbPoints->setEnabled(false);
        cmdRead->hide();
        mnuDisplayMode2->menuAction()->setEnabled(false);
    }
}

void frmUserfunc::Form_Unload(bool& cancel) {
    (void)cancel;
    // Clearing both flags is enough to end the loops: a step still waiting on its timer finds the
    // flag cleared and starts no further one. The cancel argument is left as it is, so the close
    // goes on.
    Measuring = 0;
    TestRunning = 0;
}

void frmUserfunc::cmdClose_Click() {
    Measuring = 0;
    TestRunning = 0;
    ctx_.windows().unload(objectName());
}

void frmUserfunc::ClearCalibTable() {
    for (int r = 0; r < kRows; ++r) {
        // Emptying a box also fires its handler, so a cleared table leaves Download switched off.
        for (QLineEdit* cell : {txtCons[std::size_t(r)], txtOffset[std::size_t(r)], txtOut[std::size_t(r)]}) {
            cell->clear();
            SetBackColor(*cell, Palette::Silver);
        }
    }
}

// Close and the point count list are not in this group; their state is looked after elsewhere.
// Download is, so unlocking offers it too until an edit or an Apply decides otherwise.
void frmUserfunc::setCalibControlsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             Option1[0], Option1[1], cmbLinFunc, cmdRead, cmdWOG, cmbRecipeControl, cmbCalMode,
             cmdWriteRecipeName, txtUserUnit, txtRecipeOffset, txtRecipeGain, txtOffsUnit[0], txtOffsUnit[1],
             txtRecipeLRV, txtRecipeURV})
        w->setEnabled(enabled);
    for (int r = 0; r < kRows; ++r)
        for (QWidget* w : std::initializer_list<QWidget*>{cmdMeasure[std::size_t(r)], cmdDel[std::size_t(r)],
                                                          txtCons[std::size_t(r)], txtOffset[std::size_t(r)]})
            w->setEnabled(enabled);
    setApplyEnabled(enabled);
    setDownloadEnabled(enabled);
    setTestEnabled(enabled);
}

void frmUserfunc::LockCalibControls() {
    setCalibControlsEnabled(false);
    mnuDisplayMode2->menuAction()->setEnabled(false);
    // With the flag cleared, a test pass that is still waiting on its timer does nothing.
    TestRunning = 0;
}

void frmUserfunc::UnlockCalibControls() {
    setCalibControlsEnabled(true);
    // The display mode menu comes back just for transmitters whose gate was open when the window
    // loaded.
    mnuDisplayMode2->menuAction()->setEnabled(DisplayModeAllowed == -1);
}

// ---- The configuration files: opening one into the file image, and saving the transmitter's
// configuration into one.
void frmUserfunc::cmdOpen_Click() {
    Measuring = 0;
    // The table is cleared only for a file that was read: a cancelled or failed open keeps the
    // user's edits, and the window goes on showing the transmitter.
    const ConfigOpenResult opened = OpenConfigFile(ctx_, "Open file: (*.cfg)");
    if (opened.outcome == ConfigOpenResult::Outcome::ReadFailed) {
        txtNote->setText(QString("Error while opening data file! Error number %1: %2")
                             .arg(opened.errorNumber)
                             .arg(opened.errorDescription));
        SetBackColor(*txtNote, FieldColour::ColorBusy);
    }
    // A cancelled open and a failed read both end here, before the table is touched.
    if (opened.outcome != ConfigOpenResult::Outcome::Read) return;
    ClearCalibTable();
    if (ctx_.state().OfflineMode == 1) lblCap[20]->hide();
    txtPreUnit->setText("-");
    DispReadFile();
    // The note is written after the values are shown, because filling the table runs the point
    // count handler, which clears the note.
    txtNote->setText("Values read from saved file:  ' " + ctx_.image().ConfigFileName + " ' .");
    SetBackColor(*txtNote, FieldColour::ColorBusy);
}

void frmUserfunc::cmdSave_Click() {
    ConfigSaveOptions options;
    options.folderErrorText = "Error while creating folder!";
    const ConfigSaveResult saved = SaveConfigFile(ctx_, options);
    // Success and a cancelled dialog need no box; the two failures differ in whether the disk or
    // the link to the transmitter let the save down.
    switch (saved.outcome) {
        case ConfigSaveResult::Outcome::WriteFailed:
            ctx_.dialogs().message({"Kalvento", "Error while saving to disk !"});
            break;
        case ConfigSaveResult::Outcome::ReadOutLostLink:
            ctx_.dialogs().message({"Kalvento", ConfigSaveFailureText(saved)});
            break;
        default:
            break;
    }
}

// ---- The point table: point count, calculation mode, curve kind and sort direction, Apply,
// measuring a point, deleting a row, and the shared user curve.
void frmUserfunc::connectPointTable() {
    // A user's pick runs the handler; the window's own selections call it themselves.
    connect(cmbPoints, &QComboBox::activated, this, [this] { cmbPoints_Click(); });
    connect(cmbCalMode, &QComboBox::activated, this, [this] { cmbCalMode_Click(); });
    connect(cmbLinFunc, &QComboBox::activated, this, [this] { cmbLinFunc_Click(); });
    connect(cmbUnits, &QComboBox::activated, this, [this] { cmbUnits_Click(); });
    // Radio buttons report a user's click through this signal; setChecked() does not raise it,
    // which is why selectSortOption() calls the handler itself.
    for (int i = 0; i < 2; ++i)
        connect(Option1[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    connect(cmdRead, &QPushButton::clicked, this, &frmUserfunc::cmdRead_Click);
    for (int r = 0; r < kRows; ++r) {
        const auto i = std::size_t(r);
        connect(cmdMeasure[i], &QPushButton::clicked, this, [this, r] { cmdMeasure_Click(r); });
        connect(cmdDel[i], &QPushButton::clicked, this, [this, r] { cmdDel_Click(r); });
        // An edit makes the download wait for the next Apply; emptying one value of a row
        // empties the other.
        connect(txtCons[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            setDownloadEnabled(false);
            // The two handlers of a row call each other once at most: clear() on a box that is
            // already empty changes nothing and raises no signal.
            if (text.isEmpty()) txtOffset[i]->clear();
        });
        connect(txtOffset[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            setDownloadEnabled(false);
            if (text.isEmpty()) txtCons[i]->clear();
        });
    }
    // These four values go into the download as well, so a change to one of them calls for a new
    // Apply just like a change to a point.
    for (QLineEdit* box : {txtRecipeOffset, txtRecipeGain, txtRecipeLRV, txtRecipeURV})
        connect(box, &QLineEdit::textChanged, this, [this] { setDownloadEnabled(false); });
}

void frmUserfunc::selectPointCount(int count) {
    {
        // Unlike selectInCode() this runs the handler even if the count stays the same, because
        // the callers want the rows emptied and recoloured for new values.
        const QSignalBlocker quiet(*cmbPoints);
        // The list begins with two points: count 2 is index 0, and count 16 is index 14.
        cmbPoints->setCurrentIndex(count - 2);
    }
    cmbPoints_Click();
}

// The point table with its instructions, Apply and Download.
void frmUserfunc::showPointTableView() {
    fraWithOutSample->hide();
    fra1_Sample->hide();
    fraTablecover->hide();
    fra2_16->show();
    cmbPoints->setEnabled(true);
    cmbLinFunc->setEnabled(true);
    cmdAccept->show();
    cmdWriteTr->show();
    setApplyEnabled(true);
    // Offered for the moment. showRecipeNotRead() takes it away again for a recipe read in part,
    // and an Apply sets it by the result of the curve.
    setDownloadEnabled(true);
}

// The linear range panel over the covered table.
void frmUserfunc::showLinearView() {
    fraTablecover->show();
    fraWithOutSample->show();
    fra1_Sample->hide();
    fra2_16->hide();
    txtUserPoint->clear();
    // The curve handler switches Apply on, so this selection has to come before the lines that
    // switch Apply and Download off.
    selectInCode(*cmbLinFunc, 0, &frmUserfunc::cmbLinFunc_Click);
    cmbLinFunc->setEnabled(false);
    cmdAccept->hide();
    cmdWriteTr->hide();
    mnuApply->setEnabled(false);
    mnuDownload->setEnabled(false);
}

void frmUserfunc::cmbPoints_Click() {
    // An index of 2 means four points. With nothing selected the index is -1, which gives 1, and
    // the handler leaves before touching the table.
    const int n = cmbPoints->currentIndex() + 2;
    if (n < 2) return;
    // The count goes into the live configuration straight away; cmbCalMode_Click() and the upload
    // by commands read it from there.
    ctx_.live().UserCalibration.CalibCurvePoints = std::int16_t(n);
    setDownloadEnabled(false);
    cmbLinFunc->setEnabled(true);
    clearPlot();
    txtNote->clear();
    SetBackColor(*txtNote, WindowBackground);
    // Rows within the count keep their values and turn white; rows beyond it are emptied and turn
    // grey. The outputs are emptied in both cases, as they belong to the former count.
    for (int r = 0; r < kRows; ++r) {
        const auto i = std::size_t(r);
        const bool used = r < n;
        cmdMeasure[i]->setVisible(used);
        if (used) {
            txtCons[i]->setEnabled(true);
            txtOffset[i]->setEnabled(true);
        } else {
            txtCons[i]->clear();
            txtOffset[i]->clear();
        }
        SetBackColor(*txtCons[i], used ? White : Grey);
        SetBackColor(*txtOffset[i], used ? White : Grey);
        txtOut[i]->clear();
        SetBackColor(*txtOut[i], Grey);
    }
    // The ends of the output scale are fixed, so they can be shown before any calculation. With
    // four points row 0 gets 4 and row 3 gets 20; the rows between wait for Apply.
    Show(*txtOut[0], {"4", LightGreen});
    Show(*txtOut[std::size_t(n - 1)], {"20", LightGreen});
    setApplyEnabled(true);
}

void frmUserfunc::cmbCalMode_Click() {
    // A true answer means that the action must not go on. The handlers which use the link or stop
    // a loop ask this first, before they change anything.
    if (AskStopRunningWindows(ctx_)) return;
    txtNote->clear();
    const DeviceMemoryValues& m = ctx_.memoryValues();
    int entry = cmbCalMode->currentIndex();
    // Consistency transmitters have no one-reference calibration. The list is put back to the
    // table entry and the handler goes on as if that had been chosen, so list and view agree.
    if (entry == kCalModeOneReference && ConsistencyGate(m)) {
        ctx_.dialogs().message({"Kalvento, Option not available",
                                "Option not available with consistency transmitters!",
                                platform::MsgButtons::Ok, platform::MsgIcon::Information});
        const QSignalBlocker quiet(*cmbCalMode);
        cmbCalMode->setCurrentIndex(kCalModeTable);
        entry = kCalModeTable;
    }
    // Clearing the flag ends a running test; the button is hidden because a test has no table to
    // work on in these modes.
    const auto testOff = [this] {
        TestRunning = 0;
        setTestEnabled(false);
        cmdTest->hide();
    };
    const auto tableOff = [this] {
        cmdAccept->hide();
        cmdWriteTr->hide();
        mnuApply->setEnabled(false);
        mnuDownload->setEnabled(false);
    };
    if (entry == kCalModeLinear) {
        // Linear mode is first written to the transmitter as transfer function code 0, and the
        // upload at the end of this branch then shows what the transmitter made of it.
        ChangeToLinearTF();
        fraTablecover->show();
        fraWithOutSample->show();
        fra1_Sample->hide();
        fra2_16->hide();
        txtUserPoint->clear();
        cmbPoints->setEnabled(false);
        cmbLinFunc->setEnabled(false);
        tableOff();
        lblCap[27]->hide();
        cmbUnits->hide();
        testOff();
        platform::KeepOnScreen(*this);  // the view's room, or its scroll bars
        // The upload ends in showLinearRecipe(), whose selection of the linear entry does nothing
        // as the list already stands there. That stops the recursion.
        cmdRead_Click();
    } else if (entry == kCalModeOneReference) {
        fraWithOutSample->hide();
        fra2_16->hide();
        fraTablecover->show();
        fra1_Sample->show();
        txtUserPoint->clear();
        // Entry 1 stands for three points: the reference and one point on each side of it, the
        // number cmdReady_Click() fills in.
        selectInCode(*cmbPoints, 1, &frmUserfunc::cmbPoints_Click);
        cmbPoints->setEnabled(false);
        cmbLinFunc->setEnabled(true);
        selectInCode(*cmbLinFunc, 0, &frmUserfunc::cmbLinFunc_Click);
        // Has to follow the two selections above, since both of their handlers switch Apply on.
        tableOff();
        lblCap[27]->show();
        cmbUnits->show();
        testOff();
        // No exchange follows to let the layout catch up: the panel takes its room at once, so
        // that nothing of it lies under the plot.
        if (isVisible()) platform::KeepOnScreen(*this);
    } else if (entry == kCalModeTable) {
        showPointTableView();
        cmdTest->show();
        setTestEnabled(true);
        lblCap[27]->show();
        cmbUnits->show();
        TestRunning = 0;
        // The count comes from the live configuration and not from the list, because
        // showLinearView() and the other modes have emptied this box.
        txtUserPoint->setText(QString::number(ctx_.live().UserCalibration.CalibCurvePoints));
        const BusyPointer hourglass;
        // Set while an upload selects this entry to show a recipe it has just read. Without it the
        // handler would write the transfer function and upload the same recipe again.
        if (SkipCalModeClick) {
            SkipCalModeClick = 0;
        } else {
            // A pick by the user changes the transmitter first and reads second, so the table
            // shows the record after the change.
            ActivateUSERTransferFunction();
            cmdRead_Click();
        }
    }
}

void frmUserfunc::cmbLinFunc_Click() {
    // Older firmware takes the second curve type in rising order alone: the first option is chosen
    // and the other locked. With the first curve type, or newer firmware, both are open again.
    if (ctx_.memoryValues().FirmwareDate < kSplineBothDirectionsFrom && cmbLinFunc->currentIndex() == 1) {
        selectSortOption(0);
        Option1[1]->setEnabled(false);
    } else {
        Option1[0]->setEnabled(true);
        Option1[1]->setEnabled(true);
    }
    setDownloadEnabled(false);
    setApplyEnabled(true);
}

void frmUserfunc::selectSortOption(int index) {
    // setChecked() alone would leave SortDirection unchanged, as it raises no clicked signal;
    // hence the direct call.
    Option1[std::size_t(index)]->setChecked(true);
    Option1_Click(index);
}

void frmUserfunc::Option1_Click(int index) {
    // The direction is kept as a sign, 1 for low to high and -1 for high to low, and is handed to
    // the table and curve calculations in that form.
    SortDirection = index == 1 ? -1.0f : 1.0f;
}

void frmUserfunc::cmdAccept_Click() {
    // Used on the normal way and after an error alike. Download is left out on purpose: after an
    // error it stays off, and otherwise the result decides.
    const auto enableAgain = [this] {
        setApplyEnabled(true);
        setTestEnabled(true);
        cmdClose->setEnabled(true);
    };
    try {
        TestRunning = 0;
        setDownloadEnabled(false);
        setApplyEnabled(false);
        setTestEnabled(false);
        cmdClose->setEnabled(false);
        lblCurrentRecipe->hide();
        mnuDisplayMode2->menuAction()->setEnabled(false);
        lblTrendWithoutOffsetAndGain->show();
        // Must be cleared before the table is applied: a value left from an earlier refusal would
        // make DrawSpline() return without drawing.
        CalcError = 0;
        const bool applied = ApplyCalibTable();
        enableAgain();
        // Download needs both a table that was accepted and a curve that was not found unusable.
        // It is set after enableAgain(), when the boxes have been rewritten and their handlers
        // have had their say.
        setDownloadEnabled(applied && !curveUnusable_);
        mnuDisplayMode2->menuAction()->setEnabled(DisplayModeAllowed == -1);
    } catch (const RuntimeError& e) {
        // The window stays usable after an error in the drawing.
        enableAgain();
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

bool frmUserfunc::ApplyCalibTable() {
    // Comes first because it trims and shortens the unit text that stands beside the values.
    ShowUserUnit();
    const DeviceMemoryValues& m = ctx_.memoryValues();
    // The calculation works on this snapshot and hands it back changed. The boxes are written once
    // at the end, also when the table is refused, so that marks on wrong cells show.
    PointTableView view = ViewOf(*this);
    const ApplyOutcome outcome = ApplyPointTable(
        view, *this, *this, {SortDirection, ConsistencyGate(m), ctx_.locale().decimalSeparator});
    ShowView(*this, view, outcome.labelsSet);
    // A refused table leaves the plot, the stored end values and the output bars untouched; Apply
    // stays on so the user can correct the row and try again.
    if (!outcome.completed) {
        setDownloadEnabled(false);
        setApplyEnabled(true);
        return false;
    }
    UserCalibration& cal = ctx_.live().UserCalibration;
    cal.CurveFirstDisplay = outcome.CurveFirstDisplay;
    cal.CurveLastDisplay = outcome.CurveLastDisplay;
    for (int r = 0; r < kRows; ++r) {
        txtCons[std::size_t(r)]->setEnabled(true);
        txtOffset[std::size_t(r)]->setEnabled(true);
    }
    // The first curve type is drawn in one call. The second draws its points and axes first and
    // the curve over them; if the first step refuses, CalcError keeps the second from drawing.
    if (cmbLinFunc->currentIndex() == 0) {
        DrawXYZ();
    } else {
        DrawXY();
        DrawSpline();
    }
    if (ShownRecipeTF != 0 && ConsistencyGate(m)) {
        // This function also runs on each pass of a test. The caption tells the two apart, so the
        // sample menu does not come back while a test is running.
        const QString idle = TestCaption[0].isEmpty() ? QString("Test...") : TestCaption[0];
        if (cmdTest->text() == idle && ctx_.state().SelectedLoop == 1)
            mnuViewAndEditSamples->setVisible(true);
        ShowOutputBarsFrame();
        DrawOutputBars();
    }
    return true;
}

void frmUserfunc::cmdDel_Click(int index) {
    // Emptying the first box already empties the second through its handler; the next line is then
    // without effect, but makes the row's deletion independent of the handlers.
    txtCons[std::size_t(index)]->clear();
    txtOffset[std::size_t(index)]->clear();
}

void frmUserfunc::cmdMeasure_Click(int index) {
    if (AskStopRunningWindows(ctx_)) return;
    TestRunning = 0;
    // Measuring is -1 while a loop runs and 0 otherwise. The same button starts and stops, and the
    // row of the button does not matter for stopping.
    if (Measuring == -1) {
        // Any measure button stops the running loop, which ends at its next step.
        Measuring = 0;
        txtNote->clear();
        SetBackColor(*txtNote, ButtonFace);
        return;
    }
    Measuring = -1;
    SetBackColor(*txtNote, LightCyan);
    // Each start gets a new number. If run 3 is stopped and run 4 started before the last step of
    // run 3 fires, that step carries a 3, sees that it is out of date and ends.
    measureStep(index, ++measureRun_);
}

// One read of the measuring loop. The loop runs from the event loop, a step at a time, so the
// user's clicks and Close act between reads.
void frmUserfunc::measureStep(int index, int run) {
    if (run != measureRun_) return;
    // The place where a stopped loop really ends. Apply comes back here, while Download stays off
    // since the cells have been overwritten.
    if (Measuring != -1) {
        setApplyEnabled(true);
        return;
    }
    setDownloadEnabled(false);
    setApplyEnabled(false);
    Show(*txtNote, {"Reading value...  ", LightCyan});
    // Draws the note at once: the read that follows keeps the event loop busy, and an ordinary
    // repaint would wait until after it.
    txtNote->repaint();
    RefusedStep step(ctx_);
    const std::optional<float> value = ReadLiveFuValue(ctx_);
    // When this returns true, the step has been handed over as a callback to be run again. The
    // pass must end without marking the cell or starting a timer, or two chains would run side by
    // side.
    if (step.retry(this, [this, index, run] { measureStep(index, run); })) return;
    QLineEdit& cell = *txtCons[std::size_t(index)];
    // A failed read shows "?" and the loop goes on, so one disturbed answer does not end the
    // measurement.
    if (!value) {
        cell.setText("?");
        txtNote->setText("Error on reading value... ");
    } else {
        cell.setText(MeasuredValueText(*value, ctx_.locale().decimalSeparator));
        SetBackColor(cell, Yellow);
        txtNote->setText("Reading value... ");
    }
    // A delay of 0 runs the next step from the event loop and not as a nested call, so the stack
    // does not grow however long the user measures.
    ctx_.clock().startTimer(0, this, [this, index, run] { measureStep(index, run); });
}

void frmUserfunc::Userdisp() {
    ClearCalibTable();
    setApplyEnabled(false);
    setDownloadEnabled(false);
    UserCalibration& cal = ctx_.live().UserCalibration;
    // A count outside the table's range is set to 2 in the image itself. Without this the index n
    // - 1 below could point outside the curve's values.
    if (cal.CalibCurvePoints < 2 || cal.CalibCurvePoints > kRows) cal.CalibCurvePoints = 2;
    const int n = cal.CalibCurvePoints;
    txtUserPoint->setText(QString::number(n));
    // Empties and recolours the rows, so it has to come before the loop that writes the values.
    selectPointCount(n);
    const QChar sep = ctx_.locale().decimalSeparator;
    const auto x = [&](int r) { return cal.CalibCurve[std::size_t(r)]; };
    // Both columns share one array: measured values from index 0, display values from index 17.
    // Row 3 is therefore CalibCurve[3] and CalibCurve[20].
    const auto y = [&](int r) { return cal.CalibCurve[std::size_t(r + 17)]; };
    for (int r = 0; r < kRows; ++r) {
        txtCons[std::size_t(r)]->setText(SingleText(x(r), sep));
        txtOffset[std::size_t(r)]->setText(SingleText(y(r), sep));
    }
    cal.CurveFirstDisplay = y(0);
    cal.CurveLastDisplay = y(n - 1);
    float span = cal.CurveLastDisplay - cal.CurveFirstDisplay;
    // A table whose first and last display values are equal would divide by zero below; with 1 as
    // the span such rows come out at 4.
    if (span == 0) span = 1;
    for (int r = 0; r < n; ++r) {
        const auto i = std::size_t(r);
        // Spreads the display values over 4 to 20. With end values 0 and 10, a display value of
        // 2.5 gives 4 + 2.5 * 16 / 10 = 8.
        txtOut[i]->setText(SingleText(4.0f + (y(r) - y(0)) * 16.0f / span, sep));
        SetBackColor(*txtCons[i], White);
        SetBackColor(*txtOffset[i], White);
    }
}

// ---- The one-reference calibration: the reference measured (or typed) in FU, and Ready, which
// builds a three-point recipe around it from the display value and the two deviations.
void frmUserfunc::cmdMeasReference_Click() {
    // One button starts and stops; the caption changes with the flag. The flag is shared with the
    // row measurement, so a loop running there is stopped by this button as well.
    if (Measuring == -1) {
        Measuring = 0;
        cmdMeasReference->setText("Start ");
        txtNote->clear();
    } else {
        Measuring = -1;
        cmdMeasReference->setText("Stop ");
    }
    if (ReadPrimaryOutput(ctx_)) {
        SetBackColor(*txtNote, Yellow);
        txtNote->setText("HART Ok...");
    } else {
        txtNote->setText("Error on reading URV/LRV:");
    }
    if (Measuring == -1) {
        // The run number works as in measureStep(): a pass left over from an earlier start finds a
        // different number and ends.
        const int run = ++referenceRun_;
        ctx_.clock().startTimer(0, this, [this, run] { referenceStep(run); });
    } else {
        txtNote->clear();
    }
}

// One pass of the measurement: a read of the live FU value, then the next pass from the event
// loop, until Measuring is cleared (by the button, by Close, or by another of the window's
// actions).
void frmUserfunc::referenceStep(int run) {
    if (run != referenceRun_) return;
    if (Measuring != -1) {
        txtNote->clear();
        return;
    }
    // Switched off on each pass, because other handlers of the window may have switched them on
    // between two reads.
    setApplyEnabled(false);
    setDownloadEnabled(false);
    RefusedStep step(ctx_);
    const std::optional<float> value = ReadLiveFuValue(ctx_);
    // As in measureStep(), a pass that will be repeated must not start its own timer too.
    if (step.retry(this, [this, run] { referenceStep(run); })) return;
    if (value) {
        txtReference->setText(MeasuredValueText(*value, ctx_.locale().decimalSeparator));
        SetBackColor(*txtReference, Yellow);
        txtNote->setText("Reading value... ");
    } else {
        txtReference->setText("?");
        txtNote->setText("Error reading value... ");
    }
    ctx_.clock().startTimer(0, this, [this, run] { referenceStep(run); });
}

void frmUserfunc::cmdReady_Click() {
    // The three points are built directly from the display value, so offset and gain are set to
    // values that change nothing: 0 is added and 1 multiplied.
    txtRecipeOffset->setText("0");
    txtRecipeGain->setText("1");
    txtNote->clear();
    for (QLineEdit* box : {txtReference, txtMinusPro, txtPlusPro}) SetBackColor(*box, WindowBackground);
    const QChar sep = ctx_.locale().decimalSeparator;
    // Reads one box; if it holds no number the box is marked with "?" in yellow and the caller
    // stops. The trimmed text is read, so blanks around a number do no harm.
    const auto number = [sep](QLineEdit* box) -> std::optional<float> {
        const std::optional<float> value = SingleOfBox(box->text().trimmed(), sep);
        if (!value) {
            box->setText("?");
            SetBackColor(*box, Yellow);
        }
        return value;
    };
    const std::optional<float> reference = number(txtReference);
    if (!reference) return;
    // The reference is tested before the other boxes are read: a value out of limits ends the
    // action with its own message, and the deviations are not marked.
    if (!ReferenceInLimits(*reference)) {
        ctx_.dialogs().message({QString(), "Reference FU-value out of limits (100 to 10000). "});
        return;
    }
    std::optional<float> minus, plus, display;
    // The tests stop at the first box without a number, so just that one is marked; the next shows
    // up on the next try.
    if (!(minus = number(txtMinusPro)) || !(plus = number(txtPlusPro)) || !(display = number(txtMidDisplay)))
        return;
    const ReferenceEnds ends = ReferenceEndsOf(*reference, *minus, *plus, *display);
    txtMinusAD->setText(SingleText(ends.minusFu, sep));
    txtPlusAD->setText(SingleText(ends.plusFu, sep));
    txtMinusDisplay->setText(SingleText(ends.minusDisplay, sep));
    txtPlusDisplay->setText(SingleText(ends.plusDisplay, sep));
    // The order gives the table's rows: minus end, reference, plus end in rows 0, 1 and 2. They
    // fit because this mode has chosen three points.
    const std::pair<QLineEdit*, QLineEdit*> rows[] = {
        {txtMinusAD, txtMinusDisplay}, {txtReference, txtMidDisplay}, {txtPlusAD, txtPlusDisplay}};
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        txtCons[r]->setText(rows[r].first->text());
        txtOffset[r]->setText(rows[r].second->text());
    }
    cmdAccept->show();
    cmdWriteTr->show();
    setApplyEnabled(true);
    setDownloadEnabled(true);
    fraTablecover->hide();
    // Apply comes last. It reads the rows just written, draws the curve and sets Download by the
    // result, which replaces the setting made a few lines above.
    cmdAccept_Click();
}

// ---- The plot: the views of the applied table and the output bars, drawn into the pictures'
// item lists and painted by the window.
void frmUserfunc::installPlotPainters() {
    // The drawing functions fill item lists measured in the picture's own units. The painter gets
    // that size too, so that it can scale the list to the widget.
    new TwipsPainter(*Picture1, plotPicture, QSizeF(kPlotPictureWidth, kPlotPictureHeight));
    for (std::size_t i = 0; i < pctOutput.size(); ++i)
        new TwipsPainter(*pctOutput[i], outputPictures[i], QSizeF(kOutputBarWidth, kPlotPictureHeight));
}

CurveInput frmUserfunc::curveInput() const {
    const QChar sep = ctx_.locale().decimalSeparator;
    // Offset and gain that cannot be read count as 0 and 1, so the curve can still be drawn, just
    // without a correction. The same input feeds all the curve functions, which keeps their scales
    // alike.
    return {*this,
            *this,
            SingleOfBox(txtRecipeOffset->text().trimmed(), sep).value_or(0.0f),
            SingleOfBox(txtRecipeGain->text().trimmed(), sep).value_or(1.0f),
            SortDirection,
            sep};
}

void frmUserfunc::repaintPlot() {
    // update() asks Qt for a repaint later and several requests melt into one, so the drawing
    // steps may each call this without cost.
    Picture1->update();
}

void frmUserfunc::clearPlot() {
    plotPicture.clear(kPlotPictureWidth, kPlotPictureHeight);
    repaintPlot();
}

void frmUserfunc::refuseCurve(recipeplot::PlotCheck check) {
    repaintPlot();
    // Two degrees of refusal: CalcError is set for each of them and stops the spline and the test,
    // while curveUnusable_ is set for one result and keeps Download off.
    curveUnusable_ = check == recipeplot::PlotCheck::Unusable;
    ctx_.dialogs().message({"Calculation error",
                            "Calculation not possible with these parameters, please check...",
                            platform::MsgButtons::Ok, platform::MsgIcon::Critical});
    CalcError = -1;
}

void frmUserfunc::DrawXYZ() {
    // The answer of the last drawing must not linger: cmdAccept_Click() and stopTest() read this
    // after each Apply.
    curveUnusable_ = false;
    const recipeplot::PlotCheck check = recipeplot::DrawXYZ(*this, curveInput());
    // On refusal the label of the current recipe stays hidden, as cmdAccept_Click() left it; it
    // appears again with a curve that was drawn.
    if (check != recipeplot::PlotCheck::Drawable) return refuseCurve(check);
    repaintPlot();
    lblCurrentRecipe->show();
}

void frmUserfunc::DrawXY() {
    curveUnusable_ = false;
    const recipeplot::PlotCheck check = recipeplot::DrawXY(*this, curveInput());
    if (check != recipeplot::PlotCheck::Drawable) return refuseCurve(check);
    repaintPlot();
}

void frmUserfunc::DrawSpline() {
    // DrawXY() runs just before and sets this when it refuses the points. Drawing the spline over
    // a refused plot is thus avoided without passing a result along.
    if (CalcError != 0) return;
    recipeplot::DrawSpline(*this, curveInput());
    repaintPlot();
    lblCurrentRecipe->show();
}

void frmUserfunc::CalcPlotScale() {
    recipeplot::CalcPlotScale(*this, curveInput());
}

void frmUserfunc::PXline() {
    recipeplot::PXline(plotPicture);
    repaintPlot();
}

void frmUserfunc::Spline(std::int16_t mode) {
    recipeplot::Spline(*this, curveInput(), mode);
}

void frmUserfunc::SpInt() {
    recipeplot::SpInt(*this, SortDirection);
}

void frmUserfunc::ShowOutputBarsFrame() {
    lblCap[22]->hide();
    txtmA->hide();
    // The bars take the place of the output column, so its boxes are hidden. They keep their
    // values and go on being filled by Apply.
    for (QLineEdit* out : txtOut) out->hide();
    // In linear mode the cover stays, because the table's range boxes under it are not in use
    // there.
    if (cmbCalMode->currentIndex() != kCalModeLinear) freRecipeRangeCover->hide();
    for (QFrame* bar : pctOutput) bar->show();
}

void frmUserfunc::DrawOutputBars() {
    show();
    const QChar sep = ctx_.locale().decimalSeparator;
    // Range values that cannot be read are passed on as missing, not as 0, which leaves it to the
    // drawing to tell a real zero from an empty box.
    recipeplot::DrawOutputBars(*this, SingleOfBox(txtRecipeLRV->text().trimmed(), sep),
                               SingleOfBox(txtRecipeURV->text().trimmed(), sep));
    for (QFrame* bar : pctOutput) bar->update();
}

// ---- The test: reads the transmitter's live values again and again, applies the table afresh
// and marks where the transmitter works on the curve. The loop runs a pass at a time from the
// event loop, so that the user's clicks and Close act between passes.
void frmUserfunc::cmdTest_Click() {
    // A refusal from an earlier Apply would otherwise end a newly started test on its first pass.
    CalcError = 0;
    // The caption decides: another action may have ended the loop and left it reading "running".
    if (cmdTest->text() != Caption(*this, 0))
        stopTest();
    else
        startTest();
}

void frmUserfunc::stopTest() {
    // The captions change first because ApplyCalibTable() below compares the button's text with
    // the idle caption before it shows the sample menu.
    cmdTest->setText(Caption(*this, 0));
    mnuTest->setText(Caption(*this, 0));
    TestRunning = 0;
    // Switched on in advance, and taken back below if the table is refused or its curve is
    // unusable.
    setDownloadEnabled(true);
    setApplyEnabled(true);
    cmdRead->setEnabled(true);
    cmdWOG->setEnabled(true);
    if (DisplayModeAllowed == -1) mnuDisplayMode2->menuAction()->setEnabled(true);
    const DeviceMemoryValues& m = ctx_.memoryValues();
    if (m.FirmwareDate > kLastDateWithoutConsistencyGates && m.MeasType == kConsistency &&
        ctx_.state().SelectedLoop == 1)
        mnuViewAndEditSamples->setVisible(true);
    cmbRecipeControl->setEnabled(true);
    for (int r = 0; r < kRows; ++r) {
        cmdMeasure[std::size_t(r)]->setEnabled(true);
        cmdDel[std::size_t(r)]->setEnabled(true);
    }
    txtNote->clear();
    SetBackColor(*txtNote, FieldColour::White);
    txtNote->repaint();
    try {
        // Redraws the curve without the live point.
        if (!ApplyCalibTable() || curveUnusable_) setDownloadEnabled(false);
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmUserfunc::startTest() {
    if (AskStopRunningWindows(ctx_)) return;
    // Ends a measurement that is still running, so that the two loops do not compete for the link
    // and for the table's cells.
    Measuring = 0;
    TestRunning = -1;
    cmdTest->setText(Caption(*this, 1));
    mnuTest->setText(Caption(*this, 1));
    setDownloadEnabled(false);
    setApplyEnabled(false);
    cmdRead->setEnabled(false);
    cmdWOG->setEnabled(false);
    mnuViewAndEditSamples->setVisible(false);
    mnuDisplayMode2->menuAction()->setEnabled(false);
    // Recipe choice, upload, measuring and row deletion would change the table under the running
    // test; they stay locked until stopTest().
    cmbRecipeControl->setEnabled(false);
    for (int r = 0; r < kRows; ++r) {
        cmdMeasure[std::size_t(r)]->setEnabled(false);
        cmdDel[std::size_t(r)]->setEnabled(false);
    }
    SetBackColor(*txtNote, FieldColour::ColorBusy);
    TestLoop();
}

void frmUserfunc::TestLoop() {
    // The new number makes a pass that still waits from an earlier test return at once, so a quick
    // stop and start leaves one chain running and not two.
    const int run = ++testRun_;
    ctx_.clock().startTimer(0, this, [this, run] { testPass(run); });
}

// One pass of the loop: the pending events have run before it, as the timer fires from the
// event loop.
void frmUserfunc::testPass(int run) {
    if (run != testRun_ || TestRunning != -1) return;
    SetBackColor(*txtNote, FieldColour::ColorBusy);
    txtNote->setText("Reading...");
    txtNote->repaint();
    // The window can be closed and deleted while the read is under way. The pointer then turns
    // null, and no member may be used before it has been checked.
    const QPointer<frmUserfunc> alive(this);
    RefusedStep step(ctx_);
    const std::optional<LiveCurvePoint> point = ReadLiveCurvePoint(ctx_);
    if (!alive) return;
    // Asked after the check above, since the callback and the timer's owner are this window.
    if (step.retry(this, [this, run] { testPass(run); })) return;
    if (!point) {
        txtNote->setText("?????");
        ctx_.linkState().WaitMsCount = kFailedReadPauseMs;
        // A pause after a failed read keeps the test from repeating requests without a break while
        // the transmitter does not answer.
        WaitMs(ctx_.clock(), kFailedReadPauseMs);
    } else {
        try {
            DrawTestPoint(point->pv, point->x);
        } catch (const RuntimeError& e) {
            // Ends the loop but leaves the running caption in place. The next click on Test
            // therefore goes to stopTest(), which unlocks the controls.
            TestRunning = 0;
            ShowRuntimeError(ctx_, e.number(), e.description());
        }
    }
    // Checked again because the drawing, a message box or a click during the pass may have ended
    // the test or started another.
    if (run == testRun_ && TestRunning == -1)
        ctx_.clock().startTimer(0, this, [this, run] { testPass(run); });
}

void frmUserfunc::DrawTestPoint(float PV, float X) {
    if (TestRunning == 0) return;
    // The curve is drawn afresh from the table, which also erases the last live point.
    ApplyCalibTable();
    // The table can become unusable during a test, since its boxes stay open for editing.
    if (CalcError != 0) {
        TestRunning = 0;
        // The caption still reads as running, so this call goes to stopTest() and not to a new
        // start.
        cmdTest_Click();
    }
    // After a refusal the plot holds no curve, so there is nothing to mark the live point on.
    if (TestRunning == 0) return;
    recipeplot::DrawTestPoint(*this, PV, X, ctx_.locale().decimalSeparator);
    repaintPlot();
}

// ---- The view of the lab samples a consistency transmitter keeps for each recipe:
// opening it, the upload of the ten samples of the shown recipe, lab-value editing, the
// download of the lab values, deleting samples, the ticked samples as points of the table, and
// leaving the view.

void frmUserfunc::connectSamples() {
    connect(cmdReadSampleHistoryFromTransmitter, &QPushButton::clicked, this,
            &frmUserfunc::cmdReadSampleHistoryFromTransmitter_Click);
    connect(cmdWriteSampleHistoryToTransmitter, &QPushButton::clicked, this,
            &frmUserfunc::cmdWriteSampleHistoryToTransmitter_Click);
    connect(cmdDeleteSample, &QPushButton::clicked, this, &frmUserfunc::cmdDeleteSample_Click);
    connect(cmdUseCheckedParameters, &QPushButton::clicked, this,
            &frmUserfunc::cmdUseCheckedParameters_Click);
    connect(cmdReturn, &QPushButton::clicked, this, &frmUserfunc::cmdReturn_Click);
    connect(cmdCalibrateRecipeWithSamples, &QPushButton::clicked, this,
            &frmUserfunc::cmdCalibrateRecipeWithSamples_Click);
    connect(cmdMeasReference, &QPushButton::clicked, this, &frmUserfunc::cmdMeasReference_Click);
    connect(cmdReady, &QPushButton::clicked, this, &frmUserfunc::cmdReady_Click);
    // The tick boxes act on every change of their state, the window's own included.
    for (QCheckBox* box : chkRecipeCalSample)
        connect(box, &QCheckBox::toggled, this, [this] { chkRecipeCalSample_Click(); });
    for (int row = 0; row < kSamples; ++row) {
        QLineEdit* lab = txtLabValue[std::size_t(row)];
        QCheckBox* tick = TickOf(*this, row);
        // The colour follows the state in one place, whether the user ticked the box or the code
        // cleared it.
        connect(tick, &QCheckBox::toggled, this,
                [tick](bool ticked) { SetBackColor(*tick, ticked ? Yellow : White); });
        // A sample without a readable lab value cannot become a point of the table, so its tick
        // box is locked while the text is no number. uploadSampleRow() tests the FU value in
        // addition.
        connect(lab, &QLineEdit::textChanged, this, [this, tick](const QString& text) {
            tick->setEnabled(SingleOfBox(text, ctx_.locale().decimalSeparator).has_value());
        });
        lab->installEventFilter(
            new EventHook(lab, QEvent::MouseButtonPress, [this, row](QObject*) { labValueClicked(row); }));
    }
    // A typed reference or deviation must pass Ready again before Apply or Download.
    for (QLineEdit* box : {txtReference, txtMinusPro, txtPlusPro})
        box->installEventFilter(new EventHook(box, QEvent::KeyPress, [this](QObject*) {
            setApplyEnabled(false);
            setDownloadEnabled(false);
        }));
    // Nothing is known of the stored samples before the first upload.
    cmdWriteSampleHistoryToTransmitter->setEnabled(false);
}

// Hides the split between the water sample and the numbered ones: row 0 has its own member, and
// row 4 is SampleTaken[3]. It returns a reference, so it serves for reading and for setting.
SampleFlag& frmUserfunc::takenFlag(int row) {
    return row == 0 ? SampleH2OTaken : SampleTaken[std::size_t(row - 1)];
}

std::optional<int> frmUserfunc::sampleRecipe() {
    // Firmware without samples for each recipe has a single set, which is addressed as recipe 1
    // whatever recipe is shown.
    if (!HasPerRecipeSamples(ctx_.memoryValues().FirmwareDate)) return 1;
    if (ShownRecipe >= 1 && ShownRecipe <= 4) return int(ShownRecipe);
    txtNote->setText(QString("No sample history to work on: no recipe of the first loop is chosen."));
    SetBackColor(*txtNote, Yellow);
    return std::nullopt;
}

void frmUserfunc::showSampleViewCaption() {
    freSampleView->setTitle(ctx_.text(kSampleHistoryText) + " " + SampleViewRecipeWord + " " +
                            QString::number(ShownRecipe) + ".");
}

// With withCalibrate false the calibrate button keeps its state. The calibration itself calls it
// that way, so its button is not switched by its own steps.
void frmUserfunc::setSampleButtonsEnabled(bool enabled, bool withCalibrate) {
    for (QPushButton* b :
         {cmdDeleteSample, cmdUseCheckedParameters, cmdReturn, cmdReadSampleHistoryFromTransmitter})
        b->setEnabled(enabled);
    // Writing the samples back needs the state of every row from one complete upload.
    bool known = SampleH2OTaken != SampleFlag::Unknown;
    // One unknown row is enough to keep the write locked, because its flag and lab value would not
    // reflect the transmitter.
    for (SampleFlag flag : SampleTaken) known = known && flag != SampleFlag::Unknown;
    cmdWriteSampleHistoryToTransmitter->setEnabled(enabled && known);
    if (withCalibrate) cmdCalibrateRecipeWithSamples->setEnabled(enabled);
}

void frmUserfunc::ClearSampleTable() {
    for (int row = 0; row < kSamples; ++row) {
        const auto i = std::size_t(row);
        for (QLabel* label : {lblDisplayValue[i], lblRunTimeValue[i], lblFUValue[i]}) label->setText("---");
        txtLabValue[i]->setText("---");
        txtLabValue[i]->setEnabled(true);
        QCheckBox* tick = TickOf(*this, row);
        tick->setChecked(false);
        // Has to follow the text: writing "---" into the lab box locks the tick box through the
        // textChanged handler.
        tick->setEnabled(true);
    }
}

void frmUserfunc::ResetLabValueColors() {
    for (QLineEdit* box : txtLabValue) SetBackColor(*box, White);
}

void frmUserfunc::labValueClicked(int row) {
    // One box at a time is yellow, the one being edited, so the others are whitened first.
    ResetLabValueColors();
    QLineEdit& box = *txtLabValue[std::size_t(row)];
    SetBackColor(box, Yellow);
    // The placeholder goes on the first click so that typing starts in an empty box; a real value
    // stays for correction.
    if (box.text() == "---") box.clear();
}

void frmUserfunc::mnuViewAndEditSamples_Click() {
    TestRunning = 0;
    // The table and its buttons are locked while the samples are shown. cmdReturn_Click() and
    // cmdUseCheckedParameters_Click() are the ways out and unlock them again.
    LockCalibControls();
    fraWithOutSample->show();
    freSampleView->show();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdRead, cmdAccept, cmdWriteTr, cmbRecipeControl,
                                                      cmbCalMode, cmbUnits, cmdTest})
        w->setEnabled(false);
    for (QAction* a : {mnuApply, mnuDownload, mnuTest, mnuDisplayMode2->menuAction()}) a->setEnabled(false);
    freRecipeCalWithSamples->show();
    // The view makes the window taller than most screens: it scrolls, and shows the view.
    platform::KeepOnScreen(*this);
    platform::BringIntoSight(*freSampleView);
    const BusyPointer hourglass;
    ReadFirmwareDate();
    const std::int32_t date = ctx_.memoryValues().FirmwareDate;
    // Calibration with samples needs firmware from 20151007 on. Older transmitters show a note
    // with their own date in place of the frame.
    if (date < kCalibrationWithSamplesFrom) {
        lblSampleCalibNoteHeader->setText(ctx_.text(kFirmwareNoteHeader));
        lblFirmwareNotification[0]->setText(ctx_.text(kFirmwareNoteFirst));
        lblFirmwareNotification[1]->setText(ctx_.text(kFirmwareNoteDate) + QString::number(date));
        // Must happen before the upload: uploadSampleRow() looks at whether this frame is hidden
        // to decide if it fills the two sample lists.
        freRecipeCalWithSamples->hide();
    }
    cmdReadSampleHistoryFromTransmitter_Click();
}

void frmUserfunc::cmdReadSampleHistoryFromTransmitter_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    uploadSamples();
}

bool frmUserfunc::uploadSamples() {
    // Watches the link from here on, so that the note at the end can tell a lost link from rows
    // that were refused.
    const LinkSequence sequence(ctx_);
    txtNote->setText(ctx_.text(kUploadingText));
    setSampleButtonsEnabled(false);
    for (std::size_t k = 0; k < 2; ++k) {
        cmbRecipeCalSample[k]->clear();
        SetBackColor(*cmbRecipeCalSample[k], White);
        cmbRecipeCalSample[k]->setEnabled(false);
        chkRecipeCalSample[k]->setChecked(false);
    }
    ResetLabValueColors();
    ClearSampleTable();
    // Set for the caption and the calibration request, which use ShownRecipe directly and not the
    // number from sampleRecipe().
    if (!HasPerRecipeSamples(ctx_.memoryValues().FirmwareDate)) ShownRecipe = 1;
    const std::optional<int> recipe = sampleRecipe();
    if (!recipe) {
        setSampleButtonsEnabled(true);
        return false;
    }
    showSampleViewCaption();
    // Units beside the sample values follow the unit of the table. The label with index 3 is also
    // what the calibration question prints behind a lab value.
    txtOffsUnit[2]->setText(txtOffsUnit[1]->text());
    txtOffsUnit[3]->setText(txtOffsUnit[1]->text());
    // Failures are collected and the loop goes on, so one unreadable row does not hide the others;
    // the note lists them at the end.
    SampleRowFailures unread;
    for (int row = 0; row < kSamples; ++row) {
        if (row > 0) SetBackColor(*lblSampHeader[std::size_t(row - 1)], White);
        txtNote->setText(RowNote(row));
        if (row == 0) SetBackColor(*txtNote, Yellow);
        SetBackColor(*lblSampHeader[std::size_t(row)], Yellow);
        unread.note(row, uploadSampleRow(row, *recipe));
    }
    SetBackColor(*lblSampHeader[kSamples - 1], White);
    // Comes after the rows, since the write button depends on the flags they have just set.
    setSampleButtonsEnabled(true);
    // The "---" of a row not read is no empty sample: the note names those rows.
    if (unread.any())
        Show(*txtNote, LostLinkPrefix(sequence) + unread.text("The sample history could not be read"),
             Yellow);
    else
        Show(*txtNote, "Ok...", White);
    // A calibration with two samples needs two different ones. With one entry or none, the second
    // tick box is taken away.
    if (cmbRecipeCalSample[0]->count() <= 1) {
        chkRecipeCalSample[1]->setChecked(false);
        chkRecipeCalSample[1]->setEnabled(false);
    }
    return !unread.any();
}

HartResult frmUserfunc::uploadSampleRow(int row, int recipe) {
    const auto i = std::size_t(row);
    const SampleRowRead read = ReadSampleRow(ctx_, recipe, row, MarkBoxes(*this, row));
    // A row read only in part is not written back: its lab box may lack the transmitter's value.
    takenFlag(row) = read.result == hart::SUCCESS ? read.flag : SampleFlag::Unknown;
    QCheckBox* tick = TickOf(*this, row);
    QLineEdit& lab = *txtLabValue[i];
    // An empty sample has neither a value to edit nor a point to offer, so its boxes are locked.
    if (read.flag == SampleFlag::Empty) {
        tick->setEnabled(false);
        lab.setEnabled(false);
    }
    // What follows holds for a stored sample. Empty and unknown rows return here with the read's
    // result, which the caller notes.
    if (read.flag != SampleFlag::Taken) return read.result;
    lab.setEnabled(true);
    const QChar sep = ctx_.locale().decimalSeparator;
    // Using a sample as a table point copies both its FU value and its lab value, so both must be
    // numbers.
    tick->setEnabled(read.labTaken && SingleOfBox(lab.text(), sep) &&
                     SingleOfBox(lblFUValue[i]->text(), sep));
    // The lists hold samples with a lab value, as the transmitter needs one for the calculation,
    // and are filled when the calibration frame is shown.
    if (read.labTaken && !freRecipeCalWithSamples->isHidden()) {
        // The row is carried in the entry's text because positions do not match rows: if rows 0, 3
        // and 5 qualify, they are entries 0, 1 and 2. SampleIndexOfEntry() gets the row back from
        // the text.
        const QString entry = row == 0 ? QString("SampleH2O") : QString("Sample %1").arg(row);
        for (std::size_t k = 0; k < 2; ++k) {
            QComboBox& list = *cmbRecipeCalSample[k];
            const QSignalBlocker quiet(list);
            list.addItem(entry);
            // Qt selects the first item added to an empty list by itself. Resetting the index
            // keeps a sample from counting as chosen before the user has picked one.
            list.setCurrentIndex(-1);
            list.setEditText(ctx_.text(kCalListText));
            SetBackColor(list, Yellow);
            chkRecipeCalSample[k]->setEnabled(true);
        }
        if (row > 0) chkRecipeCalSample_Click();
    }
    return read.result;
}

void frmUserfunc::chkRecipeCalSample_Click() {
    // A list can be used while its tick box is set, and both are refreshed together since the call
    // does not say which box changed.
    for (std::size_t k = 0; k < 2; ++k) cmbRecipeCalSample[k]->setEnabled(chkRecipeCalSample[k]->isChecked());
}

void frmUserfunc::cmdWriteSampleHistoryToTransmitter_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    txtNote->setText(ctx_.text(kDownloadingText));
    setSampleButtonsEnabled(false);
    ResetLabValueColors();
    if (HasPerRecipeSamples(ctx_.memoryValues().FirmwareDate)) showSampleViewCaption();
    const std::optional<int> recipe = sampleRecipe();
    if (!recipe) {
        setSampleButtonsEnabled(true);
        return;
    }
    // A close meanwhile waits for the writes' end.
    WriteSequence writes(ctx_, *this, "the sample history download");
    const LinkSequence sequence(ctx_);
    bool written = false;
    SampleRowFailures failed;
    for (int row = 0; row < kSamples; ++row) {
        if (row > 0) SetBackColor(*lblSampHeader[std::size_t(row - 1)], White);
        txtNote->setText(RowNote(row));
        if (row == 0) SetBackColor(*txtNote, Yellow);
        SetBackColor(*lblSampHeader[std::size_t(row)], Yellow);
        // A row whose state is not known is left alone: it is neither written nor counted as
        // failed.
        if (takenFlag(row) == SampleFlag::Unknown) continue;
        QLineEdit& lab = *txtLabValue[std::size_t(row)];
        // The flag read by the upload goes along with the text, so the row function can tell a
        // stored sample from an empty one.
        const HartResult r =
            WriteSampleRow(ctx_, *recipe, row, takenFlag(row), lab.text(), MarkBoxes(*this, row));
        SetBackColor(lab, r == hart::SUCCESS ? White : Yellow);
        // Remembers whether at least one row went in; one success is enough to make the change
        // mark necessary.
        written = written || r == hart::SUCCESS;
        failed.note(row, r);
    }
    SetBackColor(*lblSampHeader[kSamples - 1], White);
    Show(*txtNote, "-", White);
    // The mark says that samples changed, so it is left out if no row was written. SUCCESS then
    // stands in, and the rows' own failures decide the outcome.
    const HartResult mark = written ? MarkSamplesChanged(ctx_) : hart::SUCCESS;
    setSampleButtonsEnabled(true);
    // After a failure an upload would put the transmitter's values over the typed ones: they stay
    // for another try.
    if (!SampleWritesDone(ctx_, *txtNote, sequence, failed, mark, "Not written")) {
        writes.notWritten(txtNote->text());
        return;
    }
    // The upload shows what the transmitter holds now; when it fails, its note stays.
    if (AskStopRunningWindows(ctx_) || uploadSamples()) Show(*txtNote, "Ok...", White);
}

void frmUserfunc::cmdDeleteSample_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    setSampleButtonsEnabled(false);
    if (HasPerRecipeSamples(ctx_.memoryValues().FirmwareDate)) showSampleViewCaption();
    const std::optional<int> recipe = sampleRecipe();
    // One choice can stand for several rows, so the delete works on a list. An empty list means
    // that no valid choice was made, and the action ends without a question.
    const std::vector<int> rows = RowsToDelete(cmbDeleteSample->currentIndex());
    if (!recipe || rows.empty()) {
        setSampleButtonsEnabled(true);
        return;
    }
    Show(*txtNote, "?", Yellow);
    const platform::MsgResult answer = ctx_.dialogs().message(
        {DeleteSampleTitle, DeleteSampleQuestion, platform::MsgButtons::YesNo, platform::MsgIcon::Question});
    if (answer == platform::MsgResult::Yes) {
        // A close meanwhile waits for the deletes' end.
        WriteSequence writes(ctx_, *this, "the sample delete");
        const LinkSequence sequence(ctx_);
        Show(*txtNote, "-", Yellow);
        const BusyPointer hourglass;
        SampleRowFailures failed;
        for (int row : rows) {
            const auto i = std::size_t(row);
            txtNote->setText(RowNote(row));
            SetBackColor(*lblSampHeader[i], Yellow);
            // Goes on after a failure, like the upload: the other rows are still deleted and the
            // note names those that were not.
            failed.note(row, DeleteSampleRow(ctx_, *recipe, row, MarkBoxes(*this, row)));
            SetBackColor(*lblSampHeader[i], White);
            txtNote->setText("-");
        }
        // Written even if some deletes failed, as others may have gone through.
        const HartResult mark = MarkSamplesChanged(ctx_);
        // The upload shows what the transmitter holds, a sample it kept too; a failure, of the
        // deletes or of the upload, stays on the note.
        const bool shown = uploadSamples();
        // The write result is tested first because it puts its own text over the note the upload
        // left. If the deletes went in and the upload failed, the upload's note stays.
        if (!SampleWritesDone(ctx_, *txtNote, sequence, failed, mark, "Not deleted") || !shown) {
            if (failed.any() || mark != hart::SUCCESS) writes.notWritten(txtNote->text());
            setSampleButtonsEnabled(true);
            return;
        }
        Show(*txtNote, "Ok...", White);
    }
    Show(*txtNote, "-", White);
    setSampleButtonsEnabled(true);
}

void frmUserfunc::cmdUseCheckedParameters_Click() {
    setSampleButtonsEnabled(false);
    // Unlocking before the table is filled matters: selecting a point count and applying work on
    // controls the sample view had locked.
    UnlockCalibControls();
    ResetLabValueColors();
    std::vector<int> rows;
    for (int row = 0; row < kSamples; ++row)
        if (TickOf(*this, row)->isChecked()) rows.push_back(row);
    if (rows.empty()) {
        Show(*txtNote, "No samples selected!", White);
    } else {
        fraTablecover->hide();
        freRecipeRangeCover->hide();
        ClearCalibTable();
        // The table has at least two rows, so a single ticked sample gives a table of two whose
        // second row is empty.
        const int count = std::max(int(rows.size()), 2);
        txtUserPoint->setText(QString::number(count));
        // Clears the rows for the new count, so it comes before the values are filled in.
        selectPointCount(count);
        const QChar sep = ctx_.locale().decimalSeparator;
        // Numbers are brought into the table's format; a text that is no number is handed on
        // unchanged, and Apply deals with it.
        const auto formatted = [sep](const QString& text) {
            const std::optional<float> value = SingleOfBox(text, sep);
            return value ? MeasuredValueText(*value, sep) : text;
        };
        // Ticked samples are packed together from the top: ticks on samples 0, 4 and 7 fill table
        // rows 0, 1 and 2.
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const auto row = std::size_t(rows[k]);
            txtCons[k]->setText(formatted(lblFUValue[row]->text()));
            txtOffset[k]->setText(formatted(txtLabValue[row]->text()));
        }
        // The view is left before Apply, so the curve is drawn with the table visible, and Apply
        // has the last word on the Download this switches on.
        leaveSampleView();
        fra2_16->show();
        cmdAccept_Click();
        SetBackColor(*txtNote, White);
        for (int row = 0; row < kSamples; ++row) {
            // The ticks are used up. They stay locked until the next upload or a new lab value
            // makes a row usable again.
            TickOf(*this, row)->setChecked(false);
            TickOf(*this, row)->setEnabled(false);
        }
    }
    setSampleButtonsEnabled(true);
    cmbLinFunc->setEnabled(true);
}

void frmUserfunc::leaveSampleView() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{fraTablecover, freRecipeRangeCover, fraWithOutSample, freSampleView})
        w->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdRead, cmdAccept, cmdWriteTr, cmbRecipeControl,
                                                      cmbCalMode, cmbUnits, cmdTest, cmdClose})
        w->setEnabled(true);
    for (QAction* a : {mnuApply, mnuDownload, mnuTest}) a->setEnabled(true);
}

void frmUserfunc::cmdReturn_Click() {
    leaveSampleView();
    ResetLabValueColors();
    UnlockCalibControls();
    const BusyPointer hourglass;
    // Reads the recipe afresh, which replaces table contents that may have been changed before the
    // samples were opened and sets the controls for the recipe's type.
    cmdRead_Click();
}

// ---- The calibration with samples: the transmitter works out a recipe's offset and
// gain from one or two of its stored lab samples (command 207: start, then fetch the result).
// The wait between start and fetch runs on the clock's timers, so the window stays live.

void frmUserfunc::cmdCalibrateRecipeWithSamples_Click() {
    // A click while the transmitter calculates is ignored.
    if (sampleCal_.waiting) return;
    const auto message = [this](int text, int title, MsgIcon icon = MsgIcon::Exclamation) {
        ctx_.dialogs().message({ctx_.text(title), ctx_.text(text), MsgButtons::Ok, icon});
    };
    const int choice0 = cmbRecipeCalSample[0]->currentIndex(),
              choice1 = cmbRecipeCalSample[1]->currentIndex();
    const bool ticked0 = chkRecipeCalSample[0]->isChecked(), ticked1 = chkRecipeCalSample[1]->isChecked();
    // At least one tick and one selected entry are needed. Whether tick and entry belong together
    // is settled below, list by list.
    if ((!ticked0 && !ticked1) || (choice0 < 0 && choice1 < 0)) {
        message(kNoChoiceText, kNoChoiceTitle);
        setSampleButtonsEnabled(true, false);
        return;
    }
    // Comparing positions is enough, because both lists are filled with the same entries in the
    // same order.
    if (choice0 == choice1) {
        message(kSameSampleText, kSameSampleTitle);
        chkRecipeCalSample[1]->setChecked(false);
        setSampleButtonsEnabled(true, false);
        return;
    }
    setSampleButtonsEnabled(false, false);
    // A list counts when it is ticked and has an entry chosen; otherwise the sample is missing,
    // whatever text stands in its edit line.
    const auto sampleOf = [this](std::size_t k, bool ticked, int choice) -> std::optional<int> {
        if (!ticked || choice < 0) return std::nullopt;
        return SampleIndexOfEntry(cmbRecipeCalSample[k]->itemText(choice));
    };
    const std::optional<int> first = sampleOf(0, ticked0, choice0), second = sampleOf(1, ticked1, choice1);
    txtNote->clear();
    // A single sample has to be named in the first list, so a choice in the second alone is turned
    // down with a message.
    if (second && !first) {
        txtNote->setText("!!");
        message(kSecondOnly, kTitle);
        setSampleButtonsEnabled(true, false);
        return;
    }
    if (!first) {
        setSampleButtonsEnabled(true, false);
        return;
    }
    // Stored before the question because the start request and the later fetches send the same two
    // samples. A missing second sample goes as kOneSample, and the fetch count starts at 0.
    sampleCal_ = {false, *first, second.value_or(kOneSample), 0};
    if (!ConfirmSampleCalibration(sampleCal_.first, sampleCal_.second)) {
        txtNote->setText("Function aborted!");
        setSampleButtonsEnabled(true, false);
        return;
    }
    {
        const BusyPointer hourglass;
        txtNote->setText("Calculating...");
        // sendRecipeCal() has already shown the reason and unlocked the buttons when it returns
        // nothing.
        if (!sendRecipeCal(kRecipeCalStart)) return;
    }
    // Set after the start was accepted; from here a second click is ignored and the timer's fetch
    // is let through.
    sampleCal_.waiting = true;
    ctx_.clock().startTimer(kFetchDelayMs, this, [this] { fetchRecipeCal(); });
}

bool frmUserfunc::ConfirmSampleCalibration(int first, int second) {
    // Reads the lab value from the transmitter and not from the box, so the question shows the
    // value the calculation will use, even if another was typed and not yet written.
    const auto labValue = [this](int sample) {
        const BusyPointer hourglass;
        const std::optional<int> recipe = sampleRecipe();
        return recipe ? ReadSampleLabValue(ctx_, *recipe, sample) : QString();
    };
    const QString unit = txtOffsUnit[3]->text();
    QString question = ctx_.text(kConfirmFirst) + labValue(first) + unit + " ";
    if (second == kOneSample)
        question += ctx_.text(kConfirmOne);
    else
        question += ctx_.text(kConfirmSecond) + labValue(second) + unit + " " + ctx_.text(kConfirmTwo);
    return ctx_.dialogs().message({ctx_.text(kConfirmTitle), question, MsgButtons::YesNo,
                                   MsgIcon::Question}) == platform::MsgResult::Yes;
}

// One exchange of the calculation; none, with the box saying why, when it failed or the
// transmitter refused the request.
std::optional<RecipeCalAnswer> frmUserfunc::sendRecipeCal(int action) {
    const RecipeCalAnswer answer =
        RequestRecipeCal(ctx_, action, ShownRecipe, sampleCal_.first, sampleCal_.second);
    const std::optional<QString> why = answer.refusal();
    if (!why) return answer;
    // Cleared on failure, so that the calibrate button works again and a fetch still waiting on
    // its timer returns at once.
    sampleCal_.waiting = false;
    txtNote->setText("!!");
    ctx_.dialogs().message(
        {ctx_.text(kTitle), ctx_.text(kFailed) + *why, MsgButtons::Ok, MsgIcon::Exclamation});
    setSampleButtonsEnabled(true, false);
    return std::nullopt;
}

void frmUserfunc::fetchRecipeCal() {
    // A timer cannot be relied on to fit the current state: if the calculation was given up in the
    // meantime there is nothing to fetch.
    if (!sampleCal_.waiting) return;
    ++sampleCal_.fetches;
    std::optional<RecipeCalAnswer> answer;
    {
        const BusyPointer hourglass;
        answer = sendRecipeCal(kRecipeCalFetch);
        if (!answer) return;
    }
    // Until the calculation is finished the window asks again.
    if (!answer->finished()) {
        // The count was raised before the request, so fetches 1 to 5 start another wait and the
        // sixth gives up. With 2000 ms before each, that is about 12 seconds plus the exchanges.
        if (sampleCal_.fetches <= kMoreFetches) {
            ctx_.clock().startTimer(kFetchDelayMs, this, [this] { fetchRecipeCal(); });
            return;
        }
        sampleCal_.waiting = false;
        txtNote->setText("Calculation not finished");
        SetBackColor(*txtNote, Yellow);
        setSampleButtonsEnabled(true, false);
        return;
    }
    sampleCal_.waiting = false;
    txtNote->clear();
    const QChar sep = ctx_.locale().decimalSeparator;
    const QString offset = SingleText(answer->offset, sep), gain = SingleText(answer->gain, sep);
    ctx_.dialogs().message({ctx_.text(kTitle),
                            ctx_.text(kResultFirst) + QString::number(ShownRecipe) + ctx_.text(kOffsetWord) +
                                offset + ctx_.text(kGainWord) + gain,
                            MsgButtons::Ok, MsgIcon::Information});
    const platform::MsgResult use = ctx_.dialogs().message(
        {ctx_.text(kTitle), ctx_.text(kUseResult), MsgButtons::OkCancel, MsgIcon::Information});
    if (use == platform::MsgResult::Ok) {
        // The button was locked for the calculation. It is unlocked before its handler is called,
        // which leaves the sample view and uploads the recipe.
        cmdReturn->setEnabled(true);
        cmdReturn_Click();
        // Written after the return because the upload it runs fills these two boxes with the
        // values stored in the recipe.
        txtRecipeOffset->setText(offset);
        txtRecipeGain->setText(gain);
        cmdAccept_Click();
        // Yellow marks the two values as new: this code has put them into the boxes and not sent
        // them as a recipe write.
        SetBackColor(*txtRecipeOffset, Yellow);
        SetBackColor(*txtRecipeGain, Yellow);
        txtNote->setText(ctx_.text(kNotWritten));
    }
    setSampleButtonsEnabled(true, false);
}

// ---- The upload: the recipe the recipe choice names read from the transmitter's
// memory (or, on firmware before 20100112, through the user-curve commands), shown, kept as the
// recipe in use and applied.

void frmUserfunc::cmbUnits_Click() {
    ShowUnitText(*this, cmbUnits->currentText());
}

void frmUserfunc::ShowUserUnit() {
    // Blanks are cut, then at most eight characters are kept and made upper case: " mg/l " becomes
    // "MG/L". customUnitText() shapes the text for the transmitter in the same way.
    txtUserUnit->setText(ListText(*cmbUnits).trimmed().left(8).toUpper());
    txtOffsUnit[0]->setText(txtUserUnit->text());
    txtOffsUnit[1]->setText(txtUserUnit->text());
}

void frmUserfunc::ReadFirmwareDate() {
    GetFirmwareDate(ctx_);
}

void frmUserfunc::ShowRecipeUnits() {
    // The linear view has a unit list of its own, filled from the table's list so that equal
    // positions mean equal units in both.
    QStringList entries;
    for (int i = 0; i < cmbUnits->count(); ++i) entries << cmbUnits->itemText(i);
    FillUnitList(*cmbUnits_Linear, entries);
}

void frmUserfunc::cmdRead_Click() {
    try {
        if (AskStopRunningWindows(ctx_)) return;
        TestRunning = 0;
        ShowBusyWindow(ctx_.windows());
        txtNote->setText("-");
        SetBackColor(*txtNote, Yellow);
        ClearCalibTable();
        setApplyEnabled(true);
        setDownloadEnabled(false);
        ReadFirmwareDate();
        bool shown = true;
        // Firmware from this date on keeps recipes as records in memory; older firmware is asked
        // through commands. Both roads report whether a recipe could be shown.
        if (ctx_.memoryValues().FirmwareDate >= kRecipeRecordsFrom) {
            const BusyPointer hourglass;
            shown = ReadUserPValues();
        } else {
            shown = uploadByHart();
        }
        HideBusyWindow(ctx_.windows());
        // The note is cleared after success alone; otherwise it holds the reason, written further
        // down the road.
        if (shown) {
            txtNote->clear();
            SetBackColor(*txtNote, White);
        }
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmUserfunc::showActiveRecipe(std::optional<int> active) {
    // A recipe number that could not be read leaves the number and the window title as they were.
    if (!active) return;
    ActiveRecipe = std::uint8_t(*active);
    // Recipes 1 to 4 belong to the first loop, 5 and 6 to the second. A number of the other loop
    // is stored but not put into the title.
    const bool ofTheLoop = ctx_.state().SelectedLoop == 1 ? ActiveRecipe >= 1 && ActiveRecipe <= 4
                                                          : ActiveRecipe == 5 || ActiveRecipe == 6;
    if (ofTheLoop) setCaptionFor(ActiveRecipe);
}

bool frmUserfunc::ReadUserPValues() {
    const BusyPointer hourglass;
    const LinkSequence sequence(ctx_);
    ProgramState& state = ctx_.state();
    SetBackColor(*cmbUnits, White);
    ShowBusyWindow(ctx_.windows());
    ClearCalibTable();
    setApplyEnabled(true);
    setDownloadEnabled(false);
    mnuDisplayMode2->menuAction()->setEnabled(false);
    UiRecipeExchange view(ctx_.windows(), *txtNote);
    RecipeReadStep(view, 1);

    showActiveRecipe(ReadActiveRecipeOfLoop(ctx_, state.SelectedLoop, MemValueText));
    ReadUnitsMask(ctx_);
    // The mask must have been read just before: it says which units the transmitter offers, and
    // the list is built from it.
    const OfferedUnits units = UnitsOfMask(ctx_.memoryValues().NkUnitsMask);
    FillUnitList(*cmbUnits, units.texts);
    ShowRecipeUnits();

    const std::optional<int> recipe =
        ShownRecipeFor(state.SelectedLoop, cmbRecipeControl->currentIndex(), ActiveRecipe);
    if (!recipe) {
        // Reading some record would show it as another recipe, and Download would write it
        // there: nothing is read.
        txtNote->setText("No recipe to show: " + NoRecipeReason(state.SelectedLoop, ActiveRecipe) + ".");
        SetBackColor(*txtNote, Yellow);
        setDownloadEnabled(false);
        HideBusyWindow(ctx_.windows());
        return false;
    }
    // From here on this number is what the sample view and the calibration work on; the write
    // functions set it again from the list.
    ShownRecipe = std::uint8_t(*recipe);
    lblCurrentRecipe->setText(ctx_.text(kCurrentRecipeWord) + QString::number(ShownRecipe));

    // The transfer function known so far is passed in, and the one from the answer replaces it
    // below.
    const RecipeRecordRead read =
        ReadRecipeRecord(ctx_, RecordBase(ShownRecipe), state.SelectedLoop, ShownRecipeTF, view);
    if (read.unit) {
        const int position = units.positionOf(std::int16_t(*read.unit));
        // The unit arrives as a code and is turned into its position in the offered list. The
        // linear list takes the same position, as its entries are copies.
        selectInCode(*cmbUnits, position, &frmUserfunc::cmbUnits_Click);
        SelectEntry(*cmbUnits_Linear, position);
        // This unit has no fixed name, so the name from the record is written over the selected
        // entry in both lists.
        if (*read.unit == kCustomUnit) {
            SetListText(*cmbUnits, read.customUnit);
            SetListText(*cmbUnits_Linear, read.customUnit);
        }
    }
    txtRecipeName->setMaxLength(int(kRecipeNameSize));
    txtRecipeName->setText(TransmitterText(read.name));
    // Follows the unit selection and the custom name, so that the labels take the final text.
    ShowUnitText(*this, ListText(*cmbUnits));

    ShownRecipeTF = read.transferFunction;
    bool shown = true;
    // Code 0 is the linear function; the others are curves with a point table. The two views
    // exclude each other.
    if (ShownRecipeTF != 0)
        shown = showCurveRecipe(read);
    else
        showLinearRecipe(read);
    HideBusyWindow(ctx_.windows());
    // Checked after the values are shown: with a lost link the parts on screen may not belong
    // together, so Download is taken away whatever the views have set.
    if (sequence.stopped()) {
        txtNote->setText(LostLinkText() + " The recipe was not read completely.");
        SetBackColor(*txtNote, Yellow);
        setDownloadEnabled(false);
        return false;
    }
    return shown;
}

bool frmUserfunc::showCurveRecipe(const RecipeRecordRead& read) {
    const DeviceMemoryValues& m = ctx_.memoryValues();
    const QChar sep = ctx_.locale().decimalSeparator;
    // Codes 4 and 5 are entries 0 and 1 of the curve list, the reverse of the "index + 4" in
    // ActivateUSERTransferFunction(). Other codes leave the list alone.
    if (ShownRecipeTF == 4) selectInCode(*cmbLinFunc, 0, &frmUserfunc::cmbLinFunc_Click);
    if (ShownRecipeTF == 5) selectInCode(*cmbLinFunc, 1, &frmUserfunc::cmbLinFunc_Click);
    // The rows are filled only for a count the transmitter gave.
    int count = 0;
    if (read.pointCount) {
        count = ShownPointCount(*read.pointCount);
        txtUserPoint->setText(QString::number(count));
        selectPointCount(count);
    }
    showPointTableView();
    if (DisplayModeAllowed) mnuDisplayMode2->menuAction()->setEnabled(true);
    // Tells the mode handler that the recipe is already at hand. It is reset right after the call
    // because selectInCode() does not run the handler if the entry was chosen before.
    SkipCalModeClick = -1;
    selectInCode(*cmbCalMode, kCalModeTable, &frmUserfunc::cmbCalMode_Click);
    SkipCalModeClick = 0;

    if (const std::optional<std::vector<float>>& range = read.range) {
        // The four values come as upper range, lower range, offset and gain. The range goes into
        // the linear view's boxes as well as the table's.
        txtUpperRange->setText(SingleText((*range)[0], sep));
        txtRecipeURV->setText(SingleText((*range)[0], sep));
        txtLowerRange->setText(SingleText((*range)[1], sep));
        txtRecipeLRV->setText(SingleText((*range)[1], sep));
        txtRecipeOffset->setText(SingleText((*range)[2], sep));
        txtRecipeGain->setText(SingleText((*range)[3], sep));
    }
    if (count == 0) {
        showRecipeNotRead("The point count of the recipe could not be read: no points are shown.");
        return false;
    }
    // A recipe counts as read when both its values and its points are there. showRecipeNotRead()
    // clears what has been filled in up to here.
    if (!read.range || !read.pointsRead) {
        showRecipeNotRead("The recipe could not be read from the transmitter: nothing of it is shown.");
        return false;
    }
    const auto& x = read.x;
    const auto& y = read.y;
    for (int i = 0; i < count; ++i) {
        const auto r = std::size_t(i);
        txtCons[r]->setText(SingleText(x[r], sep));
        txtOffset[r]->setText(SingleText(y[r], sep));
        txtCons[r]->setEnabled(true);
        txtOffset[r]->setEnabled(true);
    }
    // The direction is worked out from the first and last measured values, along with firmware and
    // curve type, so that Apply sorts the rows the way the transmitter holds them.
    const SortChoice sort = UploadSortChoice(m.FirmwareDate, ShownRecipeTF, x[0], x[std::size_t(count - 1)]);
    selectSortOption(sort.lowToHigh ? 0 : 1);
    if (!sort.highToLowAllowed) Option1[1]->setEnabled(false);
    // Just the rows in use are handed on; the arrays hold more, and the last value must be that of
    // the last point.
    showUploadedCurve(std::span(y).first(std::size_t(count)));
    cmdAccept_Click();
    return true;
}

void frmUserfunc::showUploadedCurve(std::span<const float> y) {
    UserCalibration& cal = ctx_.live().UserCalibration;
    // The values must not be empty, as first and last are taken without a test. Both callers
    // return before this when there are no points.
    cal.CurveFirstDisplay = y.front();
    cal.CurveLastDisplay = y.back();
    cmdRead->setEnabled(true);
    const QChar sep = ctx_.locale().decimalSeparator;
    const std::vector<float> outputs = UploadedOutputs(y);
    for (std::size_t r = 0; r < outputs.size(); ++r) {
        txtOut[r]->setText(SingleText(outputs[r], sep));
        SetBackColor(*txtCons[r], White);
        SetBackColor(*txtOffset[r], White);
    }
    // At this moment the boxes hold what the transmitter holds, which makes it the right time for
    // the copy of the recipe in use.
    CopyCurrentCalibParameters();
}

void frmUserfunc::showRecipeNotRead(const QString& note) {
    // Nothing of a recipe read in part is offered: neither its values nor the curve shown before.
    ClearCalibTable();
    for (QLineEdit* box :
         {txtUpperRange, txtRecipeURV, txtLowerRange, txtRecipeLRV, txtRecipeOffset, txtRecipeGain})
        box->clear();
    // The cast picks out the base part with the copied recipe and sets that alone back to its
    // defaults; the rest of the window is untouched.
    static_cast<CurrentCalibCopy&>(*this) = CurrentCalibCopy{};
    clearPlot();
    setApplyEnabled(false);
    setDownloadEnabled(false);
    setTestEnabled(false);
    txtNote->setText(note);
    SetBackColor(*txtNote, Yellow);
}

void frmUserfunc::showLinearRecipe(const RecipeRecordRead& read) {
    const QChar sep = ctx_.locale().decimalSeparator;
    // A range that could not be read is shown as empty boxes, not as zeros.
    const auto text = [&](std::size_t i) {
        // The positions are those of showCurveRecipe(): 0 upper range, 1 lower range, 2 offset, 3
        // gain.
        return read.range ? SingleText((*read.range)[i], sep) : QString();
    };
    txtUpperRange->setText(text(0));
    txtLowerRange->setText(text(1));
    txtRecipeOffset->setText(text(2));
    txtRecipeGain->setText(text(3));
    freLinearTFRecipeOffsetGain->show();
    txtRecipeOffset_Linear->setText(text(2));
    txtRecipeGain_Linear->setText(text(3));

    const std::int16_t measType = ctx_.memoryValues().MeasType;
    // This measuring type has FU as its unit, so the list is set to it and locked. If the
    // transmitter did not offer FU, the text is shown as a placeholder. The lock also keeps the
    // range write from sending a unit.
    if (measType == kMeasTypeFu) {
        const int fu = cmbUnits_Linear->findText("FU");
        SelectEntry(*cmbUnits_Linear, fu);
        if (fu < 0) SetListText(*cmbUnits_Linear, "FU");
        cmbUnits_Linear->setEnabled(false);
    } else if (measType == kConsistency) {
        cmbUnits_Linear->setEnabled(true);
    }
    if (read.pointCount) {
        const int count = ShownPointCount(*read.pointCount);
        txtUserPoint->setText(QString::number(count));
        selectPointCount(count);
    }
    // Its handler writes the linear transfer function and uploads once more; that upload finds
    // the linear entry already chosen and goes no deeper.
    selectInCode(*cmbCalMode, kCalModeLinear, &frmUserfunc::cmbCalMode_Click);

    // Comes after the selection, because the upload that may run inside it rearranges the view;
    // this puts the linear panel in its final state.
    showLinearView();
    freRecipeRangeCover->show();
    cmdClose->setEnabled(true);
    cmbPoints->setEnabled(false);
    for (QLineEdit* box : {txtUpperRange, txtLowerRange, txtRecipeOffset_Linear, txtRecipeGain_Linear})
        SetBackColor(*box, White);
}

bool frmUserfunc::uploadByHart() {
    const LinkSequence sequence(ctx_);
    // The read itself reports nothing; the sequence opened before it tells afterwards whether the
    // link held.
    readRecipeByHart();
    if (!sequence.stopped()) return true;
    txtNote->setText(LostLinkText() + " The recipe was not read completely.");
    SetBackColor(*txtNote, Yellow);
    setDownloadEnabled(false);
    return false;
}

void frmUserfunc::readRecipeByHart() {
    UserCalibration& cal = ctx_.live().UserCalibration;
    const QChar sep = ctx_.locale().decimalSeparator;
    ShowBusyWindow(ctx_.windows());
    const CommandUploadHead head = ReadRecipeHeadByCommands(ctx_, MemValueText);
    ActiveRecipe = std::uint8_t(head.activeRecipe);
    const OfferedUnits units = UnitsOfMask(ctx_.memoryValues().NkUnitsMask, kHartRoadUnitBits);
    FillUnitList(*cmbUnits, units.texts);
    // Unit and range come from one answer, so without it both stay as they were.
    if (head.rangeRead) {
        const PrimaryOutputInfo& out = ctx_.live().PrimaryOutputInfo;
        selectInCode(*cmbUnits, units.positionOf(out.RangeUnitsCode), &frmUserfunc::cmbUnits_Click);
        txtUpperRange->setText(SingleText(out.UpperRangeValue, sep));
        txtLowerRange->setText(SingleText(out.LowerRangeValue, sep));
    }
    ShowUnitText(*this, ListText(*cmbUnits));

    if (head.linear) {
        // If the list stood elsewhere, the handler writes the linear function and uploads again;
        // that inner upload finds the entry chosen and goes straight on to the view.
        selectInCode(*cmbCalMode, kCalModeLinear, &frmUserfunc::cmbCalMode_Click);
        showLinearView();
        return;
    }
    if (head.countRead) {
        txtUserPoint->setText(QString::number(cal.CalibCurvePoints));
        selectPointCount(cal.CalibCurvePoints);
    }
    showPointTableView();
    // No skip flag here: on a change of mode the handler activates the curve and uploads once
    // more. In that inner upload the entry already stands, so the nesting ends at one level.
    selectInCode(*cmbCalMode, kCalModeTable, &frmUserfunc::cmbCalMode_Click);

    const CommandUploadName named = ReadRecipeNameByCommands(ctx_, ActiveRecipe);
    // The name carries the recipe number here, longer than a name the user types.
    txtRecipeName->setMaxLength(32767);
    txtRecipeName->setText(TransmitterText(named.name) + " No.:" + QString::number(ActiveRecipe));
    if (named.controlEntry) {
        // The selection is for display. The flag makes the recipe handler return at once, which
        // would otherwise choose the recipe again and start another upload.
        SkipRecipeControlClick = -1;
        selectInCode(*cmbRecipeControl, *named.controlEntry, &frmUserfunc::cmbRecipeControl_Click);
        SkipRecipeControlClick = 0;
    }

    // The count comes from the transmitter, and a wrong one must not lead past the table's rows.
    const int points = std::clamp<int>(cal.CalibCurvePoints, 0, kRows);
    UiRecipeExchange view(ctx_.windows(), *txtNote);
    const auto shown = [&](int row, bool read) {
        const auto r = std::size_t(row);
        // A point that failed is shown empty and not with the old value from the array, so that no
        // mixed curve looks complete.
        if (!read) {
            txtCons[r]->clear();
            txtOffset[r]->clear();
            return;
        }
        txtCons[r]->setText(SingleText(cal.CalibCurve[r], sep));
        txtOffset[r]->setText(SingleText(cal.CalibCurve[r + 17], sep));
        txtCons[r]->setEnabled(true);
        txtOffset[r]->setEnabled(true);
    };
    // The cancel request is read and cleared in one step, so a request ends this upload and not
    // the next one too.
    ReadPointsByCommands(ctx_, points, view, shown, [this] { return std::exchange(UploadCancel, 0) != 0; });
    // A curve cut short by a lost link is not taken up as the one in use.
    if (points == 0 || ctx_.lostLink().actionLostIt()) return;
    // Display values begin at index 17 of the shared array; five points are entries 17 to 21.
    showUploadedCurve(std::span(cal.CalibCurve).subspan(17, std::size_t(points)));
}

void frmUserfunc::CopyCurrentCalibParameters() {
    // Neutral values are set first. If a box cannot be read further down, whatever was not reached
    // keeps them: zeros for the points, offset 0, gain 1 and one point.
    for (int i = 0; i < kRows; ++i) CurrentCalibX[std::size_t(i)] = CurrentCalibY[std::size_t(i)] = 0;
    CurrentCalibOffset = 0;
    CurrentCalibGain = 1;
    CurrentCalibPoints = 1;
    const QString sep(ctx_.locale().decimalSeparator);
    try {
        CurrentCalibOffset = ParseSingle(txtRecipeOffset->text().trimmed(), sep);
        CurrentCalibGain = ParseSingle(txtRecipeGain->text().trimmed(), sep);
        // Read as a general number and then rounded, so a count written with a fraction does not
        // stop the copy.
        const auto points = RoundToInteger<std::int16_t>(ParseNumber(txtUserPoint->text().trimmed(), sep));
        // The table has sixteen rows: a larger count is refused before any row is read.
        if (points > kRows) throw RuntimeError(RuntimeError::SubscriptOutOfRange);
        CurrentCalibPoints = points;
        for (int i = 0; i < points; ++i) {
            const auto r = std::size_t(i);
            CurrentCalibX[r] = ParseSingle(txtCons[r]->text().trimmed(), sep);
            CurrentCalibY[r] = ParseSingle(txtOffset[r]->text().trimmed(), sep);
        }
    } catch (const RuntimeError& e) {
        ctx_.dialogs().message({"Kalvento, Error in function CopyCurrentCalibParameters!",
                                "Kalvento, Error while reading calibration parameters! Error number: " +
                                    QString::number(e.number()) + ", " + e.description() + ".",
                                platform::MsgButtons::Ok, platform::MsgIcon::Critical});
    }
}

// ---- The download: the recipe of the point table (or the linear view) written into
// its record in the transmitter's memory, the unit check, the unit write, the transfer-function
// writes of the calculation-mode list, and the recipe choice.

void frmUserfunc::CheckUnitsMask(std::int16_t useLinearList) {
    // When the mask had to be repaired, the positions in the old list no longer match it. Both
    // lists are refilled and set to the first unit, and the user is told.
    if (RepairUnitsMask(ctx_)) {
        FillList(*cmbUnits, {"FTU", "NTU", "FNU", "mg/l", "g/dm3", "%", "ppm", "%Cs"});
        cmbUnits->setPlaceholderText(QString());
        SelectEntry(*cmbUnits, 0);
        SetBackColor(*cmbUnits, ColorBusy);
        ctx_.dialogs().message({"Unit selection NA!",
                                "Unknown unit selection (NkUnitsMask), unit swithed to default unit (FTU).",
                                platform::MsgButtons::Ok, platform::MsgIcon::Critical});
        ShowRecipeUnits();
        // The copy is the list the linear view writes from: it takes the default unit the box
        // names too, or the range write would find no unit selected and write none.
        SelectEntry(*cmbUnits_Linear, 0);
    }
    const QComboBox& list = useLinearList == -1 ? *cmbUnits_Linear : *cmbUnits;
    // The list's position is translated through the mask, so it must have been filled from the
    // same mask. Without a code for it, the unit held in the live configuration stays.
    if (const std::optional<int> code = MaskUnitCode(ctx_.memoryValues().NkUnitsMask, list.currentIndex()))
        ctx_.live().PrimaryOutputInfo.RangeUnitsCode = std::int16_t(*code);
}

void frmUserfunc::refuseUnit() {
    txtNote->setText("NA!");
    SetBackColor(*txtNote, ColorError);
    ctx_.dialogs().message(
        {"Unit NA!",
         "Unit not available / unknown with the current unit selection! Please select another one.",
         platform::MsgButtons::Ok, platform::MsgIcon::Critical});
    SetBackColor(*cmbUnits, ColorError);
}

// The argument -1 picks the linear view's list, any other value the table's, as in
// CheckUnitsMask().
QString frmUserfunc::customUnitText(std::int16_t useLinearList) const {
    const QComboBox& list = useLinearList == -1 ? *cmbUnits_Linear : *cmbUnits;
    return ListText(list).trimmed().left(8).toUpper();
}

void frmUserfunc::showUnitWrite(const RecipeUnitWrite& unit) {
    // The unit labels follow after the custom text went in, so they match what the transmitter was
    // given.
    if (unit.customWritten) ShowUserUnit();
    if (unit.result == hart::IN_WRITE_PROTECT_MODE) HideBusyWindow(ctx_.windows());
}

RecipeUnitWrite frmUserfunc::WriteRecipeUnit(std::int16_t unitCode, std::int32_t recordBase,
                                             std::int16_t useLinearList) {
    // -1 means that no unit code could be found. The user is told and an empty result returned,
    // and nothing is sent.
    if (unitCode == -1) {
        refuseUnit();
        return {};
    }
    const RecipeUnitWrite written = WriteRecipeUnitCode(
        ctx_, recordBase, unitCode, customUnitText(useLinearList), ctx_.state().SelectedLoop);
    showUnitWrite(written);
    return written;
}

std::optional<std::int32_t> frmUserfunc::writtenRecord() {
    const std::optional<int> recipe =
        ShownRecipeFor(ctx_.state().SelectedLoop, cmbRecipeControl->currentIndex(), ActiveRecipe);
    if (!recipe) {
        txtNote->setText("Nothing written: no recipe is chosen (" +
                         NoRecipeReason(ctx_.state().SelectedLoop, ActiveRecipe) + ").");
        SetBackColor(*txtNote, ColorBusy);
        return std::nullopt;
    }
    // Choosing the record also makes its recipe the shown one, so that what is written, the sample
    // view and the next calibration speak of the same recipe.
    ShownRecipe = std::uint8_t(*recipe);
    return RecordBase(ShownRecipe);
}

// Collects the boxes into plain values in one go, so the download works on a fixed set. NumberOf()
// gives no reason for a bad box, hence the checks the callers make on the important ones first.
RecipeDownloadValues frmUserfunc::downloadValues() const {
    RecipeDownloadValues v;
    v.table = cmbCalMode->currentIndex() != kCalModeLinear;
    v.name = txtRecipeName->text();
    v.offset = NumberOf(*txtRecipeOffset);
    v.gain = NumberOf(*txtRecipeGain);
    v.upperRange = NumberOf(*txtRecipeURV);
    v.lowerRange = NumberOf(*txtRecipeLRV);
    v.curvePosition = cmbLinFunc->currentIndex();
    // The boxes are read as decimal numbers; rounding makes sure that 3 is not cut to 2 by a small
    // error in its representation.
    v.pointCount = std::lround(NumberOf(*txtUserPoint));
    for (std::size_t i = 0; i < std::size_t(kRows); ++i) {
        v.x[i] = NumberOf(*txtCons[i]);
        v.y[i] = NumberOf(*txtOffset[i]);
    }
    v.customUnitText = customUnitText(0);
    v.loop = ctx_.state().SelectedLoop;
    return v;
}

// The answer has three meanings: empty for success, "NA!" for a refusal with its note already
// shown and nothing written, and any other text for a failure on the way. cmdWriteTr_Click()
// depends on these.
QString frmUserfunc::WriteUserPValues(QString* unwritten) {
    SetBackColor(*cmbUnits, White);
    ShowBusyWindow(ctx_.windows());
    const std::optional<std::int32_t> record = writtenRecord();
    if (!record) {
        HideBusyWindow(ctx_.windows());
        return "NA!";
    }
    const bool table = cmbCalMode->currentIndex() != kCalModeLinear;
    // The values and the unit are checked before anything is written: a box that holds no
    // number, or a recipe without a unit code, is refused.
    if (table) {
        std::vector<QLineEdit*> boxes{txtRecipeOffset};
        // The range boxes are checked when this transmitter's download writes them; otherwise an
        // empty range is no reason to refuse.
        if (DownloadWritesRange(ctx_.memoryValues())) boxes.insert(boxes.end(), {txtRecipeURV, txtRecipeLRV});
        if (!AllNumbers(boxes)) {
            HideBusyWindow(ctx_.windows());
            txtNote->setText("Nothing written: a value box holds no number.");
            SetBackColor(*txtNote, ColorBusy);
            return "NA!";
        }
        CheckUnitsMask(0);
        // CheckUnitsMask() has just put the chosen unit's code here. The refusal comes before the
        // first write, so the record is not left half changed.
        if (ctx_.live().PrimaryOutputInfo.RangeUnitsCode == -1) {
            HideBusyWindow(ctx_.windows());
            refuseUnit();
            return "NA!";
        }
    }
    UiRecipeExchange view(ctx_.windows(), *txtNote, [this](RecipeValue value) {
        SetBackColor(value == RecipeValue::Offset ? *txtRecipeOffset : *txtRecipeGain,
                     TableColour::WindowBackground);
    });
    const RecipeDownloadResult result = DownloadRecipeToRecord(ctx_, *record, downloadValues(), view);
    showUnitWrite(result.unit);
    HideBusyWindow(ctx_.windows());
    // The caller may pass null if it does not want the list of values that were not written.
    if (unwritten) *unwritten = result.unwritten;
    return result.failure;
}

QString frmUserfunc::downloadByHart(QString* unwritten) {
    const bool table = cmbCalMode->currentIndex() != kCalModeLinear;
    // Command 44 takes the unit by its text; a unit without a code is refused before anything
    // is sent.
    const std::int16_t unit = table ? HartRoadUnitCode(ListText(*cmbUnits).trimmed()) : std::int16_t(240);
    if (unit == -1) {
        refuseUnit();
        return "NA!";
    }
    ShowBusyWindow(ctx_.windows());
    UiRecipeExchange view(ctx_.windows(), *txtNote,
                          [this](RecipeValue) { SetBackColor(*cmbUnits, ColorWritten); });
    // Values go out through commands in place of a record address, but with the same set of values
    // and the same kind of result as the memory road.
    const CommandDownloadResult result = DownloadRecipeByCommands(ctx_, downloadValues(), unit, view);
    HideBusyWindow(ctx_.windows());
    if (unwritten) *unwritten = result.unwritten;
    return result.failure;
}

void frmUserfunc::setDownloadRunning(bool running) {
    // Download is not in this group because the caller switches it separately: it stays off when
    // the others come back.
    for (QWidget* c : std::initializer_list<QWidget*>{cmdAccept, cmdRead, cmdWOG, cmbRecipeControl,
                                                      cmbCalMode, cmdTest, cmdClose})
        c->setEnabled(!running);
    for (QAction* a : {mnuApply, mnuTest}) a->setEnabled(!running);
    for (int i = 0; i < kRows; ++i) {
        cmdMeasure[std::size_t(i)]->setEnabled(!running);
        cmdDel[std::size_t(i)]->setEnabled(!running);
    }
    mnuDisplayMode2->menuAction()->setEnabled(!running && DisplayModeAllowed != 0);
}

void frmUserfunc::cmdWriteTr_Click() {
    try {
        if (AskStopRunningWindows(ctx_)) return;
        // A gain box without a number shows "?", a gain of 0 its box; either way nothing is sent.
        if (!AllNumbers(std::array{txtRecipeGain})) return;
        // A gain of 0 would make all the corrected values equal to the offset, so the recipe would
        // no longer measure anything.
        if (NumberOf(*txtRecipeGain) == 0.0f) {
            ctx_.dialogs().message({ctx_.text(kGainZeroTitle), ctx_.text(kGainZeroText),
                                    platform::MsgButtons::Ok, platform::MsgIcon::Critical});
            return;
        }
        // A close meanwhile waits for the writes' end; declared first, it ends last.
        WriteSequence writes(ctx_, *this, "the recipe download");
        const BusyPointer hourglass;
        txtNote->setText("-");
        SetBackColor(*txtNote, White);
        TestRunning = 0;
        setDownloadEnabled(false);
        setDownloadRunning(true);
        ReadFirmwareDate();
        // Uses the date read on the line above, so that the road fits the transmitter connected
        // now.
        const bool memoryRoad = ctx_.memoryValues().FirmwareDate >= kRecipeRecordsFrom;
        const LinkSequence sequence(ctx_);
        QString unwritten;
        const QString failure = memoryRoad ? WriteUserPValues(&unwritten) : downloadByHart(&unwritten);
        // The lost link comes first: it explains the other failures, and its note lists what the
        // transmitter did not get.
        if (sequence.stopped()) {
            txtNote->setText(LostLinkText() +
                             " The recipe was not written completely. Not written: " + unwritten + ".");
            SetBackColor(*txtNote, ColorBusy);
            writes.notWritten(txtNote->text());
        } else if (failure == "NA!") {
            // refused before anything was written: the note says so already
        } else if (!failure.isEmpty()) {
            txtNote->setText(failure);
            SetBackColor(*txtNote, ColorBusy);
            writes.notWritten(failure);
        } else if (memoryRoad) {
            // The boxes and the transmitter now agree, so the copy of the recipe in use is renewed
            // before the curve is drawn from it.
            CopyCurrentCalibParameters();
            cmdAccept_Click();
            // Written after Apply, because Apply writes the note box from its own view of the
            // table.
            txtNote->setText("Ok...");
            SetBackColor(*txtNote, White);
        } else if (cmbCalMode->currentIndex() != kCalModeLinear) {
            // The older road keeps its own notes.
            CopyCurrentCalibParameters();
            cmdAccept_Click();
            SetBackColor(*txtNote, White);
        }
        HideBusyWindow(ctx_.windows());
        ctx_.windows().load<frmWait>()->setGauge(0);
        setDownloadRunning(false);
        // Apply has just switched Download on. It goes off again, after a success as after a
        // failure, until the next Apply.
        setDownloadEnabled(false);
    } catch (const RuntimeError& e) {
        // The sequences inside the try block have ended by now; what remains is to unlock the
        // controls the error left switched off.
        setDownloadRunning(false);
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmUserfunc::cmbRecipeControl_Click() {
    // Offline there is nothing to set or read; the old-firmware upload only shows what it read.
    if (SkipRecipeControlClick || ctx_.state().OfflineMode) return;
    try {
        TestRunning = 0;
        ShowBusyWindow(ctx_.windows());
        txtRecipeName->clear();
        UiRecipeExchange view(ctx_.windows(), *txtNote);
        // The choice is made in the transmitter first and the upload follows, so the recipe shown
        // is the one the list asked for.
        showActiveRecipe(ChooseRecipe(ctx_, ctx_.state().SelectedLoop, cmbRecipeControl->currentIndex(),
                                      MemValueText, view));
        // Firmware before the recipe records takes the recipe through the user-curve commands.
        if (ctx_.memoryValues().FirmwareDate >= kRecipeRecordsFrom)
            ReadUserPValues();
        else
            uploadByHart();
        HideBusyWindow(ctx_.windows());
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmUserfunc::mnuDisplayMode2List_Click(int index) {
    const QString caption = mnuDisplayMode2List[std::size_t(index)]->text();
    const platform::MsgResult answer =
        ctx_.dialogs().message({"Display mode setting", "Display mode " + caption + "?",
                                platform::MsgButtons::OkCancel, platform::MsgIcon::Question});
    if (answer != platform::MsgResult::Ok) {
        ctx_.dialogs().message(
            {"Cancel", "Cancel", platform::MsgButtons::Ok, platform::MsgIcon::Information});
        return;
    }
    if (WriteDisplayMode(ctx_, index) != hart::SUCCESS)
        ctx_.dialogs().message({"Display mode write function failed", "Fail!", platform::MsgButtons::Ok,
                                platform::MsgIcon::Critical});
    else
        ctx_.dialogs().message({"Display mode: " + QString::number(index), "Ok!", platform::MsgButtons::Ok,
                                platform::MsgIcon::Information});
}

void frmUserfunc::ActivateUSERTransferFunction() {
    ShowBusyWindow(ctx_.windows());
    frmWait* wait = ctx_.windows().load<frmWait>();
    // Taken before the mode is looked at: even without a write it settles which recipe counts as
    // shown, and it leaves a note if there is none.
    const std::optional<std::int32_t> record = writtenRecord();
    if (!record) {
        // the note says so
    } else if (cmbCalMode->currentIndex() != kCalModeLinear) {
        wait->setSendArrow(true);
        wait->setGauge(50);
        // The first curve type is code 4 and the second code 5, the codes showCurveRecipe() maps
        // back to the list.
        const std::int16_t code = std::int16_t(cmbLinFunc->currentIndex() + 4);
        txtNote->setText(QString(" Writing TransferFunctionCode = %1 (USER)...").arg(code));
        // On failure the note keeps the text of the write that was attempted.
        if (WriteTransferFunctionCode(ctx_, *record, code) == hart::SUCCESS) txtNote->clear();
    } else {
        txtNote->clear();
    }
    HideBusyWindow(ctx_.windows());
    wait->setGauge(0);
}

void frmUserfunc::ChangeToLinearTF() {
    ShowBusyWindow(ctx_.windows());
    frmWait* wait = ctx_.windows().load<frmWait>();
    // The linear range always goes to recipe 1 of the first loop; the second loop's to its
    // active recipe.
    std::optional<int> recipe;
    if (ctx_.state().SelectedLoop == 1)
        recipe = 1;
    else if (ctx_.state().SelectedLoop == 2 && (ActiveRecipe == 5 || ActiveRecipe == 6))
        recipe = ActiveRecipe;
    if (!recipe) {
        txtNote->setText("Nothing written: no recipe is chosen.");
        SetBackColor(*txtNote, ColorBusy);
    } else {
        ShownRecipe = std::uint8_t(*recipe);
        // The code is written if the list really stands on the linear entry, so a call from
        // another state changes nothing in the transmitter.
        if (cmbCalMode->currentIndex() == kCalModeLinear) {
            wait->setSendArrow(true);
            wait->setGauge(50);
            txtNote->setText(" Writing TransferFunctionCode = 0...");
            const HartResult r = WriteTransferFunctionCode(ctx_, RecordBase(ShownRecipe), 0);
            wait->setSendArrow(false);
            if (r == hart::SUCCESS) txtNote->clear();
        } else {
            txtNote->clear();
        }
    }
    HideBusyWindow(ctx_.windows());
    wait->setGauge(0);
}

// ---- The single writes: the range (with offset, gain and unit) of the linear view,
// the offset and gain of the point table, and the recipe name, each into the shown recipe's
// record; transmitters older than the range fields take the linear range through commands.

void frmUserfunc::cmdWriteRange_Click() {
    Measuring = 0;
    txtPreUnit->setText("-");
    const std::array<QLineEdit*, 4> boxes{txtLowerRange, txtUpperRange, txtRecipeOffset_Linear,
                                          txtRecipeGain_Linear};
    for (QLineEdit* box : boxes) SetBackColor(*box, White);
    txtNote->setText("Downloading range settings...");
    SetBackColor(*txtNote, ColorBusy);
    // Asks for the panel's own hidden flag and not for visibility, so the answer does not depend
    // on whether the window around it is on screen.
    const bool offsetGainShown = !freLinearTFRecipeOffsetGain->isHidden();
    const bool checked =
        std::none_of(boxes.begin(), boxes.end(), [](QLineEdit* b) { return b->text().isEmpty(); }) &&
        AllNumbers(std::array{txtLowerRange, txtUpperRange}) &&
        (!offsetGainShown || AllNumbers(std::array{txtRecipeOffset_Linear, txtRecipeGain_Linear}));
    if (!checked) {
        txtNote->setText("!!");
        SetBackColor(*txtNote, ColorResponseIdle);
        return;
    }
    // Asked before the writes and used by both roads as a guard: the answer says whether the range
    // belongs to a recipe and must not be overwritten here.
    const bool kept = RangeKeptByRecipe(ctx_.live());
    try {
        // A close meanwhile waits for the writes' end; a lost link ends them at once.
        WriteSequence writes(ctx_, *this, "the range write");
        const LinkSequence sequence(ctx_);
        QString unwritten = ctx_.memoryValues().FirmwareDate < kRangeFieldsFrom ? writeRangeByHart(kept)
                                                                                : writeRangeToMemory(kept);
        if (sequence.stopped()) {
            // The lost link goes in front of what the write reported; if it reported nothing, the
            // range counts as not written.
            unwritten =
                LostLinkText() + " " + (unwritten.isEmpty() ? QString("Not written: the range.") : unwritten);
            txtNote->setText(unwritten);
            SetBackColor(*txtNote, ColorBusy);
        }
        // Receives an empty text when the write reported no failure, so the sequence is told the
        // outcome in each case.
        writes.notWritten(unwritten);
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

QString frmUserfunc::writeRangeByHart(bool guarded) {
    UiRecipeExchange view(ctx_.windows(), *txtNote, [this](RecipeValue value) {
        // The unit has to be sorted out here: LinearBox() would answer with the gain box for it.
        SetBackColor(value == RecipeValue::Unit ? static_cast<QWidget&>(*cmbUnits) : LinearBox(*this, value),
                     ColorWritten);
    });
    const RangeOutcome outcome =
        WriteRangeByCommands(ctx_, NumberOf(*txtLowerRange), NumberOf(*txtUpperRange), guarded, view);
    if (outcome == RangeOutcome::Protected) {
        // The boxes go back to the transmitter's range.
        const PrimaryOutputInfo& out = ctx_.live().PrimaryOutputInfo;
        const QChar sep = ctx_.locale().decimalSeparator;
        // The refused numbers are replaced by the live configuration's range, so the boxes do not
        // show values the transmitter never took.
        txtLowerRange->setText(SingleText(out.LowerRangeValue, sep));
        txtUpperRange->setText(SingleText(out.UpperRangeValue, sep));
        txtNote->setText("!!");
        SetBackColor(*txtNote, ColorResponseIdle);
        return "Not written: the unit and the range (result 72).";
    }
    return outcome == RangeOutcome::Refused ? QString("Not written: the range.") : QString();
}

QString frmUserfunc::writeRangeToMemory(bool guarded) {
    const std::optional<std::int32_t> record = writtenRecord();
    if (!record) return QString();
    const std::int32_t base = *record;
    txtNote->setText("Downloading range values to the transmitter...");
    if (guarded) return QString();

    // Offset and gain stay missing while their panel is hidden, and are then left out of the write
    // instead of being sent from boxes the user cannot see.
    RangeRecordValues values{NumberOf(*txtLowerRange), NumberOf(*txtUpperRange), std::nullopt};
    if (!freLinearTFRecipeOffsetGain->isHidden())
        values.offsetGain = std::pair{NumberOf(*txtRecipeOffset_Linear), NumberOf(*txtRecipeGain_Linear)};
    std::function<QString()> unitStep;
    // The list's state is taken relative to this window: a window disabled for the moment does not
    // count, a list locked for the measuring type does.
    if (cmbUnits_Linear->isEnabledTo(this)) {
        unitStep = [this, base] {
            // The unit is worked out when the step runs and from the linear view's list; -1
            // selects that list in each of these calls.
            CheckUnitsMask(-1);
            const std::int16_t unit = ctx_.live().PrimaryOutputInfo.RangeUnitsCode;
            const RecipeUnitWrite written = WriteRecipeUnit(unit, base, -1);
            // The missing code is named separately because WriteRecipeUnit() returned an empty
            // result for it, which says nothing about a failed write.
            return unit == -1 ? QString("the unit (no unit code)") : UnitWriteFailure(written);
        };
    }
    UiRecipeExchange view(ctx_.windows(), *txtNote, [this](RecipeValue value) {
        QLineEdit& box = LinearBox(*this, value);
        SetBackColor(box, ColorWritten);
        // The point table's offset and gain boxes show what the record now holds, as these do.
        if (value == RecipeValue::Offset) txtRecipeOffset->setText(box.text());
        if (value == RecipeValue::Gain) txtRecipeGain->setText(box.text());
    });
    const QString failed = WriteRangeToRecord(ctx_, base, values, view, unitStep);
    if (!failed.isEmpty()) txtNote->setText(failed);
    return failed;
}

void frmUserfunc::cmdWOG_Click() {
    try {
        if (AskStopRunningWindows(ctx_)) return;
        // Only numbers are written; a box without one shows "?".
        if (!AllNumbers(std::array{txtRecipeOffset, txtRecipeGain})) return;
        if (NumberOf(*txtRecipeGain) == 0.0f) {
            ctx_.dialogs().message({ctx_.text(kGainZeroTitle), ctx_.text(kGainZeroText),
                                    platform::MsgButtons::Ok, platform::MsgIcon::Critical});
            return;
        }
        txtNote->setText("-");
        TestRunning = 0;
        // Both boxes turn to the busy colour, and each goes back to normal when its own value has
        // been written. A box left coloured shows which one failed.
        SetBackColor(*txtRecipeOffset, ColorBusy);
        SetBackColor(*txtRecipeGain, ColorBusy);
        const std::optional<std::int32_t> record = writtenRecord();
        if (!record) return;
        // Both numbers are taken before the exchange, so the copy below gets the values that were
        // sent.
        const float offset = NumberOf(*txtRecipeOffset), gain = NumberOf(*txtRecipeGain);
        UiRecipeExchange view(ctx_.windows(), *txtNote, [this](RecipeValue value) {
            SetBackColor(value == RecipeValue::Offset ? *txtRecipeOffset : *txtRecipeGain, WindowBackground);
        });
        const OffsetGainWrite written = WriteOffsetGain(ctx_, *record, offset, gain, view);
        // Each value is copied by its own result: if the offset went in and the gain did not, the
        // copy takes the new offset and keeps the old gain.
        if (written.offset == hart::SUCCESS) CurrentCalibOffset = offset;
        if (written.gain == hart::SUCCESS) CurrentCalibGain = gain;
        // Draws the curve with the new offset and gain and lets the result decide about Download.
        cmdAccept_Click();
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmUserfunc::cmdWriteRecipeName_Click() {
    try {
        if (AskStopRunningWindows(ctx_)) return;
        // A close in the pause before the read-back waits for it: the box shows what went in.
        WriteSequence writes(ctx_, *this, "the recipe name write");
        const BusyPointer hourglass;
        const std::optional<std::int32_t> record = writtenRecord();
        if (!record) return;
        // The box is emptied when the name has gone out, so what stands in it afterwards comes
        // from the read-back. The typed name is not lost by this, as text() hands over its own
        // copy.
        UiRecipeExchange view(ctx_.windows(), *txtNote, [this](RecipeValue) {
            txtRecipeName->clear();
            SetBackColor(*txtRecipeName, ColorWritten);
        });
        // The record's address plus the name's offset within it. The answer is the name read back,
        // or nothing, and the box shows that answer and not the text typed.
        if (const auto name =
                WriteRecipeName(ctx_, *record + RecipeOffset::RecipeName, txtRecipeName->text(), view)) {
            txtRecipeName->setText(TransmitterText(*name));
            SetBackColor(*txtRecipeName, White);
        } else {
            // Nothing read back: the box stays empty and the note says why.
            SetBackColor(*txtRecipeName, ColorBusy);
            txtNote->setText("The name could not be read back.");
            SetBackColor(*txtNote, ColorBusy);
        }
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}
