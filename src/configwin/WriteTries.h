#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "link/HartResult.h"

class ProgramContext;

// How the configuration windows try a write and tell its failures.
struct WriteTries {
    int tries = 3;
    bool pauseAfterFailure = true;  // one second (WaitSeconds) after each failed try
    // Result 72 (write protection) ends the tries and shows the box titled "Note" with this text;
    // none: 72 counts as any other failure.
    std::optional<QString> protectNote = std::nullopt;
    // Told after each failed try (not for 72 when it has its box); none: failures show no text.
    std::optional<QString> failureText = std::nullopt;
    bool failureCode = true;  // the result number follows failureText
};

// The write-protect box: titled "Note", an OK button, its answer kept in MsgAnswer.
void ShowProtectNote(ProgramContext& ctx, const QString& text);

// Sends until one try succeeds, result 72 ends the tries, they run out, or the program began to
// end during a pause; `tell` gets the failure texts. Returns the last result. Window events,
// user input included, run during the pauses: the caller holds its window (HoldWindow).
HartResult TryWrite(ProgramContext& ctx, const WriteTries& how, const std::function<HartResult()>& send,
                    const std::function<void(const QString&)>& tell);
