// The recorder window's file commands: Save writes the sample store to a recorder file, Open
// reads one back and shows it, Refresh redraws the history with the scale panel's limits.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <map>
#include <string>

#include "common/NumberText.h"
#include "common/OleDate.h"
#include "common/Palette.h"
#include "common/RuntimeError.h"
#include "link/HartUnits.h"
#include "monitor/RecorderFile.h"
#include "monitor/frmRecorder.h"
#include "platform/Ansi.h"
#include "platform/AtomicFile.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "program/StartupFiles.h"

namespace {

// A fixed form for the start and end time boxes, whatever the locale; the replayed sample stamps
// use the locale's formats instead.
const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString StartFolder(const AppPaths& paths) {
    return paths.RecordDir.isEmpty() ? QDir::homePath() : paths.RecordDir;
}

QString Ansi(std::string_view bytes) {
    return platform::AnsiToUnicode(bytes);
}

}  // namespace

// Collects the header from the same live data, program state and recorder fields that
// showRecorderFile fills, so saving an opened file takes these values from that file.
RecorderFileHeader frmRecorder::fileHeader() const {
    const LiveDeviceData& live = ctx_.live();
    const ProgramState& state = ctx_.state();
    const RecorderState& rec = ctx_.recorder();
    RecorderFileHeader h;
    h.Tag = Ansi(live.HartTextInfo.Tag.view());
    h.Descriptor = Ansi(live.HartTextInfo.Descriptor.view());
    h.Message = Ansi(live.HartTextInfo.Message.view());
    h.ModelCode = state.DeviceIdentity.ModelCode;
    h.SerialNoText = state.DeviceIdentity.SerialNoText;
    h.SampleIntervalSecs = rec.SampleIntervalSecs;
    h.TempUnitText = state.TempUnitText;
    h.LowerRangeValue2 = live.Loop2Settings.LowerRangeValue2;
    h.UpperRangeValue2 = live.Loop2Settings.UpperRangeValue2;
    h.Units2Text = ctx_.image().Values.Units2Text;
    h.Offset2 = rec.Offset2;
    h.Gain2 = rec.Gain2;
    h.TransferFunctionCode2 = rec.TransferFunctionCode2;
    h.CalibCurvePoints2 = rec.CalibCurvePoints2;
    // Recipe rows count from 1 and the header's array from 0: row 1 goes to Recipes[0], row 4 to
    // Recipes[3].
    for (std::size_t r = 1; r <= 4; ++r) h.Recipes[r - 1] = rec.RecorderRecipes[r];
    return h;
}

void frmRecorder::mnuSave_Click() {
    RecorderState& rec = ctx_.recorder();
    cmdContinueLog->setEnabled(false);
    cmdPauseLog->setEnabled(false);
    setStatusColour(RgbColour(Palette::Yellow));
    rec.Paused = 0;
    // While LoggingActive is -1 the command ends here: the buttons, the status colour and the
    // pause flag have changed, but no dialog opens and nothing is written.
    if (rec.LoggingActive == -1) return;

    AppPaths& paths = ctx_.state().AppPaths;
    // A folder that cannot be made is only reported; the dialog still opens, so the user can
    // choose another place. mkpath also succeeds when the folder already exists.
    if (!paths.RecordDir.isEmpty() && !QDir().mkpath(paths.RecordDir))
        ctx_.dialogs().message({"Kalvento", "Error in creating directory !"});
    platform::FileDialog dialog;
    dialog.fileName = RecorderFileName(ctx_.samples().RecTime[0], ctx_.clock().wallClock());
    dialog.filter = "Save: (*.log)";
    dialog.folder = StartFolder(paths);
    const std::optional<QString> chosen = ctx_.dialogs().saveFile(dialog);
    // Cancel and a blank name both end the command before the remembered folder or a file is
    // touched.
    if (!chosen || chosen->trimmed().isEmpty()) return;
    const QString path = chosen->trimmed();
    // The folder is stored before the write, so the next dialog starts there even when the save
    // fails.
    paths.RecordDir = QFileInfo(path).absolutePath();
    SaveDefaultDirs(ctx_.services().dataFolder, paths);

    // Written whole beside the old file and renamed over it: a failed save keeps the old file.
    platform::AtomicFileWriter file(path);
    // The steps run in order and the first failure skips the rest, so Commit, which puts the new
    // file in place, is reached only after a complete write.
    if (!file.Open() || !file.Write(RecorderFileBytes(fileHeader(), ctx_.samples())) || !file.Commit()) {
        ctx_.dialogs().message({"Kalvento", "Error in saving to disk !"});
        return;
    }
    lblLogFile->setText(path);
    setStatusColour(RgbColour(Palette::Yellow));
}

void frmRecorder::recorderFileError(const QString& path) {
    ctx_.dialogs().message({"Kalvento, Recorder file error", ctx_.recorder().RecorderTexts[13] + path,
                            platform::MsgButtons::Ok, platform::MsgIcon::Critical});
}

// Refresh, Stop and the two options change before the dialog opens, so they stay that way after a
// cancel too; showRecorderFile brings Refresh back once a file has been read.
void frmRecorder::mnuOpen_Click() {
    cmdRefresh->setVisible(false);
    cmdStop->setEnabled(false);
    for (QRadioButton* o : Option1) o->setVisible(false);

    AppPaths& paths = ctx_.state().AppPaths;
    platform::FileDialog dialog;
    dialog.filter = "Recorder file: (*.log)";
    dialog.folder = StartFolder(paths);
    const std::optional<QString> chosen = ctx_.dialogs().openFile(dialog);
    if (!chosen) return;
    const QString path = chosen->trimmed();
    // Unlike a cancel, a blank name is reported as a file error, with no path to show.
    if (path.isEmpty()) {
        recorderFileError(QString());
        return;
    }
    paths.RecordDir = QFileInfo(path).absolutePath();
    SaveDefaultDirs(ctx_.services().dataFolder, paths);

    // The whole file is read before anything is shown: a file that fails leaves the store, the
    // boxes and the chart as they were.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        recorderFileError(path);
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got, also after a failed read, so only error() tells a cut read
    // from a whole file.
    if (file.error() != QFileDevice::NoError) {
        recorderFileError(path);
        return;
    }
    try {
        // ReadRecorderFile runs as the argument, so it has finished before showRecorderFile
        // changes anything. A RuntimeError from either one ends in the message below.
        showRecorderFile(path, ReadRecorderFile(bytes));
    } catch (const RuntimeError&) {
        recorderFileError(path);
    }
}

// Puts the header into the boxes and the shared state and the rows into the store, then replays
// the rows through the value display and draws the history. The live device data is overwritten on
// the way, because valueTexts takes its values from there.
void frmRecorder::showRecorderFile(const QString& path, const RecorderFileContents& file) {
    RecorderState& rec = ctx_.recorder();
    SampleStore& store = ctx_.samples();
    LiveDeviceData& live = ctx_.live();
    ProgramState& state = ctx_.state();
    const RecorderFileHeader& h = file.header;
    const QChar sep = ctx_.locale().decimalSeparator;

    lblLogFile->setText(path);
    rec.SettingsStale = -1;
    // shownChartRows reads these boxes, so the file's chart starts with all its rows shown.
    for (QCheckBox* c : Check1) c->setChecked(true);
    for (QLineEdit* box : {txtPreVal, txtLRange, txtURange, txtPunit, txtIout, txtTempVal, txtEleTemp})
        box->setText("-");
    Frame9->setVisible(true);
    Frame7->setVisible(true);
    uncoverDigital();
    cmdRefresh->setVisible(true);
    // The store must be filled before the replay below, which reads the samples from it and not
    // from `file.rows`.
    PutRecorderRows(file.rows, store);

    txtURange->clear();
    txtLRange->clear();
    txtTag->setText(h.Tag);
    live.HartTextInfo.Tag = platform::UnicodeToAnsi(h.Tag);
    txtDescription->setText(h.Descriptor);
    live.HartTextInfo.Descriptor = platform::UnicodeToAnsi(h.Descriptor);
    txtMessage->setText(h.Message);
    live.HartTextInfo.Message = platform::UnicodeToAnsi(h.Message);
    txtSRNo->setText(h.SerialNoText);
    state.DeviceIdentity.SerialNoText = h.SerialNoText;
    txtLoop2Unit->setText(h.Units2Text);
    state.TempUnitText = h.TempUnitText;
    txtSenTempUnit->setText(h.TempUnitText);
    txtEleTempUnit->setText(h.TempUnitText);
    txtLoop2LRV->setText(SingleText(h.LowerRangeValue2, sep));
    txtLoop2URV->setText(SingleText(h.UpperRangeValue2, sep));
    txtURange2->setText(txtLoop2URV->text());
    live.Loop2Settings.UpperRangeValue2 = h.UpperRangeValue2;
    txtLRange2->setText(txtLoop2LRV->text());
    live.Loop2Settings.LowerRangeValue2 = h.LowerRangeValue2;
    txtPunit2->setText(h.Units2Text);
    ctx_.image().Values.Units2Text = h.Units2Text;
    state.DeviceIdentity.ModelCode = h.ModelCode;
    rec.SampleIntervalSecs = h.SampleIntervalSecs;
    cmbTimeScale->setEditText(RecorderIntervalText(h.IntervalValue));
    rec.Offset2 = h.Offset2;
    rec.Gain2 = h.Gain2;
    rec.TransferFunctionCode2 = h.TransferFunctionCode2;
    rec.CalibCurvePoints2 = h.CalibCurvePoints2;
    // The reverse of the shift in fileHeader: Recipes[0] goes to row 1 and Recipes[3] to row 4,
    // while row 0 is left as it is.
    for (std::size_t r = 1; r <= 4; ++r) {
        const RecorderRecipe& from = h.Recipes[r - 1];
        RecorderRecipe& to = rec.RecorderRecipes[r];
        to.RecipeName = from.RecipeName;
        to.LRV = from.LRV;
        to.URV = from.URV;
        to.UnitLoop = from.UnitLoop;
        to.Offset = from.Offset;
        to.Gain = from.Gain;
        to.TransferFunctionCode = from.TransferFunctionCode;
        to.CalibCurvePoints = from.CalibCurvePoints;
    }
    // A file without a unit for the second loop does not uncover that loop's fields.
    if (!h.Units2Text.isEmpty()) uncoverLoop2();
    Picture1->update();
    // Extremes left from earlier samples are dropped before the file's rows are replayed.
    rec.Extremes.reset();

    // Every row passes through the value display, as recording shows its samples; the boxes
    // take their final texts once.
    std::map<std::string, QString> boxes;
    // Gives the text a box will have: the pending one if a row has set it, else what the widget
    // shows. The widgets change only after the loop, so reading them alone would miss the current
    // row's recipe limits.
    const auto box = [&](const char* name, QLineEdit* widget) {
        const auto it = boxes.find(name);
        return it != boxes.end() ? it->second : widget->text();
    };
    const QString stampForm = ctx_.locale().shortDateFormat + " " + ctx_.locale().timeFormat;
    const RecSamples& s = store.RecSamples;
    // The second limit keeps k inside the store's arrays when the file has more rows than there
    // are slots.
    for (std::size_t k = 0; k < file.rows.size() && k <= std::size_t(SampleStore::kLastSlot); ++k) {
        // Follows the replay, so after three rows it stands at 2; the end time and the scroll bar
        // below rely on that.
        store.RecLastIndex = std::int32_t(k);
        const int r = s.RspInx[k];
        const RecorderRecipe& recipe = rec.RecorderRecipes[std::size_t(r)];
        boxes["txtURange"] = boxes["txtLoop1URV"] = SingleText(recipe.URV, sep);
        boxes["txtLRange"] = boxes["txtLoop1LRV"] = SingleText(recipe.LRV, sep);
        boxes["txtRecipe"] = recipe.RecipeName;
        const QString unit = HartUnitText(recipe.UnitLoop);
        boxes["txtPunit"] = boxes["txtLoop1Unit"] = unit;
        live.DynamicVariables.PVUnitsCode = recipe.UnitLoop;
        live.SensorInfo.SenUnit = platform::UnicodeToAnsi(unit);

        // The stored sample takes the place of a device reading, so the display code works as it
        // does for a live one.
        live.DynamicVariables.PVValue = s.L1Value[k];
        live.DynamicVariables.SVValue = s.SenTemp[k];
        live.DynamicVariables.TVValue = s.EleTemp[k];
        live.Loop2Values.PV2Value = s.L2Value[k];
        live.DynamicVariables.LoopCurrent = s.L1_mA[k];
        live.Loop2Values.Loop2Current = s.L2_mA[k];
        live.Cmd198States.DigitalInputs = {s.DI1[k], s.DI2[k], s.DI3[k]};
        live.Cmd198States.DigitalOutputs = {s.DO1[k], s.DO2[k], s.DO3[k]};
        rec.CurrentRecipe = std::int16_t(r);
        // RecTime holds OLE dates: the whole part counts days and the fraction is the time of day,
        // so .25 means 06:00.
        rec.LastSampleStamp = DateTimeOfOleDate(store.RecTime[k]).toString(stampForm);
        for (const auto& [name, text] : valueTexts(box("txtLRange", txtLRange), box("txtURange", txtURange),
                                                   txtLRange2->text(), txtURange2->text()))
            boxes[name] = text;
    }
    for (const auto& [name, text] : boxes) setText(name.c_str(), text);

    mnuSave->setEnabled(true);
    const auto stampText = [&](int i) { return DateTimeOfOleDate(store.RecTime[std::size_t(i)]).toString(kStampFormat); };
    txtStartTime->setText(stampText(0));
    txtStartTime2->setText(txtStartTime->text());
    txtNowTime->setText(stampText(store.RecLastIndex));
    txtNowTime2->setText(txtNowTime->text());
    // The scroll bar must be set before the refresh, because HScrSelaa_Change takes the end of the
    // view from its value.
    setHistoryScroll();
    cmdRefresh->setVisible(true);
    // Comes last because the redraw may change boxes set above: the recipe and range boxes take
    // the oldest drawn sample's recipe, and the end time becomes "-" when the view runs past the
    // first sample.
    cmdRefresh_Click();
}

void frmRecorder::cmdRefresh_Click() {
    // The limits are read first, since HScrSelaa_Change computes the plot positions from the
    // recorder's scale.
    ReadScalePanel();
    HScrSelaa_Change();
}
