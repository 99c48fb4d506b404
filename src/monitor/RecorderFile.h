#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "program/RecorderState.h"

// Recorder files (*.log), as the Windows program writes and reads them: Windows-1252 text, CR LF
// line ends, comma-separated fields; texts between double quotes, numbers with a point, time
// stamps between number signs. Sixteen header lines, four recipe blocks of ten lines, the
// column names, then one row per sample.

// What the header carries.
struct RecorderFileHeader {
    QString Tag, Descriptor, Message, ModelCode, SerialNoText;
    std::int16_t SampleIntervalSecs = 0;
    QString IntervalValue;  // line 6's value as read, trimmed
    QString TempUnitText;
    float LowerRangeValue2 = 0;
    float UpperRangeValue2 = 0;
    QString Units2Text;
    float Offset2 = 0;
    float Gain2 = 0;
    std::int16_t TransferFunctionCode2 = 0;
    std::int16_t CalibCurvePoints2 = 0;
    // Recipes 1 to 4: name, LRV, URV, unit, offset, gain, transfer function, curve points.
    std::array<RecorderRecipe, 4> Recipes{};
};

// One sample: a row of the file, or what a recording stores.
struct RecorderFileRow {
    float L1Value = 0, L1_mA = 0, L2Value = 0, L2_mA = 0, SenTemp = 0, EleTemp = 0;
    std::array<std::uint8_t, 3> DI{}, DO{};
    std::uint8_t RspInx = 0;
    double Date = 0;  // OLE date
};

// Puts one sample at `index` (a slot of the store).
void PutRecorderRow(SampleStore& store, std::size_t index, const RecorderFileRow& row);

struct RecorderFileContents {
    RecorderFileHeader header;
    std::vector<RecorderFileRow> rows;
};

// The whole file for the header and the samples 0 to RecLastIndex (never beyond 32760). A
// double quote in a text becomes "'" and a line break a blank, so the file always reads back.
QByteArray RecorderFileBytes(const RecorderFileHeader& header, const SampleStore& store);

// Reads a whole file, field after field in the order the writer writes them, without looking
// at the labels. Numbers take a point whatever the locale (".5" too); line ends may be CR LF or
// LF. A field that does not fit its type, a state byte outside 0 to 255, a recipe number above
// 6, a row beyond index 33000 or an early end raises RuntimeError.
RecorderFileContents ReadRecorderFile(const QByteArray& bytes);

// Puts the rows into the store: indices 0 to 32760 cleared first, then row k at index k;
// RecLastIndex becomes the last row's index (kept when the file has no rows).
void PutRecorderRows(const std::vector<RecorderFileRow>& rows, SampleStore& store);

// A time stamp as the file writes it: "#yyyy-mm-dd hh:mm:ss#", the date alone at midnight.
QString RecorderStampText(double oleDate);

// The proposed file name: the first sample's time, or `now` when there is none, as
// yyyy-mm-ddThhmmss.log.
QString RecorderFileName(double firstStamp, const QDateTime& now);

// The interval list's text for line 6 of an opened file ("1800" gives "30 min."), "-" for a
// value the list does not know.
QString RecorderIntervalText(const QString& fileValue);
