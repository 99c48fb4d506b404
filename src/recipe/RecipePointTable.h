#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The recipe window's point table without its widgets: Apply over the texts and colours of the
// sixteen rows, and the number forms the table shows.

constexpr int kTableRows = 16;
constexpr int kTableArraySize = 21;  // elements 0..20; the table uses 0..15

// The table's colours (0x00BBGGRR; 0x80000005 is the system's text-box background).
namespace TableColour {
constexpr std::uint32_t White = 0x00FFFFFF;
constexpr std::uint32_t Grey = 0x00C0C0C0;        // rows not in use, the output column
constexpr std::uint32_t LightGreen = 0x00C0FFC0;  // the outputs of the first and last point
constexpr std::uint32_t Yellow = 0x0000FFFF;      // invalid, freshly measured, or a message
constexpr std::uint32_t LightCyan = 0x00FFFF80;   // the note line while measuring
constexpr std::uint32_t WindowBackground = 0x80000005;
constexpr std::uint32_t ButtonFace = 0x8000000F;
}  // namespace TableColour

// The points the last Apply found, in sorted order.
struct PointTableArrays {
    std::int16_t TablePointCount = 0;
    std::array<float, kTableArraySize> TableX{}, TableY{}, TablePercent{};
};

// The copy of the recipe as uploaded (the recipe the transmitter uses), sorted by Apply in the
// table's direction.
struct CurrentCalibCopy {
    std::array<float, kTableArraySize> CurrentCalibX{}, CurrentCalibY{};
    float CurrentCalibOffset = 0;
    float CurrentCalibGain = 1;
    std::int16_t CurrentCalibPoints = 0;
};

// A text box as Apply sees it: its text and background (0x00BBGGRR, system colours included).
struct TableCell {
    QString text;
    std::uint32_t colour = 0;
};

// What Apply reads and changes on the window.
struct PointTableView {
    std::array<TableCell, kTableRows> x, y, out;  // txtCons, txtOffset, txtOut
    TableCell offset, gain, lrv, urv;             // txtRecipeOffset, txtRecipeGain, txtRecipeLRV, txtRecipeURV
    TableCell note;                               // txtNote
    QString userPoint;                            // txtUserPoint
    int measureRows = 0;                          // rows 0 .. measureRows - 1 show their measure button
    std::array<QString, 11> mALabels;             // Label27(4..14)
    std::array<QString, 11> percentLabels;        // Label15(0..10)
};

struct ApplyOptions {
    float sortDirection = 0;  // -1 "High to Low"; anything else "Low To High"
    bool checkRange = false;  // consistency recipes: the recipe range values must be numbers
    QChar decimalSeparator = '.';
};

struct ApplyOutcome {
    bool completed = false;         // the table was applied: Download may follow
    bool labelsSet = false;         // the axis labels were rewritten
    float CurveFirstDisplay = 0;    // set when completed
    float CurveLastDisplay = 0;
};

// Apply: checks, compacts and sorts the table, and computes the outputs. A cell that holds text
// but no number, or a row with only one of its two values, ends Apply at once with that cell
// marked and a note naming the row; nothing else changes then. Empty rows are skipped. When
// Apply ends with one of its messages (fewer than two points, offset or gain, range values) the
// points found are written back to the first rows, so that none vanishes from the table.
ApplyOutcome ApplyPointTable(PointTableView& view, PointTableArrays& table, CurrentCalibCopy& current,
                             const ApplyOptions& options);

// The single-precision value of a box that holds a number within the single range.
std::optional<float> SingleOfBox(const QString& text, QChar decimalSeparator);

// A double as the table shows it: up to fifteen significant digits, no trailing zeros.
QString DoubleText(double value, QChar decimalSeparator);
// A measured value: at least one and at most seven decimals ("0.0######"), from the single's
// seven significant digits.
QString MeasuredValueText(float value, QChar decimalSeparator);
// mA rounded to three decimals, halves to the even neighbour.
double RoundMilliamps(double mA);
