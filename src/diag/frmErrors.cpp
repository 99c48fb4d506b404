/*
 * Shows the HART counters in two columns, with an error total and an OK percentage derived from
 * them. The tables kLeft and kRight drive the layout: the constructor turns their rows into labels
 * and read-only fields and files these by label index and counter value. The counts themselves
 * stay in the shared HartMonitorCounters object, whose changed signal runs ShowCounts to refresh
 * the fields. Printing reads the texts back from the fields by object name, so the paper shows
 * what the window shows. The reset button and the unloading of the window both act on the shared
 * counters.
 */
#include "diag/frmErrors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <optional>

#include "common/NumberPattern.h"
#include "diag/HartStatisticsReport.h"
#include "program/ProgramContext.h"
#include "ui/UiControls.h"
#include "ui/UiLanguage.h"

namespace {

using C = HartCounter;

// One line of a column: a heading, a counter or a derived total, with its label.
struct Row {
    int label;  // index into lblCap, -1 for none
    const char* caption;
    // A row with neither a counter nor a derived name is a heading. If both were set, the counter
    // would win, because the constructor tests it first.
    std::optional<C> counter;
    const char* derived = nullptr;  // "txtErr" or "txtOKPros"
};

// Together the two tables must name every HartCounter value, because ShowCounts writes to the
// field of each one without a null test. A counter that should not be visible still needs a row,
// with label -1.
const Row kLeft[] = {
    {0, "COMMAND ERRORS", {}},
    {1, "EE_BUSY", C::EE_BUSY},
    {2, "CORR_TOO_BIG", C::CORR_TOO_BIG},
    {3, "INVALID_SELECTION", C::INVALID_SELECTION},
    {4, "PASSED_PARAMETER_TOO_LARGE", C::PASSED_PARAMETER_TOO_LARGE},
    {5, "PASSED_PARAMETER_TOO_SMALL", C::PASSED_PARAMETER_TOO_SMALL},
    {6, "CALIB_OUT", C::CALIB_OUT},
    {7, "TRANSMITTER_SPECIFIC_COMMAND_ERROR", C::TRANSMITTER_SPECIFIC_COMMAND_ERROR},
    {8, "REPEAT_CAL", C::REPEAT_CAL},
    {9, "IN_WRITE_PROTECT_MODE", C::IN_WRITE_PROTECT_MODE},
    {10, "COMMAND_NOT_IMPLEMENTED", C::COMMAND_NOT_IMPLEMENTED},
    {-1, "", C::SAMPLE_NOT_TAKEN},
    {11, "COMMAND-SPECIFIC ERRORS", {}},
    {12, "EEPROM_BUSY", C::EEPROM_BUSY},
    {13, "APPLIED_PROCESS_TOO_HIGH", C::APPLIED_PROCESS_TOO_HIGH},
    {14, "LOWER_RANGE_VALUE_TOO_HIGH", C::LOWER_RANGE_VALUE_TOO_HIGH},
    {15, "APPLIED_PROCESS_TOO_LOW", C::APPLIED_PROCESS_TOO_LOW},
    {16, "LOWER_RANGE_VALUE_TOO_LOW", C::LOWER_RANGE_VALUE_TOO_LOW},
    {17, "IN_MULTIDROP_MODE", C::IN_MULTIDROP_MODE},
    {18, "UPPER_RANGE_VALUE_TOO_HIGH", C::UPPER_RANGE_VALUE_TOO_HIGH},
    {19, "BOTH_RANGE_VALUES_OUT_OF_LIMITS", C::BOTH_RANGE_VALUES_OUT_OF_LIMITS},
    {20, "SPAN_TOO_SMALL", C::SPAN_TOO_SMALL},
    {21, "INVALID_TRANFER_FUNCTION", C::INVALID_TRANFER_FUNCTION},
    {-1, "", C::PULP_NOT_ALLOWED},
    {-1, "", C::RECIPE_NOT_CALIBRATED},
};

// Position follows the order of the rows, while the label number is just the index into lblCap;
// that is why 43 and 44 can stand between 27 and 28. Index 42 is absent here because the
// constructor creates that label in the bottom line.
const Row kRight[] = {
    {22, "COMMUNICATION ERRORS", {}},
    {23, "FRAMING_ERROR", C::FRAMING_ERROR},
    {24, "CHECKSUM_ERROR", C::CHECKSUM_ERROR},
    {25, "SECOND STATUS BYTE", {}},
    {26, "DEVICE_MALFUNCTION", C::DEVICE_MALFUNCTION},
    {27, "CONFIGURATION_CHANGED", C::CONFIGURATION_CHANGED},
    {43, "COLD_START", C::COLD_START},
    {44, "MORE_STATUS_AVAILABLE", C::MORE_STATUS_AVAILABLE},
    {28, "OUTPUT_CURRENT_FIXED", C::OUTPUT_CURRENT_FIXED},
    {29, "ANALOG_OUTPUT_SATURATED", C::ANALOG_OUTPUT_SATURATED},
    {45, "NON_PRIM_VAR_OUT_OF_LMTS", C::NON_PRIM_VAR_OUT_OF_LMTS},
    {46, "PRIMARY_VAR._OUT_OF_LIMITS", C::PRIMARY_VAR_OUT_OF_LIMITS},
    {30, "ERRORS IN SLAVE FRAME", {}},
    {31, "TOO_MANY_CHARS", C::TOO_MANY_CHARS},
    {32, "TOO_FEW_CHARS", C::TOO_FEW_CHARS},
    {33, "NO_ANSWER", C::NO_ANSWER},
    {34, "FRAME_ERROR", C::FRAME_ERROR},
    {35, "CSUM_ERROR", C::CSUM_ERROR},
    {36, "OVERFLOW", C::OVERFLOW},
    {37, "UNKNOWN ERROR", C::UNKNOWNERROR},
    {38, "Total transmission errors:", {}, "txtErr"},
    {39, "Multiple sendings:", C::Re},
    {40, "Total frames:", C::Total},
    {41, "OK-%:", {}, "txtOKPros"},
};

// Caption 322; lblCap(k) gets 323 + k for k = 0 to 41, lblCap(42) 372, lblCap(43) to (46)
// 365 to 368; the buttons 369 to 371.
const std::vector<platform::TextItem>& TextItems() {
    static const std::vector<platform::TextItem> items = [] {
        // The text items refer to the characters of these strings, so the strings must live as
        // long as the items. A fixed static array also keeps them from moving while the vector
        // grows.
        static std::array<std::string, 47> names;
        std::vector<platform::TextItem> v{{322, "frmErrors"}};
        for (int k = 0; k < 47; ++k) {
            names[static_cast<std::size_t>(k)] = "lblCap(" + std::to_string(k) + ")";
            // The test for 42 must come before the last branch, which would turn it into 365 + (42
            // - 43) = 364, the number that k = 41 already has.
            const int number = k <= 41 ? 323 + k : k == 42 ? 372 : 365 + (k - 43);
            v.push_back({number, names[static_cast<std::size_t>(k)].c_str()});
        }
        v.push_back({369, "cmdClose"});
        v.push_back({370, "cmdPrint"});
        v.push_back({371, "cmdReset"});
        return v;
    }();
    return items;
}

}  // namespace

frmErrors::frmErrors(ProgramContext& ctx) : ctx_(ctx), counters_(ctx.counters()) {
    setObjectName("frmErrors");
    setWindowTitle("Hart monitor");
    resize(720, 620);

    const auto makeField = [this](const QString& name) {
        auto* box = new QLineEdit("0", this);
        box->setObjectName(name);
        // The link owns the counts; typing into them would change nothing it counts.
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(110);
        return box;
    };
    const auto makeColumn = [&](std::span<const Row> rows) {
        auto* grid = new QGridLayout;
        // Counts the visible rows; a hidden field does not advance it and so leaves no gap in the
        // grid.
        int line = 0;
        for (const Row& row : rows) {
            QLabel* label = nullptr;
            if (row.label >= 0) {
                label = new QLabel(row.caption, this);
                label->setObjectName(QString("lblCap(%1)").arg(row.label));
                lblCap[static_cast<std::size_t>(row.label)] = label;
            }
            QLineEdit* field = nullptr;
            if (row.counter) {
                // The object name is the key by which cmdPrint_Click finds the field again, so it
                // must stay in step with the names the printed report asks for.
                field = makeField(QString("txt") + HartMonitorCounters::Name(*row.counter));
                txtCounter[static_cast<std::size_t>(*row.counter)] = field;
            } else if (row.derived) {
                field = makeField(row.derived);
                (std::string_view(row.derived) == "txtErr" ? txtErr : txtOKPros) = field;
            }
            // The hidden field is kept because ShowCounts still writes to it and a lookup by name
            // can still find it.
            if (field && !label) {
                field->hide();  // counted, never shown
                continue;
            }
            if (label) grid->addWidget(label, line, 0);
            if (field) grid->addWidget(field, line, 1);
            // Without a field the row is a heading, and its label is not null: a row that had
            // neither would fail here.
            if (!field) label->setStyleSheet("font-weight: bold");
            ++line;
        }
        // The empty row after the last one takes the spare height, so the lines stay together at
        // the top.
        grid->setRowStretch(line, 1);
        return grid;
    };

    auto* columns = new QHBoxLayout;
    columns->addLayout(makeColumn(kLeft));
    columns->addLayout(makeColumn(kRight));

    lblCap[42] = new QLabel("HART monitor window", this);
    lblCap[42]->setObjectName("lblCap(42)");
    cmdPrint = new QPushButton("&Print", this);
    cmdPrint->setObjectName("cmdPrint");
    cmdReset = new QPushButton("&Reset", this);
    cmdReset->setObjectName("cmdReset");
    cmdClose = new QPushButton("&Close", this);
    cmdClose->setObjectName("cmdClose");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblCap[42]);
    bottom->addStretch(1);
    bottom->addWidget(cmdPrint);
    bottom->addWidget(cmdReset);
    bottom->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);

    connect(cmdPrint, &QPushButton::clicked, this, &frmErrors::cmdPrint_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmErrors::cmdReset_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmErrors::cmdClose_Click);
    // The window is the receiver of this connection, so Qt drops it when the window is destroyed,
    // while the counters live on.
    connect(&counters_, &HartMonitorCounters::changed, this, &frmErrors::ShowCounts);
    // The signal reports changes from now on; counts made before the window existed need this
    // first call.
    ShowCounts();
}

std::span<const platform::TextItem> frmErrors::TextBlock() {
    return TextItems();
}

void frmErrors::Form_Load() { DispLang(); }

void frmErrors::DispLang() { DispLangBlock(*this, ctx_.language(), TextBlock()); }

// The cancel flag is left as it came, so this window does not stop its own unloading.
void frmErrors::Form_Unload(bool& cancel) {
    (void)cancel;
    counters_.clearAll();
}

void frmErrors::cmdPrint_Click() {
    const auto tell = [this](const QString& text) {
        ctx_.dialogs().message({"Kalvento", text, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
    };
    // A null pointer means that there is no default printer; the click then ends with a message
    // and prints nothing.
    const std::unique_ptr<platform::LinePrinter> printer = ctx_.dialogs().defaultPrinter(windowTitle());
    if (!printer) return tell("No default printer: the HART statistics were not printed.");
    const QString date = ctx_.clock().wallClock().date().toString(ctx_.locale().shortDateFormat);
    // The report builder gets this lookup instead of the counters. A name without a field gives an
    // empty text, not an error.
    const auto field = [this](const QString& name) {
        const auto* box = findChild<QLineEdit*>(name);
        return box ? box->text() : QString();
    };
    if (!PrintHartStatistics(*printer, HartStatisticsLines(date, ctx_.state().DeviceIdentity.SerialNoText, field)))
        tell("The printer failed: the HART statistics were not printed.");
}

void frmErrors::cmdReset_Click() {
    counters_.Reset();
}

void frmErrors::cmdClose_Click() {
    // The button leads back to the diagnostics menu; the frame's close does not.
    if (ctx_.windows().isRegistered("frmDiagnostics")) ctx_.windows().show("frmDiagnostics");
    close();
}

// Runs at every count of every exchange, the window shown or not: only the counts that moved are
// set again.
void frmErrors::ShowCounts() {
    // The index is cast straight to a counter, so the enum values must run from 0 without gaps up
    // to kHartCounterCount - 1.
    for (std::size_t i = 0; i < kHartCounterCount; ++i)
        SetChangedText(*txtCounter[i], QString::number(counters_.value(static_cast<HartCounter>(i))));
    SetChangedText(*txtErr, QString::number(counters_.Err()));
    // The percentage can be missing, in which case the field shows a plain "0". Otherwise the
    // pattern asks for two decimals, with the separator of the program's locale.
    const auto ok = counters_.OkPercent();
    SetChangedText(*txtOKPros, ok ? PatternText(*ok, u"##0.00", ctx_.locale().decimalSeparator) : "0");
}
