#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "logreader/log/DecodeRecord.h"

class RecordStore;
struct LogDecodeState;

// What the diagram page reads out at its cursor: the record search, the values of the items
// (interpolated between the records that hold them) and the events from the cursor on.

// The left record of the pair that brackets time key t; -1 before the first or after the last
// record. With two or more records the result is at most n - 2.
long FindRecordAtOrBefore(const RecordStore& store, std::int64_t t);

// An item's values on both sides of time key t, from record k on (k from FindRecordAtOrBefore).
struct NeighbourValues {
    DecodedRecord Previous;
    DecodedRecord Next;
    double WeightPrevious = 1;
    double WeightNext = 0;
};
// False when no record up to k holds the item, or a start-up event comes first on either side.
bool FindNeighbourValues(const RecordStore& store, std::uint32_t firmwareDate, std::int64_t t, long k, int item,
                         NeighbourValues& out);

// The value box text of `item` from the cells on both sides and their weights.
QString CursorValueText(int item, std::uint32_t previous, std::uint32_t next, double wPrevious, double wNext);
// The texts among which the widest the item's value box shows for values in its range low..high
// is found: the range's two ends as values (a value between them has no more digits), the widest
// eight hexadecimal digits of a flag item, a byte's three digits.
QStringList ValueTextBounds(int item, double low, double high);

// The event lines from time key t over `slot` ms: at most six, the sixth padded to 92 characters
// and ended with "   ..more..". Only categories whose bit is set in `shownCategories` count.
QString CursorEventLines(const RecordStore& store, const LogDecodeState& decode, std::int64_t t, std::int64_t slot,
                         std::uint32_t shownCategories, int* lines = nullptr);
