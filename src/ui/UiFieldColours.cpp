/*
 * Turns the 32-bit colour values of fields into Qt colours and paints them as backgrounds; the raw
 * value stays on the field as a dynamic property, so that it reads back exactly, system colours
 * included.
 */
#include "ui/UiFieldColours.h"

#include <QApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kProperty = "backColor";
constexpr std::uint32_t kSystemColour = 0x80000000;
}  // namespace

QColor ToQColor(std::uint32_t colour) {
    if (colour == FieldColour::ButtonFace) return QApplication::palette().color(QPalette::Button);
    if (colour == FieldColour::WindowBackground) return QApplication::palette().color(QPalette::Base);
    // The two named system colours carry this top bit too, so they are matched first; the others
    // fall back to the window colour.
    if (colour & kSystemColour) return QApplication::palette().color(QPalette::Window);
    return RgbColour(colour);
}

void SetBackColor(QWidget& field, std::uint32_t colour) {
    const QColor c = ToQColor(colour);
    QPalette p = field.palette();
    // Text boxes paint Base, lists Button, frames Window: the field takes the colour in each.
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window}) p.setColor(role, c);
    field.setPalette(p);
    field.setAutoFillBackground(true);
    field.setProperty(kProperty, QVariant::fromValue(colour));
}

std::uint32_t BackColor(const QWidget& field) {
    const QVariant v = field.property(kProperty);
    return v.isValid() ? v.value<std::uint32_t>() : FieldColour::White;
}
