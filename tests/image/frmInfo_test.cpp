/*
 * Opens the transmitter information window on a simulated link and checks what its boxes show when
 * the values come from the transmitter, from a configuration file, or from neither. The window
 * picks its source and captions as it opens, so simulator state, mode flags and language must be
 * set before open(). Uploading and printing are then started by pressing the window's buttons.
 * Further tests compare widget positions, and print the report into a text capture or a PDF file
 * whose words are read back.
 */
#include <gtest/gtest.h>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "TestPaths.h"
#include "image/QStringPrinter.h"
#include "image/frmInfo.h"
#include "link/HartUnits.h"
#include "link/LanguageTable.h"
#include "link/SimLinkFixture.h"
#include "platform/QtLinePrinter.h"
#include "program/ConfigImage.h"
#include "support/CaptureLinePrinter.h"
#include "support/PdfWords.h"
#include "support/UserInput.h"
#include "support/WidgetPlaces.h"

namespace {

using testkit::CaptureLinePrinter;
using testkit::ForwardingPrinter;

class InfoWindow : public linktest::SimLink {
protected:
    InfoWindow() {
        sim.state().selectionCode = "NKMNS211H0T137TA        ";
        // The tests look for this number in the device ID box and again in the printed report.
        sim.state().identity.deviceId = 123456;
        addressTheTransmitter();
    }
    // Showing the window reads the values only when it is first opened. A second call on an open
    // window brings it forward and sends nothing.
    frmInfo* open() { return ctx->windows().show<frmInfo>(); }
    // Finds a text box by its object name. An unknown name adds a test failure besides giving an
    // empty text, so a misspelt name cannot pass where an empty box is expected.
    QString box(const char* name) const {
        auto* w = ctx->windows().find<frmInfo>()->findChild<QLineEdit*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w ? w->text() : QString();
    }
    void click(const char* name) { testkit::Press(ctx->windows().find<frmInfo>()->findChild<QPushButton*>(name)); }
    // The English language file we ship, as the program loads it.
    void useShippedEnglish() {
        // A failing ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        QFile shipped(QString(TEST_SOURCE_DIR) + "/lang/Nk-Gb.txt");
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        // The file is copied to the program folder first, since that is where LoadLanguageFile
        // looks for it, and the language index must be set before the load.
        writeProgramFile("Nk-Gb.txt", shipped.readAll());
        ctx->language().LangIndex = 0;
        ASSERT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    }
    // The number of writes seen on the link. If it does not change across an action, that action
    // sent nothing to the transmitter.
    std::size_t requests() const { return tap->writes.size(); }
};

TEST_F(InfoWindow, OnlineReadsTheTransmitterWhenItOpens) {
    frmInfo* w = open();
    EXPECT_EQ(box("txtResponse"), "Values read from the transmitter");
    EXPECT_FALSE(w->fraOff_Line->isVisible());
    EXPECT_EQ(box("txtDeviceID"), "123456");
    EXPECT_EQ(box("txtManu"), "TERVIK  ");
    EXPECT_EQ(box("txtSelection"), "NKMNS211H0T137TA        ");
    // The construction texts come from single characters of the selection code: the eleventh, T,
    // gives the cable inlet, and the fourteenth, 7, the LED type.
    EXPECT_EQ(box("txtCableInlet"), "T:  M12, IP67");
    EXPECT_EQ(box("txtLedType"), "7:  880nm");
    EXPECT_EQ(box("txtOpTimeUnit"), " h");
    EXPECT_EQ(box("txtType"), "NKM");
    EXPECT_EQ(box("txtCPUFirmwareRev"), QString::number(sim.state().firmwareDate()));
    EXPECT_GT(requests(), 0u);
    // Shown again while open: brought to the front, nothing read.
    const std::size_t before = requests();
    open();
    EXPECT_EQ(requests(), before);
}

// A read-out that lost the transmitter is not shown as a read, nor are the previous
// transmitter's values shown as this one's.
TEST_F(InfoWindow, AReadThatLostTheTransmitterShowsTheFailureAndNoValues) {
    ctx->live().HartIdentity.DeviceID = 999;  // the previous transmitter's
    ctx->live().DeviceInfo.CPU_ID = "OLD CPU";
    // Only commands 0 and 180 stay silent and the others are answered. That is enough for the
    // opening read to count as failed, and every box checked below stays empty, even for the CPU
    // ID, which was read.
    sim.inject(sim::Fault::silent(), sim::Trigger::onCommand(0));
    sim.inject(sim::Fault::silent(), sim::Trigger::onCommand(180));
    frmInfo* w = open();
    EXPECT_EQ(box("txtResponse"), "No answer from the transmitter: the values could not all be read");
    EXPECT_TRUE(w->txtResponse->styleSheet().contains("yellow"));
    EXPECT_EQ(box("txtDeviceID"), "");
    EXPECT_EQ(box("txtCPU_ID"), "");
    EXPECT_EQ(box("txtSelection"), "");
    // The busy window must also be hidden after a failed read, or it would stay in front of the
    // message.
    EXPECT_FALSE(ctx->windows().find("frmWait")->isVisible());

    // The upload clears first: what was read shows, what was not shows its reset value.
    testkit::Press(w->cmdReadAll);
    EXPECT_EQ(box("txtResponse"), "No answer from the transmitter: the values could not all be read");
    EXPECT_EQ(box("txtDeviceID"), "0");
    EXPECT_EQ(box("txtCPU_ID"), "4711");  // read: the link was lost on command 0 and 180 only
    sim.clearFaults();
    testkit::Press(w->cmdReadAll);
    // A successful upload shows "-" and not the "Values read from the transmitter" of the opening.
    EXPECT_EQ(box("txtResponse"), "-");
    EXPECT_EQ(box("txtDeviceID"), "123456");
}

TEST_F(InfoWindow, TakesItsCaptionsFromTheLanguageTable) {
    // The table has to be loaded before the window opens. In the test folder's table the text with
    // number n reads "Tn", so a caption tells which entry it was taken from.
    ASSERT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    frmInfo* w = open();
    EXPECT_EQ(w->windowTitle(), "T433");
    EXPECT_EQ(w->lblCap[17]->text(), "T435");
    EXPECT_EQ(w->cmdPrint->text(), "T469");
    EXPECT_EQ(w->lblCap[12]->text(), "I/O module No.:");  // layout caption in every language
    EXPECT_EQ(w->lblRevNumber->text(), "RX418 rev.9");
    frmInfo probe(*ctx);
    EXPECT_TRUE(
        platform::ApplyTextBlock(probe, frmInfo::TextBlock(), [](int) { return QString(); }).isEmpty());
}

TEST_F(InfoWindow, OfflineWithoutAFileShowsNothingAndReadsNothing) {
    ctx->live().HartIdentity.DeviceID = 999;  // a transmitter read earlier
    ctx->state().OfflineMode = 1;
    frmInfo* w = open();
    EXPECT_TRUE(w->fraOff_Line->isVisible());
    // The file name stands between two blanks inside the quotes, so an empty name leaves the two
    // blanks together.
    EXPECT_EQ(box("txtResponse"), "Values read from saved file:  '  '");
    EXPECT_TRUE(w->txtResponse->styleSheet().contains("yellow"));
    EXPECT_EQ(box("txtDeviceID"), "");
    EXPECT_EQ(box("txtSelection"), "");
    // Offline, opening the window must not touch the link at all, although the simulated
    // transmitter would answer.
    EXPECT_EQ(requests(), 0u);
}

// "Min" and "Max" each over its own column of the process values.
TEST_F(InfoWindow, TheMinAndMaxHeadingsStandOverTheirColumns) {
    frmInfo* w = open();
    // Activating the layout puts the widgets in their final places now. Without it the positions
    // compared below could still be those from before the layout was done.
    w->layout()->activate();
    EXPECT_EQ(w->lblCap[45]->text(), "Min");
    EXPECT_EQ(w->lblMaxHeading->text(), "Max");
    for (QLineEdit* min : {w->txtPSmin, w->txtPStempMin, w->txtCaseTempMin})
        EXPECT_TRUE(places::StandsOver(*w->lblCap[45], *min)) << min->objectName().toStdString();
    for (QLineEdit* max : {w->txtPSmax, w->txtPStempMax, w->txtCaseTempMax})
        EXPECT_TRUE(places::StandsOver(*w->lblMaxHeading, *max)) << max->objectName().toStdString();
}

// The general and the sensor sections' values start at one x, in English and in the texts of
// the language table, whose captions are of other lengths.
TEST_F(InfoWindow, TheSectionsShareOneLabelColumn) {
    // The first pass uses the built-in English captions, the second those of the table. The window
    // is unloaded in between because an open one would only be brought forward with its old
    // captions.
    for (const bool table : {false, true}) {
        if (table) {
            ctx->windows().unload("frmInfo");
            ASSERT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
        }
        frmInfo* w = open();
        w->layout()->activate();
        // The positions are mapped to the window, since coordinates inside different sections
        // could not be compared directly.
        for (QLineEdit* box : {w->txtSelection, w->txtFinal, w->txtCableInlet})
            EXPECT_EQ(box->mapTo(w, QPoint()).x(), w->txtManu->mapTo(w, QPoint()).x())
                << box->objectName().toStdString() << (table ? " with the language table" : "");
    }
}

// Off line the frame lies over the upload button and hides it: the window looks the same as
// without the button.
TEST_F(InfoWindow, OfflineTheOffLineFrameHidesTheUploadButton) {
    ctx->state().OfflineMode = 1;
    frmInfo* w = open();
    w->layout()->activate();
    ASSERT_TRUE(w->fraOff_Line->isVisible());
    const QRect button = w->cmdReadAll->geometry();
    EXPECT_TRUE(w->fraOff_Line->geometry().contains(button));
    // A picture of the button's place with the frame over it, to be compared with the same place
    // once the button is hidden.
    const QImage covered = w->grab(button).toImage();
    // A hidden widget normally gives up its place in the layout. The others would then move and
    // the two pictures would differ for that reason alone, so the button is told to keep its place
    // before it is hidden.
    QSizePolicy keepPlace = w->cmdReadAll->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    w->cmdReadAll->setSizePolicy(keepPlace);
    w->cmdReadAll->hide();
    EXPECT_EQ(covered, w->grab(button).toImage());
}

TEST_F(InfoWindow, UploadWithoutATransmitterShowsTheResetValues) {
    // With the port closed no exchange can succeed, so what the upload leaves behind is the reset
    // values alone.
    ctx->serial().CommClose(linktest::kPort);
    ctx->state().OfflineMode = 1;
    // Values as a transmitter read earlier would have left them. Each must be gone after the
    // upload, even though nothing new was read.
    ctx->live().SensorInfo.UpperSensorLimit = 100;
    ctx->live().DeviceInfo.PSTempMax = 55;
    ctx->state().DeviceIdentity.ModelCode = "NKM";
    ctx->image().SelectionTexts.Seal = "1_EPDM";
    ctx->live().SelectionCodeFields.SealCode = 2;
    ctx->live().SelectionCodeFields.LensCode = 3;
    frmInfo* w = open();
    testkit::Press(w->cmdReadAll);
    EXPECT_EQ(box("txtType"), " ");
    EXPECT_EQ(ctx->image().SelectionTexts.Seal, "");
    EXPECT_EQ(ctx->live().SelectionCodeFields.SealCode, 0);
    EXPECT_EQ(ctx->live().SelectionCodeFields.LensCode, 0);
    // The reset selection code is a question mark padded to 24 characters. It spells no
    // construction, which is why the twelve boxes below stay empty.
    EXPECT_EQ(box("txtSelection"), "?" + QString(23, ' '));
    for (const char* empty :
         {"txtProcessTemp", "txtOutput", "txtBodyMat", "txtLensMat", "txtSeal", "txtHousing", "txtProbeType",
          "txtCableInlet", "txtCableMat", "txtCableLength", "txtLedType", "txtProcessConnection"})
        EXPECT_EQ(box(empty), "") << empty;
    // Each box keeps its own format for zero: six decimals for the sensor limit and PSmin, one for
    // the temperature, eight characters for the operating time and a leading blank for the final
    // assembly number.
    EXPECT_EQ(box("txtSen_Upper"), "0.000000");
    EXPECT_EQ(box("txtPSmin"), "0.000000");
    EXPECT_EQ(box("txtPStempMax"), "0.0");
    EXPECT_EQ(box("txtDeviceID"), "0");
    EXPECT_EQ(box("txtOperatingTime"), "0       ");
    EXPECT_EQ(box("txtFinal"), " 0");
    EXPECT_EQ(box("txtResponse"), "No answer from the transmitter: the values could not all be read");
    // A failed upload does not end the offline mode, so the frame stays.
    EXPECT_TRUE(w->fraOff_Line->isVisible());
    EXPECT_FALSE(ctx->windows().find("frmWait")->isVisible());
}

// A configuration file's identity values, as the file image holds them.
class FileSources : public InfoSources {
public:
    bool ReadAllFromDevice() override {
        // Counts the calls, so that a test can prove the window did not ask for a read-out.
        ++reads;
        return true;
    }
    InfoValues live() const override { return {}; }
    InfoValues file() const override {
        InfoValues v;
        v.DeviceID = 4242;
        v.SelectionCode = "NQAHS311N0U144G1        ";
        v.Manufacturer = "TERVIK  ";
        v.UpperSensorLimit = 4000;
        v.PSmax = 3000;
        // The window turns this unit code into the text " Celsius" beside the process temperature.
        v.SVUnitsCode = 32;
        return v;
    }
    QString ConfigFileName() const override { return "/data/line3.cfg"; }
    void ResetReadValues() override {}
    ReportValues reportValues() const override { return {}; }
    void keepReportResults(const ReportValues&) override {}
    ReportTexts reportTexts() const override { return {}; }
    int reads = 0;
};

TEST_F(InfoWindow, AfterAFileShowsTheFileValues) {
    // The window takes ownership through the unique_ptr when the factory runs, and this pointer
    // only looks on. The factory may therefore run once, and the pointer is valid only as long as
    // the window exists.
    auto* sources = new FileSources;
    ctx->windows().registerForm("frmInfo",
                                [&] { return new frmInfo(*ctx, std::unique_ptr<InfoSources>(sources)); });
    // This flag makes the window show file() and not live(). It has to be set before the window
    // opens.
    ctx->state().ConfigFromFile = 1;
    frmInfo* w = open();
    EXPECT_EQ(sources->reads, 0);
    EXPECT_FALSE(w->fraOff_Line->isVisible());
    EXPECT_EQ(box("txtResponse"), "Values read from saved file:  ' /data/line3.cfg '");
    EXPECT_EQ(box("txtDeviceID"), "4242");
    EXPECT_EQ(box("txtCableInlet"), "U:  M12 & USB, IP67");
    EXPECT_EQ(box("txtLedType"), "4:  880nm / 640nm / 540nm");
    EXPECT_EQ(box("txtPSmax"), " 3000.00");
    EXPECT_EQ(box("txtPStempUnit"), " Celsius");
    // What a file does not record stays empty.
    EXPECT_EQ(box("txtCPUFirmwareRev"), "");
    EXPECT_EQ(box("txtType"), "");
}

TEST_F(InfoWindow, AfterAFileReadShowsTheFileImage) {
    // Here the window keeps its standard sources, so the way from the program's file image to the
    // boxes is tested too, which the replaced sources of the test before leave out.
    CfgFileValues& file = ctx->image().CfgFileValues;
    file.DeviceID = 4242;
    file.SelectionCode = "NQAHS311N0U144G1        ";
    file.CPU_ID = "777";
    file.PSmax = 3000;
    file.UpperSensorLimit = 4000;
    ctx->image().ConfigFileName = "/data/line3.cfg";
    ctx->state().ConfigFromFile = 1;
    open();
    EXPECT_EQ(box("txtResponse"), "Values read from saved file:  ' /data/line3.cfg '");
    EXPECT_EQ(box("txtDeviceID"), "4242");
    EXPECT_EQ(box("txtCPU_ID"), "777");
    EXPECT_EQ(box("txtPSmax"), " 3000.00");
    EXPECT_EQ(box("txtCableInlet"), "U:  M12 & USB, IP67");
    EXPECT_EQ(requests(), 0u);
}

TEST_F(InfoWindow, PrintsTheReportWithTheBoxesAsShown) {
    ASSERT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    sim.state().tag = "LINE-3  ";
    frmInfo* w = open();
    // The capture belongs to the test and the dialog is given only a forwarding printer. The
    // printed text can therefore still be examined once that printer is gone.
    CaptureLinePrinter capture;
    dialogs->expectPrinter(std::make_unique<ForwardingPrinter>(capture));
    testkit::Press(w->cmdPrint);
    ASSERT_EQ(capture.documents().size(), 1);
    EXPECT_EQ(capture.documents()[0].state, CaptureLinePrinter::DocState::Ended);
    const QString text = capture.text();
    EXPECT_TRUE(text.contains("T878"));
    EXPECT_TRUE(text.contains("LINE-3"));
    // The report is set in columns: this label is padded to 35 characters before its value, so
    // "T882" is followed by 31 blanks.
    EXPECT_TRUE(text.contains(QString("T882").leftJustified(35) + "123456"));
    // This label has a narrower column: 5 characters and 18 blanks put the value after 23
    // characters.
    EXPECT_TRUE(text.contains("T1037" + QString(18, ' ') + "T:  M12, IP67"));
    // What the report sets stays with the program.
    EXPECT_FALSE(ctx->state().HadateText.isEmpty());
    EXPECT_EQ(ctx->state().TempUnitText, HartUnitText(ctx->live().DynamicVariables.SVUnitsCode));

    // A null printer stands for a cancelled dialog. The count of one document below is that of the
    // first print.
    dialogs->expectPrinter(nullptr);  // cancelled: nothing printed, nothing shown
    testkit::Press(w->cmdPrint);
    EXPECT_EQ(capture.documents().size(), 1);
}

// On paper, with the English texts and Arial's stand-in: every word inside the printable area of
// an A4 page, no two words of a line run into each other, and the values of the right-hand
// columns whole.
TEST_F(InfoWindow, ThePrintedReportStaysInsideThePrintableArea) {
    // The words are read back with an external program. Where it is missing the test is skipped
    // and not failed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed; scripts/setup installs it";
    ASSERT_NO_FATAL_FAILURE(useShippedEnglish());
    // A fixed locale makes the date and time patterns checked at the end independent of the
    // computer's settings.
    ctx->services().locale = platform::Locale{'.', "dd.MM.yyyy", "HH:mm:ss"};
    sim.state().tag = "LINE-3  ";
    frmInfo* w = open();
    ASSERT_EQ(box("txtCPU_ID"), "4711");
    const QDateTime printed = ctx->clock().wallClock();

    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    dialogs->expectPrinter(platform::QtLinePrinter::toPdf(pdf, "report"));
    testkit::Press(w->cmdPrint);
    const std::vector<testkit::PdfWord> words = testkit::PdfWords(pdf);
    // The checks in the loop below would pass on an empty page, so the report must first be shown
    // to have enough words.
    ASSERT_GT(words.size(), 200u);

    // Nothing is printed with this printer. It only supplies the printable area of an A4 page, in
    // points, the unit the word boxes are compared in.
    QPrinter a4(QPrinter::HighResolution);
    a4.setOutputFormat(QPrinter::PdfFormat);
    a4.setPageSize(QPageSize(QPageSize::A4));
    const QRectF printable = a4.pageLayout().paintRectPoints();
    QStringList shown;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const testkit::PdfWord& a = words[i];
        shown << a.text;
        // Half a point of tolerance on each side allows for rounding in the word boxes.
        EXPECT_TRUE(printable.adjusted(-0.5, -0.5, 0.5, 0.5).contains(a.box))
            << a.text.toStdString() << " at x " << a.box.left() << ".." << a.box.right() << " outside "
            << printable.left() << ".." << printable.right();
        // Starting at i + 1 compares each pair of words once. Boxes may touch slightly: only an
        // overlap wider than 0.5 and higher than 2 points on the same page counts, so closely set
        // lines do not fail.
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            const QRectF common = a.box & words[j].box;
            EXPECT_FALSE(a.page == words[j].page && common.width() > 0.5 && common.height() > 2)
                << a.text.toStdString() << " runs into " << words[j].text.toStdString();
        }
    }
    EXPECT_TRUE(shown.contains("4711"));                   // the CPU ID, the right-hand column's last line
    EXPECT_TRUE(shown.join(' ').contains("Hi, 22.5 mA"));  // the alarm current
    EXPECT_TRUE(shown.contains(printed.toString("dd.MM.yyyy")));
    // The time is checked for its form only, two digits three times with colons, while the date
    // above must match exactly.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& s) {
        return QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(s).hasMatch();
    }));
}

// On paper each value of the device information stands on its label's line, the seal as the
// window shows it among them: with the English texts no label reaches the column of its value.
TEST_F(InfoWindow, EachPrintedValueStandsOnItsLabelsLine) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed; scripts/setup installs it";
    ASSERT_NO_FATAL_FAILURE(useShippedEnglish());
    // The eighth character is the seal. It is 2 here and not the fixture's 1, so the text looked
    // for differs from that of the usual code.
    sim.state().selectionCode = "NKMNS212H0T137TA        ";  // seal 2
    frmInfo* w = open();
    ASSERT_EQ(box("txtSeal"), "2:  FPM (Viton)");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    dialogs->expectPrinter(platform::QtLinePrinter::toPdf(pdf, "report"));
    testkit::Press(w->cmdPrint);
    // The layout option keeps words that stand side by side on paper on one line of text, which
    // the comparison of label and value needs.
    const QStringList lines = testkit::PdfText(pdf, "-layout").split('\n');
    ASSERT_GT(lines.size(), 50);
    // Pairs the number of a label in the language table with the object name of the box whose
    // value must stand beside it on paper.
    const struct {
        int label;
        const char* box;
    } rows[] = {{980, "txtDeviceType"},     {981, "txtXmtrSpecRev"},  {982, "txtManualrev"},
                {983, "txtCPUFirmwareRev"}, {984, "txtUniRev"},       {985, "txtSWRev"},
                {986, "txtHWRev"},          {987, "txtCPU_ID"},       {1042, "txtIO_moduleNo"},
                {989, "txtManu"},           {990, "txtFinal"},        {993, "txtBodyMat"},
                {994, "txtSeal"},           {995, "txtLensMat"},      {996, "txtLedType"},
                {1037, "txtCableInlet"},    {998, "txtHousing"},      {1038, "txtCableMat"},
                {1039, "txtProbeType"},     {1040, "txtCableLength"}, {1041, "txtProcessTemp"},
                {1000, "txtOperatingTime"}};
    for (const auto& row : rows) {
        // simplified() trims the text and turns runs of blanks into one. Label, value and line all
        // go through it, because the blanks between columns vary with the layout.
        const QString label = ctx->text(row.label).simplified();
        const QString value = box(row.box).simplified();
        // Takes the first line that contains the label, so a label must not occur as part of an
        // earlier line.
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const QString& l) { return l.simplified().contains(label); });
        ASSERT_NE(line, lines.end()) << label.toStdString();
        // An empty box has nothing to find, so for it only the presence of the label is checked.
        EXPECT_TRUE(value.isEmpty() || line->simplified().contains(value))
            << row.box << " \"" << value.toStdString() << "\" not on the line of \"" << label.toStdString()
            << "\": " << line->toStdString();
    }
}

}  // namespace
