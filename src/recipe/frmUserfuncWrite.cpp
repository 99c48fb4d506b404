// The recipe window's download: the recipe of the point table (or the linear view) written into
// its record in the transmitter's memory, the unit check, the unit write, the transfer-function
// writes of the calculation-mode list, and the recipe choice.

#include <QSignalBlocker>
#include <cmath>

#include "common/ByteOrder.h"
#include "common/NumberText.h"
#include "configwin/WriteTries.h"
#include "image/DeviceExchange.h"
#include "link/DeviceMemoryValues.h"
#include "link/MemoryMap.h"
#include "link/clsComm.h"
#include "platform/Ansi.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeDownload.h"
#include "recipe/RecipeUpload.h"
#include "recipe/RecipeWindowValues.h"
#include "recipe/UiRecipeBoxes.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiControls.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"
#include "ui/frmWait.h"

namespace {

using namespace FieldColour;


constexpr std::int32_t kMemoryRoadFrom = 20100112;
constexpr std::int32_t kRangeWrittenAfter = 20121114;
constexpr std::int32_t kWideMaskFrom = 20160616;
constexpr std::int16_t kConsistency = 28;
constexpr int kCustomUnit = 247;
constexpr int kGainZeroText = 1133, kGainZeroTitle = 1134;

// The first failed write of a download, for the note that ends it.
struct FirstFailure {
    QString what;
    void note(const QString& field, HartResult r) {
        if (r != hart::SUCCESS && what.isEmpty()) what = QString("%1 (result %2)").arg(field).arg(r);
    }
    QString text() const { return what.isEmpty() ? QString() : "Download incomplete: writing " + what + " failed."; }
};

// The unit code of a list position under a mask; -1 for no code. Other masks: none at all.
std::optional<int> MaskUnitCode(std::int16_t mask, int position) {
    static const std::array<int, 11> codes{240, 241, 242, 243, 244, 57, 139, 148, 49, 247, 97};
    int offered = 0, typed = -1;
    switch (mask) {
    case 223: offered = 7; break;
    case 735: offered = 8; break;
    case 3807: offered = 10; typed = 247; break;
    case 7903: offered = 11; typed = 247; break;
    default: return std::nullopt;
    }
    if (position < 0) return typed;
    return position < offered ? codes[std::size_t(position)] : -1;
}

}  // namespace

void frmUserfunc::CheckUnitsMask(std::int16_t useLinearList) {
    DeviceMemoryValues& m = ctx_.memoryValues();
    if (m.FirmwareDate < kWideMaskFrom && m.NkUnitsMask > 735) {
        m.NkUnitsMask = 735;
        std::array<std::uint8_t, 2> b{};
        bytes::PutLE(b, 2, std::uint16_t(735));
        WriteConfigBlock(ctx_, Mem::NkUnitsMask.address, 2, b);
        FillList(*cmbUnits, {"FTU", "NTU", "FNU", "mg/l", "g/dm3", "%", "ppm", "%Cs"});
        cmbUnits->setPlaceholderText(QString());
        SelectEntry(*cmbUnits, 0);
        SetBackColor(*cmbUnits, ColorBusy);
        ctx_.dialogs().message({"Unit selection NA!",
                                "Unknown unit selection (NkUnitsMask), unit swithed to default unit (FTU).",
                                platform::MsgButtons::Ok, platform::MsgIcon::Critical});
        ShowRecipeUnits();
    }
    const QComboBox& list = useLinearList == -1 ? *cmbUnits_Linear : *cmbUnits;
    if (const std::optional<int> code = MaskUnitCode(m.NkUnitsMask, list.currentIndex()))
        ctx_.live().PrimaryOutputInfo.RangeUnitsCode = std::int16_t(*code);
}

void frmUserfunc::refuseUnit() {
    txtNote->setText("NA!");
    SetBackColor(*txtNote, ColorError);
    ctx_.dialogs().message({"Unit NA!",
                            "Unit not available / unknown with the current unit selection! Please select another one.",
                            platform::MsgButtons::Ok, platform::MsgIcon::Critical});
    SetBackColor(*cmbUnits, ColorError);
}

void frmUserfunc::WriteRecipeUnit(std::int16_t unitCode, std::int32_t recordBase, std::int16_t useLinearList) {
    const DeviceMemoryValues& m = ctx_.memoryValues();
    if (unitCode == -1) {
        refuseUnit();
        return;
    }
    const std::int32_t address = recordBase + RecipeOffset::ReadPvUnitsCode;
    HartResult r = hart::SUCCESS;
    if (m.NkUnitsMask == 223 || m.NkUnitsMask == 735) {
        if (unitCode == kCustomUnit || unitCode == 49) return;
        r = WriteRecordByte(ctx_, address, unitCode);
    } else if (m.NkUnitsMask == 3807 || m.NkUnitsMask == 7903) {
        r = WriteRecordByte(ctx_, address, unitCode);
        if (r == hart::SUCCESS && unitCode == kCustomUnit) {
            const QComboBox& list = useLinearList == -1 ? *cmbUnits_Linear : *cmbUnits;
            const QString text = ListText(list).trimmed().left(8).toUpper();
            if (ctx_.state().SelectedLoop == 1) {
                ctx_.live().UserUnit_text = platform::UnicodeToAnsi(text);
                ctx_.comm().haCommand(177);
            } else {
                ctx_.memoryValues().UnitsTxt2 = text;
                WriteUnitsTxt2(ctx_, text);
            }
            ShowUserUnit();
        }
    } else {
        return;
    }
    if (r == 72) {
        ctx_.dialogs().message({"Note", "No access to transmitter. Write protect is set: 'ON' "});
        ctx_.comm().haCommand(15);
        HideBusyWindow(ctx_.windows());
    }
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
    ShownRecipe = std::uint8_t(*recipe);
    return RecordBase(ShownRecipe);
}

QString frmUserfunc::WriteUserPValues() {
    ProgramState& state = ctx_.state();
    const DeviceMemoryValues& m = ctx_.memoryValues();
    LiveDeviceData& live = ctx_.live();
    SetBackColor(*cmbUnits, White);
    ShowBusyWindow(ctx_.windows());
    frmWait* wait = ctx_.windows().load<frmWait>();
    wait->setSendArrow(false);
    wait->setReceiveArrow(false);
    const std::optional<std::int32_t> record = writtenRecord();
    if (!record) {
        HideBusyWindow(ctx_.windows());
        return "NA!";
    }
    const std::int32_t base = *record;
    const bool table = cmbCalMode->currentIndex() != kCalModeLinear;
    // The values and the unit are checked before anything is written: a box that holds no
    // number, or a recipe without a unit code, is refused.
    if (table) {
        std::vector<QLineEdit*> boxes{txtRecipeOffset};
        if (m.FirmwareDate > kRangeWrittenAfter && m.MeasType == kConsistency)
            boxes.insert(boxes.end(), {txtRecipeURV, txtRecipeLRV});
        if (!AllNumbers(boxes)) {
            HideBusyWindow(ctx_.windows());
            txtNote->setText("Nothing written: a value box holds no number.");
            SetBackColor(*txtNote, ColorBusy);
            return "NA!";
        }
        CheckUnitsMask(0);
        if (live.PrimaryOutputInfo.RangeUnitsCode == -1) {
            HideBusyWindow(ctx_.windows());
            refuseUnit();
            return "NA!";
        }
    }
    FirstFailure failed;
    const auto note = [&failed](const QString& what, HartResult r) { failed.note(what, r); };

    note("the name", WriteRecordName(ctx_, base + RecipeOffset::RecipeName, txtRecipeName->text()));
    state.DelaySecs = 2;
    WaitSeconds(ctx_);
    if (table) {
        const int steps = int(std::lround(NumberOf(*txtUserPoint))) + 5;
        for (auto [box, offset] : {std::pair{txtRecipeOffset, RecipeOffset::OffsetValue},
                                   std::pair{txtRecipeGain, RecipeOffset::GainValue}}) {
            const HartResult r = WriteRecordFloat(ctx_, base + offset, NumberOf(*box));
            note(box == txtRecipeOffset ? "the offset" : "the gain", r);
            if (r == hart::SUCCESS) SetBackColor(*box, TableColour::WindowBackground);
        }
        wait->setGauge(100.0 / steps);
        wait->setSendArrow(true);
        if (m.FirmwareDate > kRangeWrittenAfter && m.MeasType == kConsistency) {
            note("the upper range value", WriteRecordFloat(ctx_, base + RecipeOffset::UpperRangeValue, NumberOf(*txtRecipeURV)));
            note("the lower range value", WriteRecordFloat(ctx_, base + RecipeOffset::LowerRangeValue, NumberOf(*txtRecipeLRV)));
        }
        live.PrimaryOutputInfo.TransferFunctionCode = std::int16_t(cmbLinFunc->currentIndex() + 4);
        txtNote->setText(" Writing TransferFunctionCode...");
        note("the transfer function",
             WriteRecordByte(ctx_, base + RecipeOffset::TransferFunctionCode, live.PrimaryOutputInfo.TransferFunctionCode));
        const int points = std::clamp(int(std::lround(NumberOf(*txtUserPoint))), 0, kRows);
        live.UserCalibration.CalibCurvePoints = std::int16_t(points);
        txtNote->setText(" Writing User Points...");
        note("the point count", WriteRecordByte(ctx_, base + RecipeOffset::CalibCurvePoints, points));
        int step = 2;
        wait->setGauge(step * 100.0 / steps);
        wait->setSendArrow(false);
        for (int i = 0; i < points; ++i) {
            txtNote->setText(" Writing User Points values...");
            live.UserCalibration.UserPointIndex[1] = std::int16_t(i + 1);
            const float x = NumberOf(*txtCons[std::size_t(i)]);
            const float y = NumberOf(*txtOffset[std::size_t(i)]);
            live.UserCalibration.CalibCurve[std::size_t(i)] = x;
            live.UserCalibration.CalibCurve[std::size_t(i + 17)] = y;
            note(QString("X of point %1").arg(i), WriteRecordFloat(ctx_, base + RecipeOffset::CurveX(i), x));
            const HartResult r = WriteRecordFloat(ctx_, base + RecipeOffset::CurveY(i), y);
            note(QString("Y of point %1").arg(i), r);
            if (r != hart::SUCCESS) {
                step = 0;
                txtNote->setText(txtNote->text() + QString("Point: %1 Error: %2").arg(i).arg(r));
            } else {
                ++step;
                txtNote->setText(txtNote->text() + QString("Point: %1 Ok").arg(i));
            }
            wait->setGauge(std::min(100.0, step * 100.0 / steps));
            wait->setSendArrow(step % 2 != 0);
        }
        WriteRecipeUnit(live.PrimaryOutputInfo.RangeUnitsCode, base, 0);
    } else {
        live.PrimaryOutputInfo.TransferFunctionCode = 0;
        note("the transfer function", WriteRecordByte(ctx_, base + RecipeOffset::TransferFunctionCode, 0));
        live.PrimaryOutputInfo.RangeUnitsCode = 240;
        note("the unit", WriteRecordByte(ctx_, base + RecipeOffset::ReadPvUnitsCode, 240));
    }
    HideBusyWindow(ctx_.windows());
    wait->setGauge(0);
    return failed.text();
}

QString frmUserfunc::downloadByHart() {
    LiveDeviceData& live = ctx_.live();
    PrimaryOutputInfo& out = live.PrimaryOutputInfo;
    UserCalibration& cal = live.UserCalibration;
    const bool table = cmbCalMode->currentIndex() != kCalModeLinear;
    // Command 44 takes the unit by its text; a unit without a code is refused before anything
    // is sent.
    const std::int16_t unit = table ? HartRoadUnitCode(ListText(*cmbUnits).trimmed()) : std::int16_t(240);
    if (unit == -1) {
        refuseUnit();
        return "NA!";
    }
    ShowBusyWindow(ctx_.windows());
    frmWait* wait = ctx_.windows().load<frmWait>();
    wait->setSendArrow(false);
    wait->setReceiveArrow(false);
    FirstFailure failed;
    const auto append = [this](const QString& text) { txtNote->setText(txtNote->text() + text); };
    WriteTries transferTries;  // three tries, each failure told on the note
    transferTries.failureText = QString("  Error no. ");
    transferTries.pauseAfterFailure = true;
    if (table) {
        cal.CalibCurvePoints = std::int16_t(std::clamp(int(std::lround(NumberOf(*txtUserPoint))), 0, kRows));
        txtNote->setText(" Writing User Points...");
        HartResult r = ctx_.comm().haCommand(166);
        append(r == hart::SUCCESS ? QString("Ok.") : QString("Error no. %1").arg(r));
        failed.note("the point count", r);
        wait->setGauge(0);
        int good = 0;
        for (int i = 0; i < cal.CalibCurvePoints; ++i) {
            txtNote->setText(" Writing User Points values...");
            cal.UserPointIndex[1] = std::int16_t(i + 1);
            cal.UserPointX = cal.CalibCurve[std::size_t(i)] = NumberOf(*txtCons[std::size_t(i)]);
            cal.UserPointY = cal.CalibCurve[std::size_t(i + 17)] = NumberOf(*txtOffset[std::size_t(i)]);
            r = ctx_.comm().haCommand(143);
            failed.note(QString("point %1").arg(i), r);
            if (r != hart::SUCCESS) {
                append(QString("Point: %1 Error: %2").arg(i).arg(r));
                good = 0;
            } else {
                append(QString("Point: %1 Ok").arg(i));
                ++good;
            }
            wait->setGauge(good * 100.0 / 18);
            wait->setSendArrow(i % 2 != 0);
        }
        out.TransferFunctionCode = std::int16_t(cmbLinFunc->currentIndex() + 244);
        txtNote->setText(" Writing selected transfer function...  ");
        r = TryWrite(ctx_, transferTries, [this] { return ctx_.comm().haCommand(47); }, append);
        if (r == hart::SUCCESS) append("Ok");
        failed.note("the transfer function", r);
    } else {
        out.TransferFunctionCode = 0;
        failed.note("the transfer function", ctx_.comm().haCommand(47));
    }
    out.RangeUnitsCode = unit;
    WriteTries units;
    units.protectNote = QString("No access to transmitter. Write protect is set: 'ON' ");
    units.failureText = QString("Wait, new reading, status: ");
    const HartResult r = TryWrite(ctx_, units, [this] { return ctx_.comm().haCommand(44); },
                                  [this](const QString& text) { txtNote->setText(text); });
    if (r == hart::SUCCESS) SetBackColor(*cmbUnits, ColorWritten);
    if (r == hart::IN_WRITE_PROTECT_MODE) ctx_.comm().haCommand(15);
    failed.note("the unit", r);
    HideBusyWindow(ctx_.windows());
    wait->setGauge(0);
    return failed.text();
}

void frmUserfunc::setDownloadRunning(bool running) {
    for (QWidget* c : std::initializer_list<QWidget*>{cmdAccept, cmdRead, cmdWOG, cmbRecipeControl, cmbCalMode,
                                                      cmdTest, cmdClose})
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
        if (NumberOf(*txtRecipeGain) == 0.0f) {
            ctx_.dialogs().message({ctx_.text(kGainZeroTitle), ctx_.text(kGainZeroText), platform::MsgButtons::Ok,
                                    platform::MsgIcon::Critical});
            return;
        }
        const BusyPointer hourglass;
        txtNote->setText("-");
        SetBackColor(*txtNote, White);
        TestRunning = 0;
        setDownloadEnabled(false);
        setDownloadRunning(true);
        ReadFirmwareDate();
        const bool memoryRoad = ctx_.memoryValues().FirmwareDate >= kMemoryRoadFrom;
        const LinkSequence sequence(ctx_);
        const QString failure = memoryRoad ? WriteUserPValues() : downloadByHart();
        if (sequence.stopped()) {
            txtNote->setText(LostLinkText() + " The recipe was not written completely.");
            SetBackColor(*txtNote, ColorBusy);
        } else if (failure == "NA!") {
            // refused before anything was written: the note says so already
        } else if (!failure.isEmpty()) {
            txtNote->setText(failure);
            SetBackColor(*txtNote, ColorBusy);
        } else if (memoryRoad) {
            CopyCurrentCalibParameters();
            cmdAccept_Click();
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
        setDownloadEnabled(false);
    } catch (const RuntimeError& e) {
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
        frmWait* wait = ctx_.windows().load<frmWait>();
        wait->setSendArrow(false);
        wait->setReceiveArrow(false);
        txtRecipeName->clear();
        const int position = cmbRecipeControl->currentIndex();
        LiveDeviceData& live = ctx_.live();
        if (ctx_.state().SelectedLoop == 1) {
            static const std::array<int, 6> control{128, 64, 1, 2, 3, 4};
            if (position >= 0 && position < int(control.size()))
                WriteRecordByte(ctx_, Mem::RecipeControlMode.address, control[std::size_t(position)]);
            // Point 1 of the user curve read and written back unchanged, so the transmitter
            // takes up the recipe now in use.
            live.UserCalibration.UserPointIndex[0] = 1;
            if (ctx_.comm().haCommand(142) == hart::SUCCESS) {
                live.UserCalibration.UserPointX = live.UserCalibration.CalibCurve[0];
                live.UserCalibration.UserPointY = live.UserCalibration.CalibCurve[17];
                live.UserCalibration.UserPointIndex[1] = 1;
                const HartResult r = ctx_.comm().haCommand(143);
                txtNote->setText(r == hart::SUCCESS ? QString("Refresh-R   Ok...")
                                                    : QString("Refres-W  Error: %1").arg(r));
            }
            ActiveRecipe = std::uint8_t(std::clamp(ReadActiveRecipe(ctx_, MemValueText), 0, 255));
            if (ActiveRecipe >= 1 && ActiveRecipe <= 4) setCaptionFor(ActiveRecipe);
        } else if (ctx_.state().SelectedLoop == 2) {
            if (position == 0 || position == 1) WriteRecordByte(ctx_, Mem::Pv2RecipeControl.address, position + 5);
            ActiveRecipe = std::uint8_t(ReadPv2ActiveRecipe(ctx_));
            if (ActiveRecipe == 5 || ActiveRecipe == 6) setCaptionFor(ActiveRecipe);
        }
        // Firmware before the recipe records takes the recipe through the user-curve commands.
        if (ctx_.memoryValues().FirmwareDate >= kMemoryRoadFrom)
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
    const platform::MsgResult answer = ctx_.dialogs().message({"Display mode setting", "Display mode " + caption + "?",
                                               platform::MsgButtons::OkCancel, platform::MsgIcon::Question});
    if (answer != platform::MsgResult::Ok) {
        ctx_.dialogs().message({"Cancel", "Cancel", platform::MsgButtons::Ok, platform::MsgIcon::Information});
        return;
    }
    if (WriteRecordByte(ctx_, Mem::Pv2DisplayMode.address, index) != hart::SUCCESS)
        ctx_.dialogs().message({"Display mode write function failed", "Fail!", platform::MsgButtons::Ok,
                                platform::MsgIcon::Critical});
    else
        ctx_.dialogs().message({"Display mode: " + QString::number(index), "Ok!", platform::MsgButtons::Ok,
                                platform::MsgIcon::Information});
}

void frmUserfunc::ActivateUSERTransferFunction() {
    ShowBusyWindow(ctx_.windows());
    frmWait* wait = ctx_.windows().load<frmWait>();
    wait->setSendArrow(false);
    wait->setReceiveArrow(false);
    HartResult r = hart::SUCCESS;
    const std::optional<std::int32_t> record = writtenRecord();
    if (!record) {
        // the note says so
    } else if (cmbCalMode->currentIndex() != kCalModeLinear) {
        wait->setSendArrow(true);
        wait->setGauge(50);
        const std::int16_t code = std::int16_t(cmbLinFunc->currentIndex() + 4);
        ctx_.live().PrimaryOutputInfo.TransferFunctionCode = code;
        txtNote->setText(QString(" Writing TransferFunctionCode = %1 (USER)...").arg(code));
        r = WriteRecordByte(ctx_, *record + RecipeOffset::TransferFunctionCode, code);
        if (r == hart::SUCCESS) txtNote->clear();
    } else {
        txtNote->clear();
    }
    HideBusyWindow(ctx_.windows());
    wait->setGauge(0);
}

void frmUserfunc::ChangeToLinearTF() {
    ShowBusyWindow(ctx_.windows());
    frmWait* wait = ctx_.windows().load<frmWait>();
    wait->setSendArrow(false);
    wait->setReceiveArrow(false);
    // The linear range always goes to recipe 1 of the first loop; the second loop's to its
    // active recipe.
    std::optional<int> recipe;
    if (ctx_.state().SelectedLoop == 1) recipe = 1;
    else if (ctx_.state().SelectedLoop == 2 && (ActiveRecipe == 5 || ActiveRecipe == 6)) recipe = ActiveRecipe;
    if (!recipe) {
        txtNote->setText("Nothing written: no recipe is chosen.");
        SetBackColor(*txtNote, ColorBusy);
    } else {
        ShownRecipe = std::uint8_t(*recipe);
        if (cmbCalMode->currentIndex() == kCalModeLinear) {
            wait->setSendArrow(true);
            wait->setGauge(50);
            ctx_.live().PrimaryOutputInfo.TransferFunctionCode = 0;
            txtNote->setText(" Writing TransferFunctionCode = 0...");
            const HartResult r = WriteRecordByte(ctx_, RecordBase(ShownRecipe) + RecipeOffset::TransferFunctionCode, 0);
            wait->setSendArrow(false);
            if (r == hart::SUCCESS) txtNote->clear();
        } else {
            txtNote->clear();
        }
    }
    HideBusyWindow(ctx_.windows());
    wait->setGauge(0);
}
