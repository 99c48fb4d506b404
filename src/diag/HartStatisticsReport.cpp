/*
 * Builds the statistics report as a plain list of lines and then prints that list, in two separate
 * steps. The tables pair each printed label with the name of the field that holds its value; the
 * builder walks them in print order and asks the `field` callback for each value. The printing
 * step knows nothing of the content: it follows only each line's bold flag and column. A change of
 * wording or order therefore belongs in the tables or the builder.
 */
#include "diag/HartStatisticsReport.h"

#include <span>
#include <utility>

namespace {

// Both columns must stay above 0, because 0 tells the printing step that a line has no value.
constexpr int kCounterColumn = 65;
constexpr int kTotalsColumn = 59;

using Labelled = std::pair<const char*, const char*>;  // printed label, field name

// The second string is a lookup key handed to `field`, so it must match the name the callback
// knows; the first is printed as it stands.
const Labelled kCommunication[] = {{"FRAMING_ERROR ", "txtFRAMING_ERROR"},
                                   {"CHECKSUM_ERROR ", "txtCHECKSUM_ERROR"}};

const Labelled kCommand[] = {
    {"EE_BUSY ", "txtEE_BUSY"},
    {"CORR_TOO_BIG ", "txtCORR_TOO_BIG"},
    {"INVALID_SELECTION ", "txtINVALID_SELECTION"},
    {"PASSED_PARAMETER_TOO_LARGE ", "txtPASSED_PARAMETER_TOO_LARGE"},
    {"PASSED_PARAMETER_TOO_SMALL", "txtPASSED_PARAMETER_TOO_SMALL"},
    {"CALIB_OUT ", "txtCALIB_OUT"},
    {"TRANSMITTER_SPECIFIC_COMMAND_ERROR", "txtTRANSMITTER_SPECIFIC_COMMAND_ERROR"},
    {"REPEAT_CAL ", "txtREPEAT_CAL"},
    {"IN_WRITE_PROTECT_MODE", "txtIN_WRITE_PROTECT_MODE"},
    {"COMMAND_NOT_IMPLEMENTED", "txtCOMMAND_NOT_IMPLEMENTED"},
};

const Labelled kCommandSpecific[] = {
    {"EEPROM_BUSY ", "txtEEPROM_BUSY"},
    {"APPLIED_PROCESS_TOO_HIGH ", "txtAPPLIED_PROCESS_TOO_HIGH"},
    {"LOWER_RANGE_VALUE_TOO_HIGH ", "txtLOWER_RANGE_VALUE_TOO_HIGH"},
    {"APPLIED_PROCESS_TOO_LOW ", "txtAPPLIED_PROCESS_TOO_LOW"},
    {"LOWER_RANGE_VALUE_TOO_LOW ", "txtLOWER_RANGE_VALUE_TOO_LOW"},
    {"IN_MULTIDROP_MODE ", "txtIN_MULTIDROP_MODE"},
    {"UPPER_RANGE_VALUE_TOO_HIGH ", "txtUPPER_RANGE_VALUE_TOO_HIGH"},
    {"BOTH_RANGE_VALUES_OUT_OF_LIMITS ", "txtBOTH_RANGE_VALUES_OUT_OF_LIMITS"},
    {"SPAN_TOO_SMALL ", "txtSPAN_TOO_SMALL"},
    {"INVALID_TRANFER_FUNCTION ", "txtINVALID_TRANFER_FUNCTION"},
};

const Labelled kSecondStatusByte[] = {
    {"DEVICE_MALFUNCTION ", "txtDEVICE_MALFUNCTION"},
    {"CONFIGURATION_CHANGED ", "txtCONFIGURATION_CHANGED"},
    {"OUTPUT_CURRENT_FIXED ", "txtOUTPUT_CURRENT_FIXED"},
    {"ANALOG_OUTPUT_SATURATED ", "txtANALOG_OUTPUT_SATURATED"},
};

const Labelled kSlaveFrame[] = {
    {"TOO_MANY_CHARS ", "txtTOO_MANY_CHARS"}, {"TOO_FEW_CHARS ", "txtTOO_FEW_CHARS"},
    {"NO_ANSWER ", "txtNO_ANSWER"},           {"FRAME_ERROR ", "txtFRAME_ERROR"},
    {"CSUM_ERROR ", "txtCSUM_ERROR"},         {"OVERFLOW ", "txtOVERFLOW"},
};

const Labelled kTotals[] = {
    {"Total transmission errors: ", "txtErr"},
    {"Multiple sendings: ", "txtRe"},
    {"Total frames: ", "txtTotal"},
    {"OK-%: ", "txtOKPros"},
};

}  // namespace

std::vector<HartStatisticsLine> HartStatisticsLines(const QString& date, const QString& serialNoText,
                                                    const std::function<QString(const QString&)>& field) {
    std::vector<HartStatisticsLine> lines;
    // A blank line takes the weight of the line before it, so it causes no font change of its own:
    // after the serial number it is bold, after a row of counters it is not. It reads the last
    // line, so the list must not be empty when it is called.
    const auto blank = [&] { lines.push_back({{}, 0, {}, lines.back().bold}); };
    const auto values = [&](std::span<const Labelled> rows, int column, bool bold) {
        for (const auto& [label, name] : rows)
            lines.push_back({QString::fromLatin1(label), column, field(QString::fromLatin1(name)), bold});
    };
    // One block is a blank line, a bold heading and its plain counters, so a table of 10 rows adds
    // 12 lines.
    const auto section = [&](const char* heading, std::span<const Labelled> rows) {
        blank();
        lines.push_back({QString::fromLatin1(heading), 0, {}, true});
        values(rows, kCounterColumn, false);
    };

    lines.push_back({"ERROR AND STATUS MESSAGES", kCounterColumn, date, true});
    // The transmitter's type was never filled in: the line stays without a value.
    lines.push_back({"XMTR TYPE: ", 0, {}, true});
    lines.push_back({"Serial No. " + serialNoText, 0, {}, true});
    blank();
    lines.push_back({"STATUS: COMMUNICATION ERRORS", 0, {}, true});
    values(kCommunication, kCounterColumn, false);
    section("STATUS: COMMAND ERRORS", kCommand);
    section("STATUS: COMMAND-SPECIFIC ERROR CODES", kCommandSpecific);
    section("SECOND STATUS BYTE", kSecondStatusByte);
    section("ERRORS IN SLAVE FRAME", kSlaveFrame);
    blank();
    // This single counter is bold and stands in the totals column, unlike the counters of the
    // sections above.
    lines.push_back({"UNKNOWN ERROR ", kTotalsColumn, field("txtUNKNOWNERROR"), true});
    blank();
    values(kTotals, kTotalsColumn, true);
    return lines;
}

bool PrintHartStatistics(platform::LinePrinter& printer, const std::vector<HartStatisticsLine>& lines) {
    // Tracks the weight the printer has now, so that the font is set again only where the weight
    // changes between two lines.
    bool bold = true;
    printer.setFont("Arial", 8, bold);
    printer.setLineStart(500, 100);
    for (const HartStatisticsLine& line : lines) {
        if (line.bold != bold) {
            bold = line.bold;
            printer.setFont("Arial", 8, bold);
        }
        printer.print(line.text);
        // The test is on the column, not on the value: a line with a column moves to it even when
        // its value is empty.
        if (line.column > 0) {
            printer.tab(line.column);
            printer.print(line.value);
        }
        printer.newLine();
    }
    // The result is known only once the document is ended; on failure it is aborted, and the
    // caller learns of it from false.
    if (printer.endDoc()) return true;
    printer.abortDoc();
    return false;
}
