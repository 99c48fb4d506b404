#include "io/UiSelection.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>

#include "common/RuntimeError.h"
#include "program/ProgramContext.h"

// The Click of a list is its `activated` signal (the user's choice; Qt never sends it for a change
// made by code) and that of an option button its `clicked` signal; a selection made by code sends
// the same signal itself, once.

void OnListClick(QComboBox& list, const std::function<void()>& handler) {
    QObject::connect(&list, &QComboBox::activated, &list, [handler](int) { handler(); });
}

void SelectListPosition(QComboBox& list, int position) {
    if (position < 0 || position >= list.count()) throw RuntimeError(RuntimeError::InvalidPropertyValue);
    {
        const QSignalBlocker quiet(list);
        list.setCurrentIndex(position);
    }
    emit list.activated(position);
}

void OnOptionClick(QAbstractButton& option, const std::function<void()>& handler) {
    QObject::connect(&option, &QAbstractButton::clicked, &option, [handler](bool) { handler(); });
}

void SelectOption(QAbstractButton& option) {
    {
        const QSignalBlocker quiet(option);
        option.setChecked(true);
    }
    emit option.clicked(option.isChecked());
}

void ShowWriteProtectNote(ProgramContext& ctx) {
    const platform::MsgResult answer = ctx.dialogs().message(
        {"Note", "No access to transmitter. Write protect is set: 'ON' ", platform::MsgButtons::Ok});
    KeepMsgAnswer(ctx.state(), static_cast<int>(answer));
}
