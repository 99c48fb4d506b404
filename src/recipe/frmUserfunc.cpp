#include "recipe/frmUserfunc.h"

#include "common/RuntimeError.h"
#include "link/DeviceMemoryValues.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeWindowValues.h"
#include "ui/UiControls.h"
#include "ui/UiFieldColours.h"
#include "ui/UiKeyFilter.h"
#include "ui/UiLanguage.h"
#include "ui/WindowRoutines.h"

namespace {

using namespace FieldColour;

constexpr std::uint32_t kGrey = 0x00C0C0C0;
constexpr std::int32_t kLastDateWithoutConsistencyGates = 20121114;
constexpr std::int16_t kConsistency = 28;
constexpr int kRecipeWord = 793, kCalModeFirst = 844, kCalModeLinearText = 1145, kPvEntryFirst = 847,
              kPvEntries = 10;
constexpr int kTestCaptionFirst = 1076, kSampleNameFirst = 1055;
constexpr int kDeleteSampleQuestion = 1044, kDeleteSampleTitle = 1045, kSampleViewRecipeWord = 1078;
// The PV recipe-choice entries that show recipes 1 to 4 start here.
constexpr int kShowRecipeEntry = 5;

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

}  // namespace

frmUserfunc::frmUserfunc(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmUserfunc");
    setWindowTitle("Recipe calibration window");
    resize(1040, 760);
    build();
    connectHandlers();
    connectPointTable();
    connectSamples();
    installInputFilters();
    installPlotPainters();
}

frmUserfunc::~frmUserfunc() = default;

std::span<const platform::TextItem> frmUserfunc::TextBlock() {
    return kTexts;
}

void frmUserfunc::DispLang() {
    DispLangBlock(*this, ctx_.language(), kTexts);
    RecipeWord = ctx_.text(kRecipeWord);
    for (int i = 0; i < 3; ++i) CalModeText[std::size_t(i)] = ctx_.text(kCalModeFirst + i);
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
        connect(box, &QLineEdit::textChanged, this, [this, box](const QString& text) {
            if (PasteFlag != 255) return;
            if (const std::optional<QString> number =
                    PastedNumberText(text, ctx_.locale().decimalSeparator)) {
                PasteFlag = 0;
                box->setText(*number);
            }
        });
    };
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

void frmUserfunc::selectInCode(QComboBox& list, int index, void (frmUserfunc::*handler)()) {
    if (list.currentIndex() == index) return;
    {
        const QSignalBlocker quiet(list);
        list.setCurrentIndex(index);
    }
    (this->*handler)();
}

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
    setWindowTitle(RecipeCaption(ctx_.state().SelectedLoop, RecipeWord, recipe));
}

void frmUserfunc::fillLists() {
    FillList(*cmbPoints, PointCountEntries());
    FillList(*cmbCalMode, {CalModeText[3], CalModeText[1], CalModeText[2]});
    FillList(*cmbLinFunc, CurveTypeEntries());
    FillList(*cmbUnits, RecipeUnitEntries());
    FillList(*cmbUnits_Linear, RecipeUnitEntries());
    FillList(*cmbDeleteSample, QStringList(SampleNameText.begin(), SampleNameText.begin() + 12));
    cmbDeleteSample->setEditable(true);
    cmbDeleteSample->setEditText(SampleNameText[12]);
}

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
        ShowRuntimeError(ctx_, e.number(), e.description());
        show();
    }
}

void frmUserfunc::loadSequence() {
    ProgramState& state = ctx_.state();
    DeviceMemoryValues& memory = ctx_.memoryValues();
    DispLang();
    fillLists();
    showInitialView();
    if (state.OfflineMode == 1 || state.ConfigFromFile == 1) Userdisp();
    if (state.OfflineMode == 1) {
        cmbPoints->setEnabled(false);
        cmdRead->hide();
    }
    for (int r = 0; r < kRows; ++r) {
        SetBackColor(*txtCons[std::size_t(r)], kGrey);
        SetBackColor(*txtOffset[std::size_t(r)], kGrey);
        cmdMeasure[std::size_t(r)]->hide();
    }

    GetFirmwareDate(ctx_);
    const QString measType = ReadMeasType(ctx_);
    if (!measType.isEmpty()) memory.MeasType = std::int16_t(measType.toInt());

    if (state.SelectedLoop == 1) {
        ActiveRecipe = std::uint8_t(std::clamp(ReadActiveRecipe(ctx_, MemValueText), 0, 255));
        if (ActiveRecipe >= 1 && ActiveRecipe <= 4) {
            selectInCode(*cmbRecipeControl, ActiveRecipe + kShowRecipeEntry,
                         &frmUserfunc::cmbRecipeControl_Click);
            setCaptionFor(ActiveRecipe);
        }
        if (ShownRecipeTF != 0 && memory.FirmwareDate > kLastDateWithoutConsistencyGates &&
            memory.MeasType == kConsistency) {
            mnuViewAndEditSamples->setVisible(true);
            ShowOutputBarsFrame();
            state.DelaySecs = 1;
            WaitSeconds(ctx_);
            if (ctx_.ending()) return;
            DrawOutputBars();
        }
    } else if (state.SelectedLoop == 2) {
        ActiveRecipe = std::uint8_t(ReadPv2ActiveRecipe(ctx_));
        if (ActiveRecipe == 5 || ActiveRecipe == 6) {
            FillList(*cmbRecipeControl, Pv2RecipeControlEntries());
            selectInCode(*cmbRecipeControl, ActiveRecipe - 5, &frmUserfunc::cmbRecipeControl_Click);
            setCaptionFor(ActiveRecipe);
        }
    }

    DisplayModeAllowed = 0;
    const bool displayMode = ReadDisplayModeGate(ctx_);
    mnuDisplayMode2->menuAction()->setEnabled(displayMode);
    if (displayMode) DisplayModeAllowed = -1;

    show();
    if (cmbCalMode->currentIndex() == kCalModeTable) CopyCurrentCalibParameters();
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
        for (QLineEdit* cell : {txtCons[std::size_t(r)], txtOffset[std::size_t(r)], txtOut[std::size_t(r)]}) {
            cell->clear();
            SetBackColor(*cell, kGrey);
        }
    }
}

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
    TestRunning = 0;
}

void frmUserfunc::UnlockCalibControls() {
    setCalibControlsEnabled(true);
    mnuDisplayMode2->menuAction()->setEnabled(DisplayModeAllowed == -1);
}
