#pragma once

#include <QString>
#include <cstddef>

#include "monitor/RecorderFile.h"
#include "monitor/RecorderValues.h"

class ProgramContext;

// The form of the time boxes of a recording and of an opened file.
inline const QString kRecorderStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// What the recorder takes from the program's state and gives back to it: a recorder file's
// header and rows, the sample a recording stores, and the sample the value display shows.

// The header a saved recorder file carries: the transmitter's texts and identity, the interval,
// the second loop and recipes 1 to 4.
RecorderFileHeader RecorderHeaderOf(ProgramContext& ctx);
// An opened file's header into the program's state, as the header of a recording.
void TakeRecorderHeader(ProgramContext& ctx, const RecorderFileHeader& header);
// The stored row `index` of an opened file into the live values, as if a recording had just
// sampled it: its recipe with its range unit, the values, the recipe number and the stamp in
// `stampForm`.
void TakeRecorderRow(ProgramContext& ctx, std::size_t index, const QString& stampForm);

// The sample a recording stores now: the live values, the recipe and the wall clock's second.
RecorderFileRow RecorderRowNow(ProgramContext& ctx);
// The value display's sample of the live values, with the texts of the range boxes.
RecorderSample RecorderSampleOf(ProgramContext& ctx, const QString& lowerRange, const QString& upperRange,
                                const QString& lowerRange2, const QString& upperRange2);
