#pragma once

#include <functional>

class QAbstractButton;
class QComboBox;
class ProgramContext;

// Selections of the I/O windows. A list's or an option button's Click handler runs on the
// user's choice and, as the windows rely on, also when the window's own code makes a selection:
// the handler is connected once with OnListClick / OnOptionClick, and SelectListPosition /
// SelectOption make a selection and run it exactly once.

// Runs `handler` whenever the user or SelectListPosition selects a position of `list`.
void OnListClick(QComboBox& list, const std::function<void()>& handler);
// Selects `position` and runs the list's Click handler once, also when the position was already
// selected. A position the list does not hold raises RuntimeError 380 and changes nothing.
void SelectListPosition(QComboBox& list, int position);

// Runs `handler` whenever the user or SelectOption chooses `option`.
void OnOptionClick(QAbstractButton& option, const std::function<void()>& handler);
// Chooses the option button and runs its Click handler once.
void SelectOption(QAbstractButton& option);

// The box of a write the transmitter refused as write-protected (result 72): "Note", OK only,
// the answer kept in MsgAnswer.
void ShowWriteProtectNote(ProgramContext& ctx);
