#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct CfgFileValues;
struct ConfigImage;
struct LiveDeviceData;

// The number and text forms of the basic configuration window, without the window.

// The damping as the upload and the damping read show it: whole tenths, halves to even, the
// product formed in single precision as the transmitter's value is ("2.4" for 2.45).
QString DampingTenthsText(float damping, QChar decimalSeparator);
// The damping as the display step shows it: full single precision and a point whatever the
// locale, a blank in the place of the sign (" 2.45").
QString DampingFullText(float damping);

// The averaging list: measurements averaged (MeasCycles) by list index, 100 / MeasCycles Hz.
inline constexpr std::array<std::int16_t, 6> kAverageCycles{100, 50, 20, 10, 5, 2};
inline constexpr int kShortAverageEntries = 4;
// The list index that shows `measCycles`; 3 ("10Hz") for a value the list lacks.
int AverageIndexFor(int measCycles);
// The averaging list's entries: "100Hz" ... for the first `count` (with a blank before "Hz"
// when `withBlank`).
QStringList AverageEntries(bool withBlank, int count);
// MeasCycles of a list index; 10 for no selection.
std::int16_t MeasCyclesForIndex(int index);
// -1 (the short list of 1 to 10 Hz) for an application type byte up to 127, else 0.
std::int16_t ShortAverageListFor(int appType);

inline int YearFromByte(std::uint8_t b) {
    return b + 1900;
}

// The texts command 18 and 17 carry: trimmed, upper case, blank-padded or cut to 8, 16 and 32
// characters; an empty tag is sent as "SMART", an empty descriptor as "X".
std::string TagForWrite(const QString& box);
std::string DescriptorForWrite(const QString& box);
std::string MessageForWrite(const QString& box);

// A typed number: the trimmed text read with the locale's decimal separator; none when the
// text is not a number.
std::optional<double> TypedNumber(const QString& text, QChar decimalSeparator);

// The LED current (percent) to write for a typed value 0 < v <= 101: rounded, halves to even;
// none when the rounded value is 0, which would switch the LED off.
std::optional<std::int16_t> LedCurrentToWrite(double typed);

// The damping write-all and the single write send: 0 < d <= 30 and 0 < d <= 60 seconds.
inline constexpr double kDampingLimitAll = 30;
inline constexpr double kDampingLimitSingle = 60;
inline bool DampingSendable(double d, double limit) {
    return d > 0 && d <= limit;
}

// One date byte from a date box: a whole number from `min` to `max`, less `offset` (day and
// month 0..255, year 1900..2155 less 1900); none otherwise.
std::optional<std::uint8_t> DateByte(const QString& box, QChar decimalSeparator, int min, int max,
                                     int offset);

// What the display step shows: the transmitter's values, or those of a configuration file.
struct BasicValues {
    float DampingValue = 0;
    std::int16_t AlarmSelectCode = 0;
    std::int16_t SVUnitsCode = 0;
    std::int16_t WriteProtectCode = 0;
    std::int16_t MeasCycles = 0;
    QString Tag, Descriptor, Message;
    std::array<std::uint8_t, 3> Hadate{};  // day, month, year - 1900
};
BasicValues LiveBasicValues(const LiveDeviceData& live, const ConfigImage& image);
BasicValues FileBasicValues(const CfgFileValues& file);

// The measure row's unit text of a HART unit code; empty for a code outside its table.
QString MeasuredUnitText(std::int16_t code);
