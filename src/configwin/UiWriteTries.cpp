#include "configwin/UiWriteTries.h"

#include <QLineEdit>

#include "ui/UiFieldColours.h"

HartResult WriteFields(ProgramContext& ctx, const WriteTries& how, const std::function<HartResult()>& send,
                       QLineEdit& response, std::initializer_list<QWidget*> written) {
    const HartResult r = TryWrite(ctx, how, send, [&response](const QString& text) {
        response.setText(text);
        response.repaint();
    });
    if (r == hart::SUCCESS)
        for (QWidget* field : written) SetBackColor(*field, FieldColour::ColorWritten);
    return r;
}
