/*
 * Joins TryWrite to a window: failure texts are painted on the response line at once, and the
 * written fields change colour only when the last result is a success.
 */
#include "configwin/UiWriteTries.h"

#include <QLineEdit>

HartResult WriteFields(ProgramContext& ctx, const WriteTries& how, const std::function<HartResult()>& send,
                       QLineEdit& response, std::initializer_list<QWidget*> written,
                       std::uint32_t successColour) {
    const HartResult r = TryWrite(ctx, how, send, [&response](const QString& text) {
        response.setText(text);
        response.repaint();
    });
    if (r == hart::SUCCESS)
        for (QWidget* field : written) SetBackColor(*field, successColour);
    return r;
}
