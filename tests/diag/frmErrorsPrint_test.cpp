// The printed HART statistics: "&Print" of the statistics window on the default printer, as
// the lines of a capturing printer and once as a PDF read back as text.

#include <gtest/gtest.h>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "diag/frmErrors.h"
#include "link/SimLinkFixture.h"
#include "platform/QtLinePrinter.h"
#include "support/CaptureLinePrinter.h"
#include "support/UserInput.h"

namespace {

using testkit::CaptureLinePrinter;
using testkit::ForwardingPrinter;

// The capture puts the 500-twip line start at its column 4.
constexpr int kIndent = 3;

// A line as the capture shows it: the label at the line start, the value at `column`.
QString At(const QString& label, int column = 0, const QString& value = {}) {
    // The column counts from 1, so the text is padded to one character less and the value begins
    // exactly there: "CSUM_ERROR " with its indent is 14 characters, padded to 64, and the count
    // stands at column 65. Padding never cuts, so a label that reaches past the column would push
    // its value to the right. Column 0 means a line without a value.
    const QString text = QString(kIndent, ' ') + label;
    return column == 0 ? text : text.leftJustified(column - 1) + value;
}

// What a new window prints: the Part's lines with "0" after every label.
QStringList NewWindowReport(const QString& date, const QString& serial) {
    // The order and the blank lines matter, as the tests address lines by index: title block 0 to
    // 2, headings at 4, 8, 20, 32 and 38, UNKNOWN ERROR at 46, totals at 48 to 51, 52 lines in
    // all.
    QStringList lines{At("ERROR AND STATUS MESSAGES", 65, date), At("XMTR TYPE: "),
                      At("Serial No. " + serial), ""};
    // Appends a heading and one zero line per label, but no blank line, so the caller adds the
    // separators between the sections.
    const auto section = [&](const char* heading, std::initializer_list<const char*> labels) {
        lines << At(heading);
        for (const char* label : labels) lines << At(label, 65, "0");
    };
    section("STATUS: COMMUNICATION ERRORS", {"FRAMING_ERROR ", "CHECKSUM_ERROR "});
    lines << "";
    section("STATUS: COMMAND ERRORS",
            {"EE_BUSY ", "CORR_TOO_BIG ", "INVALID_SELECTION ", "PASSED_PARAMETER_TOO_LARGE ",
             "PASSED_PARAMETER_TOO_SMALL", "CALIB_OUT ", "TRANSMITTER_SPECIFIC_COMMAND_ERROR", "REPEAT_CAL ",
             "IN_WRITE_PROTECT_MODE", "COMMAND_NOT_IMPLEMENTED"});
    lines << "";
    section("STATUS: COMMAND-SPECIFIC ERROR CODES",
            {"EEPROM_BUSY ", "APPLIED_PROCESS_TOO_HIGH ", "LOWER_RANGE_VALUE_TOO_HIGH ",
             "APPLIED_PROCESS_TOO_LOW ", "LOWER_RANGE_VALUE_TOO_LOW ", "IN_MULTIDROP_MODE ",
             "UPPER_RANGE_VALUE_TOO_HIGH ", "BOTH_RANGE_VALUES_OUT_OF_LIMITS ", "SPAN_TOO_SMALL ",
             "INVALID_TRANFER_FUNCTION "});
    lines << "";
    section("SECOND STATUS BYTE", {"DEVICE_MALFUNCTION ", "CONFIGURATION_CHANGED ", "OUTPUT_CURRENT_FIXED ",
                                   "ANALOG_OUTPUT_SATURATED "});
    lines << "";
    section("ERRORS IN SLAVE FRAME",
            {"TOO_MANY_CHARS ", "TOO_FEW_CHARS ", "NO_ANSWER ", "FRAME_ERROR ", "CSUM_ERROR ", "OVERFLOW "});
    // From here on the values stand at column 59, six to the left of the counters in the sections.
    lines << "" << At("UNKNOWN ERROR ", 59, "0") << "";
    for (const char* label :
         {"Total transmission errors: ", "Multiple sendings: ", "Total frames: ", "OK-%: "})
        lines << At(label, 59, "0");
    return lines;
}

class PrintedStatistics : public linktest::SimLink {
protected:
    PrintedStatistics() {
        // The leading space belongs to the value, so the printed line has two spaces after "Serial
        // No.".
        ctx->state().DeviceIdentity.SerialNoText = " 123456";
        w = ctx->windows().show<frmErrors>();
    }
    void print() {
        // The printer object is handed over for this one print and passes everything on to the
        // fixture's capture, which is why the document can still be read after the press.
        dialogs->expectDefaultPrinter(std::make_unique<ForwardingPrinter>(capture));
        testkit::Press(w->cmdPrint);
    }
    // Whether the text of each line was printed bold, by the capture's font changes.
    std::vector<bool> boldLines(int count) const {
        // Each font change holds from its line up to the line of the next change, the last one up
        // to `count`. If two changes fall on the same line, the first covers no lines and the
        // later one decides. Lines before the first change count as not bold. At least one
        // document must have been captured.
        std::vector<bool> bold(std::size_t(count), false);
        const auto& fonts = capture.documents().back().fonts;
        for (qsizetype i = 0; i < fonts.size(); ++i) {
            const int end = i + 1 < fonts.size() ? fonts[i + 1].line : count;
            // The second condition keeps a change recorded at or past `count` from writing outside
            // the vector.
            for (int line = fonts[i].line; line < end && line < count; ++line)
                bold[std::size_t(line)] = fonts[i].bold;
        }
        return bold;
    }

    frmErrors* w = nullptr;
    CaptureLinePrinter capture;
};

TEST_F(PrintedStatistics, ANewWindowPrintsFiftyTwoLinesWithZeroAfterEveryLabel) {
    print();
    ASSERT_EQ(capture.documents().size(), 1);
    EXPECT_EQ(capture.documents()[0].state, CaptureLinePrinter::DocState::Ended);
    // The date comes from the fixture's clock, the same source for the expected text whatever day
    // the test runs.
    const QStringList expected = NewWindowReport(clock->wallClock().date().toString("dd.MM.yyyy"), " 123456");
    // Checks the expectation itself, since the line numbers used below depend on its length.
    ASSERT_EQ(expected.size(), 52);
    EXPECT_EQ(capture.lines(), expected);
    for (const auto& font : capture.documents()[0].fonts) {
        EXPECT_EQ(font.family, "Arial");
        EXPECT_EQ(font.pointSize, 8);
    }
    // Bold: the title block, the headings, UNKNOWN and the totals; the counters are not.
    const std::vector<bool> bold = boldLines(52);
    for (int line : {0, 1, 2, 4, 8, 20, 32, 38, 46, 48, 49, 50, 51})
        EXPECT_TRUE(bold[std::size_t(line)]) << "line " << line << ": " << expected[line].toStdString();
    // The first and the last counter of each section, so that a bold heading running on into its
    // counters, or one set too late, shows up.
    for (int line : {5, 6, 9, 18, 21, 30, 33, 36, 39, 44})
        EXPECT_FALSE(bold[std::size_t(line)]) << "line " << line << ": " << expected[line].toStdString();
}

TEST_F(PrintedStatistics, TheCountsArePrintedAsTheWindowShowsThem) {
    // The bad answer makes the link send again: two requests and two answers are four frames, with
    // one error and one repeat. The second exchange adds two frames, which gives the 6 below.
    sim.inject(sim::Fault::badChecksum(), sim::Trigger::onCommand(15).nth(1));
    ASSERT_EQ(exchange(15), 0);
    sim.inject(sim::Fault::deviceStatus(0x10), sim::Trigger::onCommand(15).nth(1));  // not printed
    ASSERT_EQ(exchange(15), 0);
    print();
    const QStringList lines = capture.lines();
    ASSERT_EQ(lines.size(), 52);
    EXPECT_EQ(lines[43], At("CSUM_ERROR ", 65, "1"));
    EXPECT_EQ(lines[48], At("Total transmission errors: ", 59, "1"));
    EXPECT_EQ(lines[49], At("Multiple sendings: ", 59, "1"));
    EXPECT_EQ(lines[50], At("Total frames: ", 59, "6"));
    EXPECT_EQ(lines[51], At("OK-%: ", 59, w->txtOKPros->text()));
    // The line before only compares the paper with the window; this pins the number: (6 - 1) / 6
    // is 83.33 percent.
    EXPECT_EQ(w->txtOKPros->text(), "83.33");
    // The device status bit 0x10 of the second exchange must leave no line of its own in the
    // report.
    EXPECT_FALSE(capture.text().contains("MORE_STATUS"));
}

TEST_F(PrintedStatistics, WithoutADefaultPrinterOrWhenPrintingFailsABoxSaysSo) {
    dialogs->expectDefaultPrinter(nullptr);
    // Expected before the press, because the box comes up while the click is still being handled.
    dialogs->expectMessage("not printed");
    testkit::Press(w->cmdPrint);
    EXPECT_TRUE(capture.documents().isEmpty());

    // Here the document is begun and fails only at its end, so it is captured, in the state
    // Failed, while the user gets the same box as without a printer. The first half left no
    // document, so the count of 1 belongs to this print alone.
    capture.failEndDoc();
    dialogs->expectDefaultPrinter(std::make_unique<ForwardingPrinter>(capture));
    dialogs->expectMessage("not printed");
    testkit::Press(w->cmdPrint);
    ASSERT_EQ(capture.documents().size(), 1);
    EXPECT_EQ(capture.documents()[0].state, CaptureLinePrinter::DocState::Failed);
}

TEST_F(PrintedStatistics, ThePdfReadsBackAsTheReport) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("statistics.pdf");
    dialogs->expectDefaultPrinter(platform::QtLinePrinter::toPdf(pdf, "Hart monitor"));
    testkit::Press(w->cmdPrint);
    QProcess pdftotext;
    // With -layout a label and its distant value stay on one text line, and "-" sends the text to
    // standard output. The tool must be installed: if it can't start, the wait returns false and
    // the test fails there.
    pdftotext.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\n');
    // Finds the first line by its beginning and reduces every run of spaces to one, as column
    // widths in the extracted text are not those of the capture. This also turns the two spaces
    // before the serial number into one. A missing line gives a text naming what was looked for,
    // so the failed comparison explains itself.
    const auto lineWith = [&](const QString& start) {
        for (const QString& l : lines)
            if (l.trimmed().startsWith(start)) return l.simplified();
        return QString("<none: %1>").arg(start);
    };
    EXPECT_EQ(lineWith("ERROR AND STATUS"),
              "ERROR AND STATUS MESSAGES " + clock->wallClock().date().toString("dd.MM.yyyy"));
    EXPECT_EQ(lineWith("Serial No."), "Serial No. 123456");
    EXPECT_EQ(lineWith("TRANSMITTER_SPECIFIC"), "TRANSMITTER_SPECIFIC_COMMAND_ERROR 0");
    EXPECT_EQ(lineWith("OK-%:"), "OK-%: 0");
}

}  // namespace
