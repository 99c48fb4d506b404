/*
 * Implements the two small controls of the item pages: an edit box that shrinks its font until the
 * whole text fits, and a push button that paints a colour mark over itself. The edit refits
 * whenever its text or its size changes, and measures from its parent's font each time, so an
 * earlier shrink does not carry over. The button reads ShownColor while painting, so whoever
 * changes that field must call update() to have it seen.
 */
#include "logreader/windows/TFVLItemControls.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "common/Palette.h"

namespace {
// Red goes into the lowest byte, the order of a Windows RGB value: red 255, green 128, blue 0
// gives 0x0080FF.
std::uint32_t ToRgb(const QColor& c) {
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}
}  // namespace

TFVLFocusCheckEdit::TFVLFocusCheckEdit(QWidget* parent, int id) : QLineEdit(parent) {
    setObjectName(QString::number(id));
    connect(this, &QLineEdit::textChanged, this, &TFVLFocusCheckEdit::FitText);
}

void TFVLFocusCheckEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    FitText();
}

void TFVLFocusCheckEdit::FitText() {
    // The room the line edit gives its text: its contents less the text margins and its own
    // margin of 2 pixels a side; the text scrolls once it and the caret need more.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    const qreal room =
        contents.width() - 2 * 2 - 1 - style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    // The half pixel keeps a text that matches the room almost exactly from counting as fitting.
    const auto fits = [&](const QFont& f) {
        return QFontMetricsF(f).horizontalAdvance(text()) + 0.5 <= room;
    };

    const QFont natural = parentWidget() ? parentWidget()->font() : QFont();
    if (fits(natural)) {
        if (testAttribute(Qt::WA_SetFont)) setFont(QFont());  // back to the inherited font
        return;
    }
    QFont smaller = natural;
    const bool points = natural.pointSizeF() > 0;
    qreal size = points ? natural.pointSizeF() : qreal(natural.pixelSize());
    // First guess by proportion: a 10 point font whose text needs 120 pixels in a room of 90
    // starts at 7.5. Widths do not follow the size exactly, so the loop steps down from there, by
    // 0.25 point or by a whole pixel, until the text fits or the size reaches 1.
    size *= room / QFontMetricsF(natural).horizontalAdvance(text());
    for (; size > 1; size -= points ? 0.25 : 1) {
        if (points)
            smaller.setPointSizeF(size);
        else
            smaller.setPixelSize(int(size));
        if (fits(smaller)) break;
    }
    setFont(smaller);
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
        // A thick bar takes black as "no colour" and blends into the button, while 0x010101 still
        // shows as almost black.
        if (thick && (ShownColor & 0xFFFFFFu) == 0) colour = palette().color(QPalette::Button);
        // Both bars sit around the middle line: at a height of 20 the thick one fills rows 7 to
        // 12, the other rows 8 to 11.
        const int top = thick ? h / 2 - 3 : h / 2 - 2;
        const int rows = thick ? 6 : 4;
        p.fillRect(QRect(w / 4, top, w / 2, rows), colour);
    }
}
