#pragma once

#include <QString>

// The five ways numeric and note fields filter typed characters.
enum class KeyRule { CheckNumKey, CheckIntKey, CheckLimitKey, CheckNumKeyClear, CheckNoteKey };

struct KeyOutcome {
    int key = 0;               // the character the field receives; 0 drops the key
    bool clearField = false;   // empty the field first (a paste replaces its text)
    bool pasteMarked = false;  // the paste marker of the recipe window becomes 255
};

// What a field filtered by `rule` does with the typed character code `key`, in the decimal
// mode of the locale ("pilkku" for a comma separator).
KeyOutcome FilterKey(KeyRule rule, int key, const QString& decimalMode);
