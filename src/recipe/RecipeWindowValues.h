#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class ProgramContext;

// The recipe window's fixed lists, its caption and the reads of its load sequence: what the
// window shows before any recipe is uploaded.

// Entries of the calculation-mode list, by position.
enum RecipeCalMode { kCalModeLinear = 0, kCalModeOneReference = 1, kCalModeTable = 2 };

// The point-count list: "2" to "16" (point count = position + 2).
QStringList PointCountEntries();
// The curve types of a point table.
QStringList CurveTypeEntries();
// Every recipe unit, before an upload narrows the list to the transmitter's unit mask.
QStringList RecipeUnitEntries();
// The recipe choice of the second loop: set recipe 5 or 6 active, show recipe 5 or 6.
QStringList Pv2RecipeControlEntries();

// "PV" + loop + " " + the recipe word + the recipe number ("PV1 Recipe3").
QString RecipeCaption(int loop, const QString& recipeWord, int recipe);

// The paste rule of the number boxes: a pasted text that is a number in the locale's form
// (surrounding blanks allowed) comes back as that number in single precision, as the locale
// writes it; any other text gives nothing and stays as pasted.
std::optional<QString> PastedNumberText(const QString& text, QChar decimalSeparator);

// 12:182 read into `memValueText` (which keeps its text when the read fails); the recipe it
// names, 0 when the text is no number.
int ReadActiveRecipe(ProgramContext& ctx, QString& memValueText);
// Command 204 for the PV2 recipe in use: the recipe the answer names, or the last one known
// when there is no answer.
int ReadPv2ActiveRecipe(ProgramContext& ctx);
// The display-mode gate: ReadSignal2, then, for a PV2 second loop on firmware after
// 20161213, IOVariant from 3:730. True when that variant has a display (1 or 2).
bool ReadDisplayModeGate(ProgramContext& ctx);
// The transmitter's PV2 second loop on firmware that offers recipes 5 and 6 to the user.
bool HasPv2Recipes(std::int16_t signal2, std::int32_t firmwareDate);

// The live reads of the measuring loops and the test. The FU value the transmitter measures now;
// nothing when the read failed.
std::optional<float> ReadLiveFuValue(ProgramContext& ctx);
// Where the transmitter works on its curve now: the measured value (X) and the process value.
struct LiveCurvePoint {
    float x = 0, pv = 0;
};
std::optional<LiveCurvePoint> ReadLiveCurvePoint(ProgramContext& ctx);
// Command 15 (the range and transfer function in use); true when the transmitter answered.
bool ReadPrimaryOutput(ProgramContext& ctx);
