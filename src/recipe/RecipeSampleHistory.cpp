/*
 * Transfers the sample records of a recipe to and from the device one value at a time, and
 * requests a recipe calibration. Reads and writes share one helper that works out the address from
 * recipe, record, field offset and firmware date. The state value decides the rest: 255 marks an
 * empty record, 1 a taken sample and 2 one that also has a lab value. Row operations carry on
 * after a failed transfer where they can and return the first failure, while the step callback
 * follows the fields as they are handled.
 */
#include "recipe/RecipeSampleHistory.h"

#include "common/NumberText.h"
#include "link/DeviceMemoryValues.h"
#include "link/MemoryMap.h"
#include "link/clsComm.h"
#include "program/ProgramContext.h"
#include "recipe/RecipePointTable.h"

namespace {

constexpr int kRecipeCalCommand = 207;

// One value of sample record `record` of `recipe`'s block (`write` 0 reads it into `text`).
HartResult SampleValue(ProgramContext& ctx, std::int16_t write, int recipe, int record, int offset,
                       std::int16_t format, QString& text) {
    std::int32_t address = SampleAddress(recipe, record, ctx.memoryValues().FirmwareDate, offset);
    return ctx.comm().haHGSData(write, MemArea::Config, address, text, format);
}

// The value's text; none when the read failed, and then `failed` keeps its result unless it
// holds an earlier one.
std::optional<QString> GetSampleValue(ProgramContext& ctx, int recipe, int record, int offset,
                                      std::int16_t format, HartResult& failed) {
    QString text;
    const HartResult r = SampleValue(ctx, 0, recipe, record, offset, format, text);
    if (r == hart::SUCCESS) return text;
    // Passing the same variable through a series of reads therefore leaves the first failure in
    // it, whatever the later reads return.
    if (failed == hart::SUCCESS) failed = r;
    return std::nullopt;
}

// The text is taken by value because the shared helper needs a modifiable string even for a write;
// callers can then pass literals and temporaries.
HartResult PutSampleValue(ProgramContext& ctx, int recipe, int record, int offset, std::int16_t format,
                          QString text) {
    return SampleValue(ctx, 1, recipe, record, offset, format, text);
}

void Tell(const SampleFieldStep& step, SampleField field, const std::optional<QString>& shown) {
    // The callback may be empty. No text means that the field's transfer is about to start; a text
    // is what the field shows afterwards.
    if (step) step(field, shown);
}

}  // namespace

SampleRowRead ReadSampleRow(ProgramContext& ctx, int recipe, int row, const SampleFieldStep& step) {
    const int record = SampleRecordOfRow(row);
    SampleRowRead out;
    const std::optional<QString> state =
        GetSampleValue(ctx, recipe, record, SampleOffset::State, HgsFormat::Byte, out.result);
    // A failed state read gives no text, which equals none of the three states, so the function
    // leaves by the second return with the failure in the result.
    if (state == "255") {
        out.flag = SampleFlag::Empty;
        return out;
    }
    // Neither taken nor empty, or not read: the row stays unknown until an upload reads it.
    if (state != "1" && state != "2") return out;
    out.flag = SampleFlag::Taken;
    out.labTaken = state == "2";
    // A field keeps its text when its read fails.
    const auto readInto = [&](QString& shown, SampleField field, int offset, std::int16_t format, auto form) {
        // The callback hears of the field before and after the read, also when the read fails; it
        // then gets the unchanged text.
        Tell(step, field, std::nullopt);
        if (const std::optional<QString> text =
                GetSampleValue(ctx, recipe, record, offset, format, out.result))
            shown = form(*text);
        Tell(step, field, shown);
    };
    const auto same = [](const QString& text) { return text; };
    readInto(out.displayValue, SampleField::DisplayValue, SampleOffset::DisplayValue, HgsFormat::Float, same);
    // The run time must be read before the time stamp, since the second step appends "/" and the
    // stamp to the same text. If the stamp cannot be read, the run time stands alone.
    readInto(out.runTime, SampleField::RunTime, SampleOffset::RunTime, HgsFormat::Int32, FormatRunTime);
    readInto(out.runTime, SampleField::RunTime, SampleOffset::TimeStamp, HgsFormat::Int32,
             [&](const QString& text) { return out.runTime + "/" + FormatTimeStamp(text, ctx.locale()); });
    if (HasSampleFuValue(ctx.memoryValues().FirmwareDate))
        readInto(out.fuValue, SampleField::FuValue, SampleOffset::FuValue, HgsFormat::Float, same);
    Tell(step, SampleField::LabValue, std::nullopt);
    // The lab value is fetched only in state 2. In state 1 the callback still gets the field's
    // initial text, so its two calls stay paired.
    if (out.labTaken) {
        if (const std::optional<QString> text =
                GetSampleValue(ctx, recipe, record, SampleOffset::LabValue, HgsFormat::Float, out.result))
            out.labValue = *text;
    }
    Tell(step, SampleField::LabValue, out.labValue);
    return out;
}

HartResult WriteSampleRow(ProgramContext& ctx, int recipe, int row, SampleFlag flag, const QString& labBox,
                          const SampleFieldStep& step) {
    const int record = SampleRecordOfRow(row);
    const QChar sep = ctx.locale().decimalSeparator;
    const std::optional<float> lab = SingleOfBox(labBox, sep);
    // The flag and the presence of a number in the lab box decide what is written. When nothing is
    // to be written, the row counts as a success without any transfer.
    const std::optional<SampleWrite> write = SampleWriteFor(flag, lab.has_value());
    if (!write) return hart::SUCCESS;
    HartResult r = PutSampleValue(ctx, recipe, record, SampleOffset::State, HgsFormat::Byte,
                                  QString::number(write->state));
    Tell(step, SampleField::LabValue, std::nullopt);
    // Attempted even if the state write failed. Taking the number from the box requires that
    // labValueFromBox is set only when the box held one; otherwise the stored lab value becomes 0.
    const HartResult value = PutSampleValue(ctx, recipe, record, SampleOffset::LabValue, HgsFormat::Float,
                                            write->labValueFromBox ? SingleText(*lab, sep) : QString("0"));
    if (r == hart::SUCCESS) r = value;
    return r;
}

HartResult DeleteSampleRow(ProgramContext& ctx, int recipe, int row, const SampleFieldStep& step) {
    const int record = SampleRecordOfRow(row);
    // Deleting writes the state that ReadSampleRow takes as empty and zeroes the lab value; the
    // other fields of the record stay in the device's memory. The callback gets "---" even when a
    // write fails.
    HartResult r = PutSampleValue(ctx, recipe, record, SampleOffset::State, HgsFormat::Byte, "255");
    Tell(step, SampleField::LabValue, std::nullopt);
    const HartResult value =
        PutSampleValue(ctx, recipe, record, SampleOffset::LabValue, HgsFormat::Float, "0");
    Tell(step, SampleField::LabValue, QString("---"));
    if (r == hart::SUCCESS) r = value;
    return r;
}

HartResult MarkSamplesChanged(ProgramContext& ctx) {
    HartResult r = hart::SUCCESS;
    // One retry at most; if both attempts fail, the second result is returned. Address and text
    // are set up afresh each time, so the retry does not depend on what the first call left in
    // them.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::int32_t address = Mem::ChangedMark.address;
        QString one = "1";
        r = ctx.comm().haHGSData(1, Mem::ChangedMark.area, address, one, Mem::ChangedMark.format);
        if (r == hart::SUCCESS) break;
    }
    return r;
}

// Takes the record number itself, not a table row as the row functions do. A failed read gives an
// empty text and its cause is dropped.
QString ReadSampleLabValue(ProgramContext& ctx, int recipe, int sample) {
    HartResult failed = hart::SUCCESS;
    return GetSampleValue(ctx, recipe, sample, SampleOffset::LabValue, HgsFormat::Float, failed)
        .value_or(QString());
}

std::optional<QString> RecipeCalAnswer::refusal() const {
    // The transfer is judged first, because the status says something about the calibration only
    // when the command went through.
    if (result != hart::SUCCESS)
        return result == hart::INVALID_SELECTION ? QString("INVALID_SELECTION") : QString("UNKNOWN_ERROR");
    if (status <= kRecipeCalFinished) return std::nullopt;
    return QString::number(status) + ": " + RecipeCalStatusText(status);
}

RecipeCalAnswer RequestRecipeCal(ProgramContext& ctx, int action, int recipe, int first, int second) {
    LiveDeviceData& live = ctx.live();
    // The request has to be in the live data before the command is sent. The arguments are
    // narrowed to one byte each, so they must lie in 0..255; 256 would become 0.
    live.RecipeCalRequest = {1, std::uint8_t(action), std::uint8_t(recipe), std::uint8_t(first),
                             std::uint8_t(second)};
    // Cleared so that a status left by an earlier request cannot pass for the answer to this one.
    // Offset and gain are not cleared, so after a failed command they may still be old values and
    // the result must be checked first.
    live.RecipeCalResult.status = 0;
    const HartResult result = ctx.comm().haCommand(kRecipeCalCommand);
    const ::RecipeCalResult& answer = live.RecipeCalResult;
    return {result, answer.status, answer.offset, answer.gain};
}
