#pragma once

#include <QString>
#include <QWidget>
#include <utility>

// A control of `parent` with the objectName tests and DispLang find it by; `args` go before
// the parent, as the Qt constructors take them (a caption, for example).
template <class Control, class... Args>
Control* NamedControl(QWidget* parent, const QString& name, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)..., parent);
    control->setObjectName(name);
    return control;
}
