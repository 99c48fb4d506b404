/*
 * Shows a transmitter's live loop values and trims its sensor head and housing temperatures
 * against a typed reference. Loading the window finds out whether pin 3 carries a second loop, and
 * with which unit and range. Start reads the active recipe in steps, then two passes take turns:
 * one refreshes loop 1 with command 3, the other refreshes loop 2 with command 194. Passes run
 * from zero-delay timers, so the window can handle events between exchanges; MonitorRunning and
 * the counter passRun_ decide whether a due pass still acts. A trim stops the monitor first, and
 * the user starts it again to see the result.
 */
#include "diag/frmTempSensorTrim.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "common/NumberPattern.h"
#include "common/NumberText.h"
#include "diag/SensorTrims.h"
#include "image/DeviceExchange.h"
#include "link/Command204.h"
#include "link/DeviceMemoryValues.h"
#include "link/HartUnits.h"
#include "link/MemoryMap.h"
#include "link/RefusedStep.h"
#include "platform/Clock.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiControls.h"
#include "ui/UiFieldColours.h"
#include "ui/UiKeyFilter.h"
#include "ui/UiLanguage.h"
#include "ui/UiQuietBusy.h"
#include "ui/WindowRoutines.h"

namespace {

// Pairs a language text number with the object name of the control that shows it; the first entry
// is the window itself. The names must match those the constructor gives. A control without an
// entry, such as lblSensor2 or cmdTempSen2, keeps the caption set there.
constexpr platform::TextItem kTexts[] = {
    {653, "frmTempSensorTrim"}, {654, "fraMonitor"},  {655, "lblRange1"},
    {656, "lblPrV0"},           {657, "lblPercent0"}, {658, "lblCurrent0"},
    {659, "lblGrams0"},         {660, "lblSV0"},      {661, "lblFOV"},
    {662, "lblRange2Caption"},  {663, "lblPrV1"},     {664, "lblPercent1"},
    {665, "lblCurrent1"},       {666, "fraTrim"},     {667, "lblSensorHead"},
    {668, "lblReference"},      {669, "cmdTempSen"},  {670, "lblHousing"},
    {671, "cmdTempHou"},        {672, "cmdClose"},
};
// Runs parallel to kEnglishRangeTexts: index 0 is text 673, index 12 is 685, and the last two jump
// to 1147 and 1148. Adding or moving an entry must be done in both tables, since one index serves
// both.
constexpr int kRangeTextNumbers[] = {673, 674, 675, 676, 677, 678,  679, 680,
                                     681, 682, 683, 684, 685, 1147, 1148};

// The English texts until a language file gives its own.
const char* const kEnglishRangeTexts[] = {
    " ( Loop 2 not in use )",
    " ( Loop 2 follows PV )",
    " ( Loop 2 follows % of range )",
    " ( Loop 2 follows loop current )",
    " ( Loop 2 follows sensor temperature )",
    " ( Loop 2 follows housing temperature )",
    " ( Loop 2 follows factory signal 1 )",
    " ( Loop 2 follows factory signal 2 )",
    " ( Loop 2 follows loop 1 current )",
    " ( Loop 2 follows sensor temperature )",
    " ( Loop 2 follows housing temperature )",
    " ( Loop 2 follows factory unit value )",
    " ( Loop 2 follows loop 1 % of range )",
    " ( Loop 2 follows PV )",
    " ( Loop 2 follows PV2 )",
};

// Fills a value box when the command behind it failed, so that an old reading does not pass for a
// current one.
const QString kMissing = QStringLiteral("XXXXXXXXXX");
// Marks a percentage that could not be computed although the command itself succeeded.
const QString kNoPercent = QStringLiteral("??????????");
// Counted from 1, as PinAddress takes it; the image array counts from 0, so Form_Load uses Pin[2].
constexpr std::int16_t kSecondLoopPin = 3;
constexpr std::int16_t kPinIsSecondLoop = 3;
// With this signal the second loop's range and unit come from a recipe record instead of the range
// values in memory.
constexpr std::int16_t kPv2Signal = 12;

}  // namespace

// Creates the controls first, then places them, then connects the buttons. No exchange with the
// device happens here; that waits for Form_Load.
frmTempSensorTrim::frmTempSensorTrim(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmTempSensorTrim");
    setWindowTitle("Temperature Sensor Trim");
    resize(720, 600);
    // The English texts go in before DispLang runs, because DispLang uses the current entry as its
    // fallback.
    for (std::size_t i = 0; i < RangeTexts.size(); ++i) RangeTexts[i] = kEnglishRangeTexts[i];

    const auto button = [this](const char* name, const char* caption) {
        return Named<QPushButton>(this, name, caption);
    };
    const auto label = [this](const char* name, const char* caption) {
        return Named<QLabel>(this, name, caption);
    };
    const auto box = [this](const QString& name, bool readOnly = true) {
        auto* b = Named<QLineEdit>(this, name);
        b->setReadOnly(readOnly);
        return b;
    };
    // Names follow the pattern name(index): "txtPrV" gives txtPrV(0) for loop 1 and txtPrV(1) for
    // loop 2.
    const auto pair = [&](std::array<QLineEdit*, 2>& boxes, const char* name) {
        for (std::size_t i = 0; i < 2; ++i) boxes[i] = box(QString("%1(%2)").arg(name).arg(i));
    };

    txtStatus = box("txtStatus");
    cmdMittaa1 = button("cmdMittaa1", "Start");
    cmdStop = button("cmdStop", "Stop");
    pair(txtLowRC, "txtLowRC");
    pair(txtUppRC, "txtUppRC");
    pair(txtPunitC, "txtPunitC");
    pair(txtPrV, "txtPrV");
    pair(txtPercentOfRange, "txtPercentOfRange");
    pair(txtCurrent, "txtCurrent");
    // Only slot 0 of these two arrays gets a box here, so code that walks both loops must leave
    // slot 1 alone.
    txtGrams[0] = box("txtGrams(0)");
    txtSV[0] = box("txtSV(0)");
    txtFOV = box("txtFOV");
    lblRange2 = label("lblRange2", "");

    auto* monitor = new QGroupBox(" Device values monitor", this);
    monitor->setObjectName("fraMonitor");
    auto* grid = new QGridLayout(monitor);
    // Shared by reference with the two helpers below, which each fill one row and move on; the
    // order of their calls is therefore the order on screen.
    int row = 0;
    const auto range = [&](const char* name, const char* caption, std::size_t loop) {
        grid->addWidget(label(name, caption), row, 0);
        grid->addWidget(txtLowRC[loop], row, 1);
        grid->addWidget(txtUppRC[loop], row, 2);
        grid->addWidget(txtPunitC[loop], row, 3);
        ++row;
    };
    const auto value = [&](const char* name, const char* caption, QLineEdit* field) {
        grid->addWidget(label(name, caption), row, 0);
        grid->addWidget(field, row, 1, 1, 2);
        ++row;
    };
    range("lblRange1", "Range for loop 1:", 0);
    value("lblPrV0", "Process value, 1. Loop control value:", txtPrV[0]);
    value("lblPercent0", "1. Process value, %:", txtPercentOfRange[0]);
    value("lblCurrent0", "1. Output signal:", txtCurrent[0]);
    value("lblGrams0", "Sensor value:", txtGrams[0]);
    value("lblSV0", "Sensor temperature:", txtSV[0]);
    value("lblFOV", "Housing temperature:", txtFOV);
    value("lblSensor2Temp", "Sensor 2 temperature:", box("txtSensor2Temp"));
    value("lblSensor2Pressure", "Sensor 2 pressure:", box("txtSensor2Pressure"));
    range("lblRange2Caption", "Range for loop 2:", 1);
    grid->addWidget(lblRange2, row++, 1, 1, 3);
    value("lblPrV1", "2. Loop  control value:", txtPrV[1]);
    value("lblPercent1", "2. Process value, %:", txtPercentOfRange[1]);
    value("lblCurrent1", "2. Output signal, mA:", txtCurrent[1]);
    auto* run = new QHBoxLayout;
    run->addWidget(cmdMittaa1);
    run->addWidget(cmdStop);
    run->addStretch(1);
    grid->addLayout(run, row, 0, 1, 4);

    txtTempSen = box("txtTempSen", false);
    txtTempHou = box("txtTempHou", false);
    txtTempSen2 = box("txtTempSen2", false);
    cmdTempSen = button("cmdTempSen", "Sensor temp.Trim");
    cmdTempHou = button("cmdTempHou", "Housing temp.Trim");
    cmdTempSen2 = button("cmdTempSen2", "Trim");
    auto* trim = new QGroupBox(" Temperature sensor trim", this);
    trim->setObjectName("fraTrim");
    auto* trims = new QGridLayout(trim);
    trims->addWidget(label("lblReference", "Reference value"), 0, 1);
    trims->addWidget(label("lblSensorHead", "Sensor head temperature"), 1, 0);
    trims->addWidget(txtTempSen, 1, 1);
    trims->addWidget(cmdTempSen, 1, 2);
    trims->addWidget(label("lblHousing", "Housing temperature"), 2, 0);
    trims->addWidget(txtTempHou, 2, 1);
    trims->addWidget(cmdTempHou, 2, 2);
    trims->addWidget(label("lblSensor2", "Sensor 2. temperature"), 3, 0);
    trims->addWidget(txtTempSen2, 3, 1);
    trims->addWidget(cmdTempSen2, 3, 2);

    cmdClose = button("cmdClose", "&Close");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtStatus);
    layout->addWidget(monitor, 1);
    layout->addWidget(trim);
    layout->addLayout(bottom);

    // Matches the idle state: setRunning later keeps Start and Stop enabled in opposition.
    cmdStop->setEnabled(false);
    InstallKeyFilter(*txtTempSen, KeyRule::CheckNumKey, ctx_.state());
    InstallKeyFilter(*txtTempHou, KeyRule::CheckNumKey, ctx_.state());

    connect(cmdMittaa1, &QPushButton::clicked, this, &frmTempSensorTrim::cmdMittaa1_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmTempSensorTrim::cmdStop_Click);
    connect(cmdTempSen, &QPushButton::clicked, this, [this] { trimTemperature(kSensorTemperature); });
    connect(cmdTempHou, &QPushButton::clicked, this, [this] { trimTemperature(kHousingTemperature); });
    connect(cmdClose, &QPushButton::clicked, this, &frmTempSensorTrim::cmdClose_Click);
}

std::span<const platform::TextItem> frmTempSensorTrim::TextBlock() {
    return kTexts;
}

void frmTempSensorTrim::DispLang() {
    // Controls are translated by name, but the range texts have no control of their own, so they
    // are fetched one by one. A text the language lacks leaves the entry as it was.
    DispLangBlock(*this, ctx_.language(), TextBlock());
    for (std::size_t i = 0; i < RangeTexts.size(); ++i)
        RangeTexts[i] = ctx_.language().textOr(kRangeTextNumbers[i], RangeTexts[i]);
    // The trim buttons, one above the other, keep about the widest caption the room the others
    // keep about theirs: a style's margin more on either side than it needs.
    int widest = 0;
    for (const QPushButton* b : {cmdTempSen, cmdTempHou, cmdTempSen2}) widest = std::max(widest, b->sizeHint().width());
    // With a widest hint of 140 pixels and a style margin of 5, all three buttons get a minimum
    // width of 150.
    for (QPushButton* b : {cmdTempSen, cmdTempHou, cmdTempSen2})
        b->setMinimumWidth(widest + 2 * style()->pixelMetric(QStyle::PM_ButtonMargin));
}

// Writes with the locale's decimal separator. processValuesPass parses the loop 1 range boxes back
// with the same separator, so the two must stay in step.
QString frmTempSensorTrim::number(float value) const {
    return SingleText(value, ctx_.locale().decimalSeparator);
}

void frmTempSensorTrim::setStatus(const QString& text) {
    txtStatus->setText(text);
    // Paints at once instead of waiting for the event loop, so the text is visible before a
    // following exchange keeps the thread busy.
    txtStatus->repaint();
}

// Decides step by step how much there is to show for loop 2 and returns early once the answer is
// known. The monitor itself is not started here.
void frmTempSensorTrim::Form_Load() {
    DispLang();
    Closing = 0;
    QuietBusy busy(ctx_.windows());
    busy.gauge(10);

    IOPinSettings& pin3 = ctx_.image().Values.IOChannelConfig.Pin[kSecondLoopPin - 1];
    LinkWatch watch;
    const auto type =
        ReadMemoryText(ctx_, {MemArea::Config, PinAddress(kSecondLoopPin), HgsFormat::Byte}, watch);
    busy.gauge(20);
    // Without a reply the pin type in the image stays as it was, and nothing further is asked
    // about loop 2.
    if (!type) {
        lblRange2->setText("???");
        return;
    }
    pin3.Type = TextToInt16(type->trimmed());
    if (pin3.Type >= 0 && pin3.Type <= 2) {
        lblRange2->setText(" ( No second loop )");
        for (QLineEdit* b : {txtLowRC[1], txtUppRC[1], txtPunitC[1]}) b->setText("-");
        return;
    }
    if (pin3.Type != kPinIsSecondLoop) {
        lblRange2->setText("????");
        return;
    }

    // Both exchanges come before the unit is worked out: VarTypeUnitText needs the loop 2 signal
    // and the unit codes of the dynamic variables.
    ReadSignal2(ctx_);
    busy.gauge(40);
    SendCommand(ctx_, 3, watch);
    busy.gauge(50);
    const DynamicVariables& dv = ctx_.live().DynamicVariables;
    const std::int16_t signal2 = ctx_.memoryValues().Signal2;
    // A reference into the image, so the assignment below is what showSecondLoopRange later reads
    // for its unit box.
    QString& units2 = ctx_.image().Values.Units2Text;
    units2 = VarTypeUnitText(ctx_, signal2, dv.PVUnitsCode, dv.SVUnitsCode, dv.QVUnitsCode);
    if (signal2 == 0)
        for (QLineEdit* b : {txtLowRC[1], txtUppRC[1], txtPunitC[1]}) b->setText("-");
    showLoop2Source();
    if (signal2 == kPv2Signal) {
        // The selection has to be in the request before command 204 is sent; its reply then names
        // the active recipe that ReadRecipeUnit works from.
        SetCmd204Selection(ctx_.live().Cmd204Request);
        SendCommand(ctx_, 204, watch);
        MonitorRecipe = ctx_.live().Cmd204Values.Pv2ActiveRecipe;
        // Ends this busy display first, because ReadRecipeUnit opens its own. runToEnd works
        // through all its steps here, whereas the monitor's start takes them one per pass.
        busy.end();
        ReadRecipeUnit(2).runToEnd();
        return;
    }
    showSecondLoopRange();
}

// The second loop's range from memory, with the values an unreadable one leaves.
void frmTempSensorTrim::showSecondLoopRange() {
    Loop2Settings& s = ctx_.live().Loop2Settings;
    LinkWatch watch;
    // Two things can fail, the read and the conversion to a number, and both lead to the same
    // fallback.
    if (const auto lower = ReadMemoryText(ctx_, Mem::LowerRangeValue2, watch);
        lower && TextToSingle(*lower)) {
        s.LowerRangeValue2 = *TextToSingle(*lower);
    } else {
        s.UpperRangeValue2 = 0;
        s.LowerRangeValue2 = -1;
    }
    // Read whether or not the lower value was found. If only the lower one fails and the upper
    // reads 16, the range shown is -1 to 16; if both fail, it is -1 to 0.
    const auto upper = ReadMemoryText(ctx_, Mem::UpperRangeValue2, watch);
    s.UpperRangeValue2 = upper ? TextToSingle(*upper).value_or(0.0f) : 0.0f;
    txtLowRC[1]->setText(number(s.LowerRangeValue2));
    txtUppRC[1]->setText(number(s.UpperRangeValue2));
    txtPunitC[1]->setText(ctx_.image().Values.Units2Text);
}

// Reads the record of the recipe in MonitorRecipe and fills the range and unit boxes of `loop`, 1
// or 2. MonitorRecipe must be set beforehand. Being a coroutine, it keeps its locals between
// steps, which is why the progress callback may hold `busy` by reference.
ExchangeSteps frmTempSensorTrim::ReadRecipeUnit(int loop) {
    QuietBusy busy(ctx_.windows());
    // A reference into MonitorRecipes, so what the read delivers stays there after this coroutine
    // has ended.
    MonitorRecipeInfo& info = MonitorRecipes[MonitorRecipeSlot(MonitorRecipe)];
    RecipeUnitRead read;
    co_yield ReadMonitorRecipe(
        ctx_, loop, MonitorRecipe, info,
        [this, &busy](const QString& status, int step) {
            setStatus(status);
            // Scales the step to a percentage: step 3 of 6 gives 50.
            busy.gauge(step * 100.0 / 6);
        },
        read);
    const std::size_t i = loop == 1 ? 0 : 1;
    setStatus(QString());
    // Leaves before the loop 2 settings are written, so a failed read does not replace the range
    // held there.
    if (read.failed) {
        // A record that could not be read has no range or unit to show.
        for (QLineEdit* b : {txtLowRC[i], txtUppRC[i], txtPunitC[i]}) b->setText("?");
        co_return;
    }
    txtPunitC[i]->setText(read.unit);
    // Keeps the live settings in line with the boxes, as showSecondLoopRange does for the other
    // signals.
    if (loop == 2) {
        Loop2Settings& s = ctx_.live().Loop2Settings;
        s.UpperRangeValue2 = info.DisplayRangeHigh;
        s.LowerRangeValue2 = info.DisplayRangeLow;
    }
    txtLowRC[i]->setText(number(info.DisplayRangeLow));
    txtUppRC[i]->setText(number(info.DisplayRangeHigh));
}

// The one switch for starting and stopping from the buttons. It records the state, -1 for running
// and 0 for stopped, here and in the program state, and sets the buttons. Starting only marks the
// state: the caller must schedule the first pass. Stopping also drops the waiting pass and the
// unfinished start reads.
void frmTempSensorTrim::setRunning(bool running) {
    MonitorRunning = running ? -1 : 0;
    ctx_.state().RunningWindows.TempTrimRunning = MonitorRunning;
    cmdMittaa1->setEnabled(!running);
    cmdStop->setEnabled(running);
    if (running) return;
    cancelPass();
    // Reads left undone stay undone.
    startReads_.reset();
}

void frmTempSensorTrim::cmdMittaa1_Click() {
    // A true answer gives up the start before anything has changed.
    if (AskStopRunningWindows(ctx_)) return;
    // Must come before the first pass is due, since startReadsPass takes a step only while
    // MonitorRunning is -1.
    setRunning(true);
    startReads_ = StartReads();
    schedulePass(&frmTempSensorTrim::startReadsPass);
}

// The active recipe and its record, before the first round.
ExchangeSteps frmTempSensorTrim::StartReads() {
    // Lives in the coroutine's frame, so it lasts across the steps and not just for the first one.
    const BusyPointer hourglass;
    setStatus(".");
    LinkWatch watch;
    std::optional<QString> recipe;
    for (;;) {
        // A refused read learnt nothing: it is no error, and it runs again in the next step.
        const RefusedStep step(ctx_);
        recipe = ReadMemoryText(ctx_, Mem::ActiveRecipeIndex, watch);
        // Leaving the loop means the read was carried out, not that it succeeded: `recipe` can
        // still be empty.
        if (!step.refused()) break;
        co_yield Exchanged{};
    }
    // Hands control back to startReadsPass, so the recipe record is read in later passes.
    co_yield Exchanged{};
    // Without the active recipe there is no record to read.
    if (recipe) {
        // Set before ReadRecipeUnit is started, because that picks its record by MonitorRecipe.
        MonitorRecipe = TextToInt16(recipe->trimmed());
        co_yield ReadRecipeUnit(1);
    }
    setStatus(QString());
    if (!recipe) {
        setStatus("HART ERROR!");
        setRunning(false);
    }
}

// Runs one step of StartReads and schedules itself until no step is left, then hands over to the
// monitoring round.
void frmTempSensorTrim::startReadsPass() {
    // While the link is not free, no step is taken; the callback brings this pass back later.
    if (MonitorRunning == -1 && WaitForLink(ctx_, this, passRun_, [this] { startReadsPass(); })) return;
    // Stays false when the monitor has been stopped, so the code falls through to the cleanup
    // without scheduling anything.
    bool more = false;
    try {
        if (MonitorRunning == -1) more = startReads_.next();
    } catch (const RuntimeError& e) {
        // The reads ended there; the monitor does not start.
        setRunning(false);
        ShowRuntimeError(ctx_, e.number(), e.description());
        return;
    }
    if (more) {
        schedulePass(&frmTempSensorTrim::startReadsPass);
        return;
    }
    startReads_.reset();
    // Tested again because the step just taken may have stopped the monitor, as StartReads does
    // when it gets no active recipe.
    if (MonitorRunning == -1) schedulePass(&frmTempSensorTrim::processValuesPass);
}

// First half of a round: sends command 3, fills the loop 1 boxes and passes on to secondLoopPass.
void frmTempSensorTrim::processValuesPass() {
    // A pass that comes due after a stop ends here without sending anything.
    if (MonitorRunning != -1) return;
    LinkWatch watch;
    RefusedStep step(ctx_);
    const HartResult result = SendCommand(ctx_, 3, watch);
    // A refused command says nothing about the device, so the boxes keep their values and the same
    // pass is tried again.
    if (step.retry(this, passRun_, [this] { processValuesPass(); })) return;
    if (result != hart::SUCCESS) {
        setStatus("HART ERROR!");
        setStatus("?");
        // A failure blanks the readings but does not end the monitor: the next pass is still
        // scheduled, and a later round can fill the boxes again.
        for (QLineEdit* b : {txtPrV[0], txtSV[0], txtFOV, txtCurrent[0], txtPercentOfRange[0]})
            b->setText(kMissing);
    } else {
        const QChar sep = ctx_.locale().decimalSeparator;
        const DynamicVariables& dv = ctx_.live().DynamicVariables;
        // The unit comes from the box ReadRecipeUnit(1) filled, not from the reply. After a failed
        // record read that box holds "?".
        txtPrV[0]->setText(PatternText(dv.PVValue, u"0.#######", sep) + " " + txtPunitC[0]->text());
        txtSV[0]->setText(PatternText(dv.SVValue, u"0.##", sep) + " " + HartUnitText(dv.SVUnitsCode));
        txtFOV->setText(PatternText(dv.QVValue, u"0.##", sep) + " " + HartUnitText(dv.QVUnitsCode));
        txtCurrent[0]->setText(PatternText(dv.LoopCurrent, u"0.###", sep) + " mA");
        // A box that holds no number keeps the range value taken before.
        for (auto [field, target] :
             {std::pair{txtLowRC[0], &rangeLow_}, std::pair{txtUppRC[0], &rangeHigh_}}) {
            // The boxes hold "?" after a failed record read; the parse error is swallowed on
            // purpose, and the bound from an earlier good read goes on being used.
            try {
                *target = ParseSingle(field->text(), QStringView(&sep, 1));
            } catch (const RuntimeError&) {
            }
        }
        // Follows the range parsing, since it needs both bounds. An empty result means no
        // percentage could be given, and the box then shows kNoPercent.
        const auto percent = Loop1Percent(ctx_.live().PrimaryOutputInfo.TransferFunctionCode, dv.LoopCurrent,
                                          dv.PVValue, rangeLow_, rangeHigh_);
        txtPercentOfRange[0]->setText(percent ? PatternText(*percent, u"0.00", sep) + " %" : kNoPercent);
    }
    schedulePass(&frmTempSensorTrim::secondLoopPass);
}

// Second half of a round: sends command 194 for loop 2's current and percentage, then derives the
// control value from the signal that drives the loop.
void frmTempSensorTrim::secondLoopPass() {
    if (MonitorRunning != -1) return;
    LinkWatch watch;
    const QChar sep = ctx_.locale().decimalSeparator;
    // A reference, not a copy, so the lines after SendCommand see the live values as they are
    // then.
    const Loop2Values& l2 = ctx_.live().Loop2Values;
    RefusedStep step(ctx_);
    const HartResult result = SendCommand(ctx_, 194, watch);
    if (step.retry(this, passRun_, [this] { secondLoopPass(); })) return;
    // Only the two boxes fed by this command are blanked; source, unit and control value below are
    // still worked out, partly from command 3's data.
    if (result != hart::SUCCESS) {
        txtCurrent[1]->setText(kMissing);
        txtPercentOfRange[1]->setText(kMissing);
    } else {
        setStatus("OK");
        txtCurrent[1]->setText(PatternText(l2.Loop2Current, u"0.###", sep) + " mA");
        txtPercentOfRange[1]->setText(PatternText(l2.Loop2Percent, u"0.###", sep) + " %");
    }
    const DynamicVariables& dv = ctx_.live().DynamicVariables;
    const std::int16_t signal2 = ctx_.memoryValues().Signal2;
    QString& units2 = ctx_.image().Values.Units2Text;
    // Worked out again in each round, here with the unit code of the loop 1 range where Form_Load
    // passes the PV unit code.
    units2 = VarTypeUnitText(ctx_, signal2, ctx_.live().PrimaryOutputInfo.RangeUnitsCode, dv.SVUnitsCode,
                             dv.QVUnitsCode);
    showLoop2Source();
    switch (Loop2ShowsFor(signal2)) {
        case Loop2Shows::ProcessValue:
            txtPrV[1]->setText(PatternText(dv.PVValue, u"0.#######", sep) + " " + units2);
            break;
        case Loop2Shows::Loop1Percent:
            // Copies the text processValuesPass wrote earlier in the round, so a missing or
            // uncomputable percentage appears here with the same marks.
            txtPrV[1]->setText(txtPercentOfRange[0]->text());
            break;
        case Loop2Shows::Loop2Current:
            txtPrV[1]->setText(PatternText(l2.Loop2Current, u"0.###", sep) + " mA");
            break;
        case Loop2Shows::SensorTemperature:
            txtPrV[1]->setText(PatternText(dv.SVValue, u"0.##", sep) + " " + HartUnitText(dv.SVUnitsCode));
            break;
        case Loop2Shows::Unchanged:
            break;
    }
    // Closes the circle: the two passes schedule each other until the monitor is stopped or the
    // window unloads.
    schedulePass(&frmTempSensorTrim::processValuesPass);
}

void frmTempSensorTrim::showLoop2Source() {
    const int text = Loop2RangeTextIndex(ctx_.memoryValues().Signal2);
    // A negative index means there is no text for this signal; the label then keeps what it shows.
    if (text >= 0) lblRange2->setText(RangeTexts[std::size_t(text)]);
}

void frmTempSensorTrim::cmdStop_Click() {
    txtStatus->clear();
    SetBackColor(*txtStatus, FieldColour::White);
    setRunning(false);
}

// Checks the typed reference, sends the trim for the chosen sensor and reports the outcome in the
// status line. The selector also decides which box is read and which message title is used.
void frmTempSensorTrim::trimTemperature(std::int16_t selector) {
    const bool sensor = selector == kSensorTemperature;
    QLineEdit& reference = sensor ? *txtTempSen : *txtTempHou;
    // Comes first so that no monitoring pass is left waiting to send its own commands around the
    // trim. The monitor stays off afterwards, even when the input is rejected.
    setRunning(false);
    setStatus(QString());
    if (sensor) SetBackColor(*txtStatus, FieldColour::ColorBusy);
    SetBackColor(reference, FieldColour::WindowBackground);

    const QChar sep = ctx_.locale().decimalSeparator;
    double typed = 0;
    try {
        // Parsed as a double and narrowed later, which keeps two cases apart: text that is no
        // number is marked "?" in its box, while a number too large for a single ends the action
        // further down.
        typed = ParseNumber(reference.text().trimmed(), QStringView(&sep, 1));
    } catch (const RuntimeError&) {
        reference.setText("?");
        SetBackColor(reference, FieldColour::ColorBusy);
        setStatus("Reference temperature value?:");
        SetBackColor(*txtStatus, FieldColour::ColorBusy);
        return;
    }
    setStatus("Wait, trimming...");
    SetBackColor(*txtStatus, FieldColour::ColorBusy);
    SetBackColor(reference, FieldColour::ColorBusy);
    // Shows the busy colour before the trim exchange starts.
    reference.repaint();
    float value = 0;
    try {
        value = ToSingle(typed);
    } catch (const RuntimeError&) {
        return;  // beyond a single: the action ends here, its status line as it is
    }

    const HartResult result = TemperatureTrim(ctx_, selector, value);
    if (result != hart::SUCCESS) {
        const platform::MsgResult answer = ctx_.dialogs().message(
            {sensor ? "Kalvento Sensor temperature trim, Function aborted"
                    : "Kalvento Housing temperature trim, Function aborted",
             TemperatureRefusalText(result), platform::MsgButtons::Ok, platform::MsgIcon::None});
        // Stores the answer in the program state even though OK is the only button and nothing
        // here depends on it.
        KeepMsgAnswer(ctx_.state(), static_cast<int>(answer));
        setStatus("Function aborted");
        return;
    }
    setStatus("Trim action ready, check values, click 'Start' button.");
    SetBackColor(*txtStatus, FieldColour::White);
    SetBackColor(reference, FieldColour::WindowBackground);
    // These readings date from before the trim, so they are emptied; the next monitoring round
    // fills in new ones. The range boxes stay, as a temperature trim does not write them here.
    for (QLineEdit* b : {txtPrV[0], txtSV[0], txtPercentOfRange[0], txtCurrent[0], txtGrams[0], txtFOV})
        b->clear();
}

void frmTempSensorTrim::cmdClose_Click() {
    // Unloads by object name, so the name set in the constructor must be the one the window is
    // registered under.
    ctx_.windows().unload(objectName());
}

// Sets the stopped state directly instead of through setRunning, which would also touch the
// buttons. The waiting pass is cancelled so that it does not act on a window being closed.
void frmTempSensorTrim::Form_Unload(bool&) {
    Closing = -1;
    MonitorRunning = 0;
    ctx_.state().RunningWindows.TempTrimRunning = 0;
    cancelPass();
    startReads_.reset();
}

void frmTempSensorTrim::schedulePass(void (frmTempSensorTrim::*pass)()) {
    // Raises passRun_ and lets the timer remember the new number, so only the latest scheduled
    // pass runs. If pass 5 is waiting and another is scheduled as 6, the timer holding 5 finds 6
    // and does nothing. The zero delay returns to the event loop first, which lets a click on Stop
    // get in between.
    ctx_.clock().startTimer(0, this, [this, pass, run = ++passRun_] {
        if (run == passRun_) (this->*pass)();
    });
}
