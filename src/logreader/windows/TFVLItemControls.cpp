#include "logreader/windows/TFVLItemControls.h"

#include <QPainter>

#include "common/Palette.h"

namespace {
std::uint32_t ToRgb(const QColor& c) {
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}
}  // namespace

TFVLFocusCheckEdit::TFVLFocusCheckEdit(QWidget* parent, int id) : QLineEdit(parent) {
    setObjectName(QString::number(id));
}

void TFVLFocusCheckEdit::SetAcceptsFocus(bool accepts) {
    accepts_ = accepts;
    setFocusPolicy(accepts ? Qt::StrongFocus : Qt::NoFocus);
}

TFVLItemColorControl::TFVLItemColorControl(QWidget* parent, int id, int kind)
    : QPushButton(parent), ShownColor(ToRgb(palette().color(QPalette::Button))), DrawKind(kind) {
    setObjectName(QString::number(id));
    setFocusPolicy(Qt::NoFocus);
}

void TFVLItemColorControl::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter p(this);
    const int w = width(), h = height();
    if (DrawKind == Dot) {
        p.setPen(QPen(QColor(192, 192, 192), 1));
        p.setBrush(RgbColour(ShownColor));
        p.drawEllipse(QRect(QPoint(int(0.1 * w), int(0.1 * h)), QPoint(int(0.9 * w), int(0.9 * h))));
    } else if (DrawKind == Bar || DrawKind == ThickBar) {
        QColor colour = RgbColour(ShownColor);
        const bool thick = DrawKind == ThickBar;
        if (thick && (ShownColor & 0xFFFFFFu) == 0) colour = palette().color(QPalette::Button);
        const int top = thick ? h / 2 - 3 : h / 2 - 2;
        const int rows = thick ? 6 : 4;
        p.fillRect(QRect(w / 4, top, w / 2, rows), colour);
    }
}
