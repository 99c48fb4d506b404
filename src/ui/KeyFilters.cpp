/*
 * Decides what a field does with one typed character. FilterKey keeps no state and sees neither
 * the field's text nor the cursor, so it judges characters, not whole numbers: a minus passes at
 * any position.
 */
#include "ui/KeyFilters.h"

namespace {
constexpr int kBackspace = 8, kCtrlV = 22, kComma = 44, kMinus = 45, kPoint = 46, kZero = 48, kNine = 57,
              kUnderscore = 95;

bool IsDigit(int key) { return key >= kZero && key <= kNine; }

int NumKey(int key, const QString& decimalMode) {
    // Either separator becomes the one of the locale: a typed point gives 44 under "pilkku" and 46
    // under any other mode.
    if (key == kPoint || key == kComma) return decimalMode == "pilkku" ? kComma : kPoint;
    if (key == kBackspace || key == kMinus || IsDigit(key)) return key;
    return 0;
}
}  // namespace

KeyOutcome FilterKey(KeyRule rule, int key, const QString& decimalMode) {
    switch (rule) {
        case KeyRule::CheckNumKey: return {NumKey(key, decimalMode)};
        case KeyRule::CheckIntKey:
            return {key == kBackspace || key == kMinus || IsDigit(key) ? key : 0};
        case KeyRule::CheckLimitKey:
            // The point is taken as it is and a comma is dropped, whatever the decimal mode.
            return {key == kBackspace || key == kPoint || key == kMinus || IsDigit(key) ? key : 0};
        case KeyRule::CheckNumKeyClear:
            // Ctrl+V must be caught before NumKey, which would turn it into 0.
            if (key == kCtrlV) return {key, true, true};
            return {NumKey(key, decimalMode)};
        case KeyRule::CheckNoteKey:
            if (key == kCtrlV) return {key, true, false};
            if (key == kPoint || key == kComma) return {kUnderscore};
            return {key};
    }
    return {key};
}
