#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "link/LiveDeviceData.h"
#include "program/RecorderState.h"

// The recorder's scale panel and value display as plain functions of texts and values; the
// window reads its boxes into them and writes the results back.

// The scale panel's boxes, read by name and, where a value was replaced, written back.
class ScaleBoxes {
public:
    virtual ~ScaleBoxes() = default;
    virtual QString text(const char* box) const = 0;
    virtual void setText(const char* box, const QString& text) = 0;
};

// The values an empty or non-numeric range box takes: the current recipe's range (none when
// the recipe number has no row: the limit then keeps its value) and the second loop's range.
struct ScaleFallbacks {
    std::optional<float> Loop1URV;
    std::optional<float> Loop1LRV;
    float Loop2URV = 0;
    float Loop2LRV = 0;
};

// Reads the twelve limit boxes into `scale`: a number in the locale is taken, clamped to the
// bounds of the temperature and mA limits; a box without a number gets its default. Every
// replaced value is written back into its box.
void ReadScalePanel(ScaleBoxes& boxes, RecScale& scale, const ScaleFallbacks& fallbacks,
                    QChar decimalSeparator);

// Decimals of a process value by its loop's span: above 10000 one, above 1000 two, above 10
// three, above 1 four, above 0.1 five, otherwise six.
int RecorderDecimals(float span);

// A process value as its 8-character field, the decimals chosen by the span between the
// numbers of its two range boxes (span 0 when either holds no number).
QString ProcessValueField(float value, const QString& lowerBox, const QString& upperBox,
                          QChar decimalSeparator);

// What the value display shows of one sample.
struct RecorderSample {
    DynamicVariables Dynamic;
    Loop2Values Loop2;
    QString LowerRange, UpperRange;    // txtLRange, txtURange
    QString LowerRange2, UpperRange2;  // txtLRange2, txtURange2
    QString Stamp;                     // LastSampleStamp
    // The current recipe's transfer function code; none when the recipe number has no row.
    std::optional<std::int16_t> TransferFunctionCode;
    QString SenUnit;
};

// The boxes of the value display with their new texts, in the order they are written. Updates
// the extremes and the temperature unit text.
std::vector<std::pair<const char*, QString>> ShowRecorderValues(const RecorderSample& sample,
                                                                RecorderExtremes& extremes,
                                                                QString& tempUnitText,
                                                                QChar decimalSeparator);

// A recipe whose unit is its own (a curve): transfer function 4, 5, 244 or 245.
bool HasRecipeUnit(std::int16_t transferFunctionCode);

// The recipe box's text: the recipe's name, " No.: " and its number.
QString RecipeBoxText(const RecorderRecipe& row, int number);
