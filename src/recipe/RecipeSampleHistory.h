#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "link/HartResult.h"
#include "recipe/RecipeSamples.h"

class ProgramContext;

// The exchanges of the lab samples a consistency transmitter keeps for each recipe: reading,
// writing and emptying a row of the sample view, the mark that tells the transmitter its samples
// changed, and the transmitter's offset-and-gain calculation from them (command 207).

// The boxes of a sample row that its exchanges fill, in the order they are read.
enum class SampleField { DisplayValue, RunTime, FuValue, LabValue };

// Told around the exchange of a row's field, so the window can mark the box it works on:
// `shown` is empty as the exchange begins, and after it the text the box shows now.
using SampleFieldStep = std::function<void(SampleField field, const std::optional<QString>& shown)>;

// One row as the upload reads it. A field whose read failed keeps "---", as does the lab value
// of a sample taken without one; the run time is followed by "/" and the time stamp when that
// was read. `result` is the first failed read's, SUCCESS when every read of the row went through.
struct SampleRowRead {
    SampleFlag flag = SampleFlag::Unknown;
    bool labTaken = false;  // state 2: the sample has its lab value
    QString displayValue = "---", runTime = "---", fuValue = "---", labValue = "---";
    HartResult result = hart::SUCCESS;
};

// Reads row `row` of `recipe`'s sample block: the state byte first; only a taken sample's
// values after it (the FU value on firmware that keeps one, the lab value for state 2).
SampleRowRead ReadSampleRow(ProgramContext& ctx, int recipe, int row, const SampleFieldStep& step = {});

// Writes the row's state byte and lab value as SampleWriteFor says for `flag` and the lab box's
// text (a number with the locale's separator, else the lab value 0); `step` is told before the
// lab value. The first failed write's result, or SUCCESS; a row of unknown state is not written.
HartResult WriteSampleRow(ProgramContext& ctx, int recipe, int row, SampleFlag flag, const QString& labBox,
                          const SampleFieldStep& step = {});

// Empties the row: state 255 and lab value 0, both tried whatever the answers; its lab box shows
// "---" after. The first failed write's result, or SUCCESS.
HartResult DeleteSampleRow(ProgramContext& ctx, int recipe, int row, const SampleFieldStep& step = {});

// Tells the transmitter that its stored samples changed; a second try when the first fails. The
// last try's result.
HartResult MarkSamplesChanged(ProgramContext& ctx);

// The lab value the transmitter holds for sample record `sample` of `recipe`; empty when the read
// failed.
QString ReadSampleLabValue(ProgramContext& ctx, int recipe, int sample);

// One exchange of the calculation from one or two samples (`second` kOneSample: one).
constexpr int kRecipeCalStart = 1, kRecipeCalFetch = 2;
constexpr int kOneSample = 255;
constexpr int kRecipeCalFinished = 2;  // the status of a finished calculation; 0 and 1 come before it
struct RecipeCalAnswer {
    HartResult result = hart::SUCCESS;
    int status = 0;
    float offset = 0, gain = 0;
    // Only a finished calculation gives an offset and gain.
    bool finished() const { return result == hart::SUCCESS && status == kRecipeCalFinished; }
    // Why the transmitter or the link refused the request, for the failure box; none when it
    // was taken (a status up to kRecipeCalFinished).
    std::optional<QString> refusal() const;
};
RecipeCalAnswer RequestRecipeCal(ProgramContext& ctx, int action, int recipe, int first, int second);
