#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "link/HartResult.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"
#include "recipe/RecipePlot.h"
#include "recipe/RecipePointTable.h"
#include "recipe/RecipeSampleHistory.h"
#include "recipe/RecipeSamples.h"

class ProgramContext;
struct RecipeDownloadValues;
struct RecipeRecordRead;
struct RecipeUnitWrite;

// The recipe window: edits one recipe of the first loop (PV, recipes 1 to 4) or of the second
// loop (PV2, recipes 5 and 6) at a time, as a linear range, a table of 2 to 16 points, or from
// one reference value; holds the lab samples' view of consistency transmitters. The window
// holds the controls, their handlers and the state they share; the exchanges with the
// transmitter and the computations are the core's (RecipeUpload, RecipeDownload,
// RecipeSampleHistory, RecipePointTable, RecipePlot), the layout is UiUserfuncLayout.cpp. The
// applied table (TableX, TableY, ...) and the copy of the uploaded recipe (CurrentCalibX, ...)
// are the window's own values.
class frmUserfunc : public platform::Form,
                    public PointTableArrays,
                    public CurrentCalibCopy,
                    public RecipePlotState {
    Q_OBJECT
public:
    static constexpr int kRows = 16;     // rows of the point table
    static constexpr int kSamples = 10;  // rows of the sample view: H2O, then samples 1 to 9

    explicit frmUserfunc(ProgramContext& ctx);
    ~frmUserfunc() override;

    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();
    // Called after a configuration file was read; the window shows nothing of it at once.
    void DispReadFile() {}
    // The editing controls, disabled while the sample history is shown.
    void LockCalibControls();
    void UnlockCalibControls();
    // Empties the sixteen rows (measured, display and output texts) and paints them grey.
    void ClearCalibTable();

    // ---- the work of the window -------------------------------------------------------------
    // Shows the shared user curve (CalibCurvePoints, CalibCurve) in the table.
    void Userdisp();
    // The recipe choice: sets the transmitter's recipe control and uploads the shown recipe.
    void cmbRecipeControl_Click();
    // Keeps a copy of the uploaded recipe, for the curve of the recipe in use.
    void CopyCurrentCalibParameters();
    // The output bars of consistency recipes.
    void ShowOutputBarsFrame();
    void DrawOutputBars();
    void cmdAccept_Click();
    void cmdWriteTr_Click();
    void cmdTest_Click();
    void mnuViewAndEditSamples_Click();
    void mnuDisplayMode2List_Click(int index);

    void cmdOpen_Click();
    void cmdSave_Click();
    void cmdClose_Click();

    // The point table and the upload.
    void cmbPoints_Click();
    void cmbCalMode_Click();
    void cmbLinFunc_Click();
    void Option1_Click(int index);
    void cmbUnits_Click();
    void ShowUserUnit();
    // Apply without its frame; true when the table was applied.
    bool ApplyCalibTable();
    void cmdMeasure_Click(int index);
    void cmdDel_Click(int index);
    void cmdRead_Click();
    // The upload from memory of the recipe the recipe choice names; false when it names none or
    // the recipe could not be read (the note line says which).
    bool ReadUserPValues();
    void ReadFirmwareDate();
    void ShowRecipeUnits();
    // The transfer-function writes of the calculation-mode list.
    void ChangeToLinearTF();
    void ActivateUSERTransferFunction();
    // The memory download of the shown recipe: empty when every write succeeded, "NA!" when a
    // box without a number or the unit refused it before anything was written (the note line
    // says which), otherwise the note naming the first failure.
    // The download's failure text; `unwritten` gets every write that did not go in.
    QString WriteUserPValues(QString* unwritten = nullptr);
    // Sets RangeUnitsCode from the unit list (`useLinearList` -1: the linear view's list).
    void CheckUnitsMask(std::int16_t useLinearList);
    RecipeUnitWrite WriteRecipeUnit(std::int16_t unitCode, std::int32_t recordBase,
                                    std::int16_t useLinearList);
    // The single writes: the linear range, the table's offset and gain, the recipe name.
    void cmdWriteRange_Click();
    void cmdWOG_Click();
    void cmdWriteRecipeName_Click();
    // The curve of the applied table: straight segments, or the points and their spline.
    void DrawXYZ();
    void DrawXY();
    void DrawSpline();
    void CalcPlotScale();
    // Clears the plot area and draws the grid.
    void PXline();
    // The spline of the applied table, or with mode 2 of the recipe in use, into SplineX ...
    void Spline(std::int16_t mode);
    // SplineValue := the last spline's value at SplineArg.
    void SpInt();
    // The test: reads the live values again and again and marks the live point on the curve.
    void TestLoop();
    void DrawTestPoint(float PV, float X);
    // The lab samples' view, the calibration with samples and the one-reference calibration.
    void cmdReadSampleHistoryFromTransmitter_Click();
    void cmdWriteSampleHistoryToTransmitter_Click();
    void cmdDeleteSample_Click();
    void cmdUseCheckedParameters_Click();
    void cmdReturn_Click();
    void ClearSampleTable();
    void ResetLabValueColors();
    void chkRecipeCalSample_Click();
    void cmdCalibrateRecipeWithSamples_Click();
    // Asks the user to confirm the lab values the transmitter holds for the chosen samples
    // (`second` 255: one sample); true on Yes.
    bool ConfirmSampleCalibration(int first, int second);
    void cmdMeasReference_Click();
    void cmdReady_Click();
    SampleFlag SampleH2OTaken = SampleFlag::Unknown;
    std::array<SampleFlag, 9> SampleTaken{};  // samples 1 to 9
    float SortDirection = 0;                  // -1 after "High to Low", +1 after "Low To High"
    std::int16_t SkipCalModeClick = 0;        // the upload's own choice of the point table
    std::int16_t UploadCancel = 0;
    std::int16_t SkipRecipeControlClick = 0;  // the old-firmware upload shows the control it read

    // ---- state -----------------------------------------------------------------------------
    std::uint8_t ActiveRecipe = 0;        // the recipe the transmitter reports active
    std::uint8_t ShownRecipe = 0;         // the recipe shown and written, 1 to 6
    std::uint8_t ShownRecipeTF = 0;       // transfer function of the last upload: 0, 4 or 5
    std::int16_t Measuring = 0;           // -1 while a measuring loop runs
    std::int16_t TestRunning = 0;         // -1 while the test loop runs
    std::int16_t CalcError = 0;           // -1 after drawing the curve failed
    int PasteFlag = 0;                    // 255 after Ctrl+V in a number box until the paste is a number
    std::int16_t DisplayModeAllowed = 0;  // -1 when the load enabled the display-mode menu
    QString MemValueText;
    QString RecipeWord;
    std::array<QString, 4> CalModeText;
    std::array<QString, 2> TestCaption;
    std::array<QString, 13> SampleNameText;
    QString DeleteSampleQuestion, DeleteSampleTitle, SampleViewRecipeWord;

    // ---- controls --------------------------------------------------------------------------
    QMenuBar* menuBar = nullptr;
    QMenu *mnuMenu = nullptr, *mnuDisplayMode2 = nullptr;
    QAction *mnuApply = nullptr, *mnuDownload = nullptr, *mnuTest = nullptr, *mnuExit = nullptr;
    QAction *mnuLine1 = nullptr, *mnuLine2 = nullptr, *mnuLine4 = nullptr;
    std::array<QAction*, 5> mnuDisplayMode2List{};  // 1 to 4
    QAction* mnuViewAndEditSamples = nullptr;

    // The point table.
    std::array<QLineEdit*, kRows> txtCons{}, txtOffset{}, txtOut{};
    std::array<QPushButton*, kRows> cmdMeasure{}, cmdDel{};
    std::array<QLabel*, 44> lblCap{};
    std::array<QRadioButton*, 2> Option1{};
    QComboBox *cmbPoints = nullptr, *cmbCalMode = nullptr, *cmbLinFunc = nullptr, *cmbUnits = nullptr;
    QComboBox *cmbUnits_Linear = nullptr, *cmbRecipeControl = nullptr;
    QLineEdit *txtNote = nullptr, *txtPreUnit = nullptr, *txtmA = nullptr, *txtUserUnit = nullptr;
    std::array<QLineEdit*, 4> txtOffsUnit{};
    QLineEdit *txtUserPoint = nullptr, *txtRecipeName = nullptr;
    QLineEdit *txtRecipeOffset = nullptr, *txtRecipeGain = nullptr, *txtRecipeLRV = nullptr,
              *txtRecipeURV = nullptr;
    QLineEdit *txtLowerRange = nullptr, *txtUpperRange = nullptr;
    QLineEdit *txtRecipeOffset_Linear = nullptr, *txtRecipeGain_Linear = nullptr;
    QPushButton *cmdRead = nullptr, *cmdAccept = nullptr, *cmdWriteTr = nullptr, *cmdTest = nullptr;
    QPushButton *cmdWOG = nullptr, *cmdWriteRange = nullptr, *cmdWriteRecipeName = nullptr;
    QPushButton *cmdClose = nullptr, *cmdOpen = nullptr, *cmdSave = nullptr;
    QGroupBox *fra2_16 = nullptr, *fraWithOutSample = nullptr, *freLinearTFRecipeOffsetGain = nullptr;
    QFrame *fraTablecover = nullptr, *freRecipeRangeCover = nullptr;

    // The plot and the output bars.
    QFrame* Picture1 = nullptr;
    std::array<QFrame*, 2> pctOutput{};
    std::array<QLabel*, 15> Label27{};  // 1 and 3: column captions; 4 to 14: the mA axis
    std::array<QLabel*, 11> Label15{};  // the percent axis
    QLabel *Label16 = nullptr, *Label28 = nullptr, *LblOGkorjaus = nullptr, *lblSampleAxis = nullptr;
    QLabel *lblCurrentRecipe = nullptr, *lblTrendWithoutOffsetAndGain = nullptr;

    // One reference value.
    QGroupBox* fra1_Sample = nullptr;
    std::array<QLabel*, 10> lblOt{};
    QLineEdit *txtReference = nullptr, *txtMidDisplay = nullptr, *txtMinusPro = nullptr,
              *txtPlusPro = nullptr;
    QLineEdit *txtMinusAD = nullptr, *txtPlusAD = nullptr, *txtMinusDisplay = nullptr,
              *txtPlusDisplay = nullptr;
    QPushButton *cmdMeasReference = nullptr, *cmdReady = nullptr;

    // The sample history.
    QGroupBox* freSampleView = nullptr;
    QFrame* freSampleTable = nullptr;
    QLabel *lblSampleNameHeader = nullptr, *lblDisplayValueHeader = nullptr, *lblTotalRunTimeHeader = nullptr;
    QLabel *lblFUValueHeader = nullptr, *lblLabValueHEader = nullptr, *lblDeleteSamplesHeader = nullptr;
    std::array<QLabel*, kSamples> lblSampHeader{}, lblDisplayValue{}, lblRunTimeValue{}, lblFUValue{};
    std::array<QLineEdit*, kSamples> txtLabValue{};
    QCheckBox* chkSampleH2O = nullptr;
    std::array<QCheckBox*, 9> chkSample{};
    QComboBox* cmbDeleteSample = nullptr;
    QPushButton *cmdDeleteSample = nullptr, *cmdUseCheckedParameters = nullptr, *cmdReturn = nullptr;
    QPushButton *cmdReadSampleHistoryFromTransmitter = nullptr, *cmdWriteSampleHistoryToTransmitter = nullptr;
    QLabel* lblSampleCalibNoteHeader = nullptr;
    std::array<QLabel*, 2> lblFirmwareNotification{};

    // Calibration with samples.
    QGroupBox* freRecipeCalWithSamples = nullptr;
    std::array<QLabel*, 2> lblRecipeCalSampleHeader{};
    std::array<QCheckBox*, 2> chkRecipeCalSample{};
    std::array<QComboBox*, 2> cmbRecipeCalSample{};
    QPushButton* cmdCalibrateRecipeWithSamples = nullptr;
    std::array<QFrame*, 4> Line8{};

protected:
    ProgramContext& ctx_;

private:
    void build();
    void buildMenus();
    void connectHandlers();
    void installInputFilters();
    // Selects `index` of `list` and runs `handler` as a user's choice would, only when the
    // selection changes.
    void selectInCode(QComboBox& list, int index, void (frmUserfunc::*handler)());
    void loadSequence();
    void fillLists();
    void showInitialView();
    // Apply, Download and Test: the buttons and their menu items together.
    void setApplyEnabled(bool enabled);
    void setDownloadEnabled(bool enabled);
    void setTestEnabled(bool enabled);
    // The editing controls that the sample-history view locks.
    void setCalibControlsEnabled(bool enabled);
    void setCaptionFor(int recipe);
    void refuseUnit();
    // The unit list's text as a custom unit (`useLinearList` -1: the linear view's list), and
    // what the window shows after a unit write.
    QString customUnitText(std::int16_t useLinearList) const;
    void showUnitWrite(const RecipeUnitWrite& unit);
    // The values of the boxes a download writes.
    RecipeDownloadValues downloadValues() const;
    // The controls a download disables while it runs.
    void setDownloadRunning(bool running);
    // The record base of the recipe the writers write, with ShownRecipe set to it; none, and the
    // note line saying so, when the recipe choice names no recipe.
    std::optional<std::int32_t> writtenRecord();
    // The download through the user-curve commands of firmware without recipe records: empty
    // when every command succeeded, "NA!" when the unit refused it before anything was sent.
    QString downloadByHart(QString* unwritten = nullptr);
    // The range download's command road and memory road (`guarded`: the range stays as it is).
    // Each gives "Not written: …" for what did not go in, or nothing.
    QString writeRangeByHart(bool guarded);
    QString writeRangeToMemory(bool guarded);

    // The lab samples, the calibration with samples and the one-reference calibration.
    void connectSamples();
    SampleFlag& takenFlag(int row);
    // The recipe whose sample block the view works on; none when the recipe choice names none.
    std::optional<int> sampleRecipe();
    void showSampleViewCaption();
    // The covers and the sample view hidden, the recipe controls enabled again.
    void leaveSampleView();
    // False when a row could not be read; the note then names the rows.
    bool uploadSamples();
    HartResult uploadSampleRow(int row, int recipe);
    // The six buttons of the view; `withCalibrate` false leaves out Calibrate (the five).
    void setSampleButtonsEnabled(bool enabled, bool withCalibrate = true);
    void labValueClicked(int row);
    std::optional<RecipeCalAnswer> sendRecipeCal(int action);
    void fetchRecipeCal();
    void referenceStep(int run);
    struct SampleCalRun {
        bool waiting = false;
        int first = 0, second = 255;
        int fetches = 0;
    } sampleCal_;
    int referenceRun_ = 0;
    void connectPointTable();
    void selectSortOption(int index);
    void measureStep(int index, int run);
    int measureRun_ = 0;
    // The upload of firmware before the recipe records, by the user-curve commands; false when
    // the link was lost on it (the note says so).
    bool uploadByHart();
    void readRecipeByHart();
    // The active recipe read (nothing: not read) kept, with its caption when it is one of the loop's.
    void showActiveRecipe(std::optional<int> active);
    // False when the recipe could not be read: then nothing of it is shown.
    bool showCurveRecipe(const RecipeRecordRead& read);
    void showLinearRecipe(const RecipeRecordRead& read);
    // A recipe read in part: table, range, offset, gain and plot emptied, Apply, Download and
    // Test disabled, `note` on the note line.
    void showRecipeNotRead(const QString& note);
    // The display values `y` of an uploaded recipe's points: the curve's ends, the output column
    // and the rows in use, then the copy of the recipe in use.
    void showUploadedCurve(std::span<const float> y);
    void selectPointCount(int count);
    void showPointTableView();
    void showLinearView();

    // The plot and the test.
    void installPlotPainters();
    CurveInput curveInput() const;
    // After a view refused the table: the error box and CalcError; the plot shows the grid only.
    void refuseCurve(recipeplot::PlotCheck check);
    // Set when the last view found no curve at all (equal X values): Apply then offers no download.
    bool curveUnusable_ = false;
    void repaintPlot();
    void clearPlot();
    void stopTest();
    void startTest();
    void testPass(int run);
    int testRun_ = 0;
};
