#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace platform {
class WindowRegistry;
}

// Small things the windows do with their controls, the same way everywhere.

// A control of `parent` with its objectName, made from the constructor arguments `args`.
template <class Control, class... Args>
Control* Named(QWidget* parent, const QString& name, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)..., parent);
    control->setObjectName(name);
    return control;
}

// Shows `text` in `box` unless it shows it already: the polling windows set their fields every
// round, and a text set again is laid out and painted again.
void SetChangedText(QLineEdit& box, const QString& text);

// Gives a list `entries`, none selected, without running its change handlers.
void FillList(QComboBox& list, const QStringList& entries);
// Selects entry `index`; an index the list lacks leaves it without a selection.
void SelectEntry(QComboBox& list, int index);

// The busy window shown with both arrows hidden; and hidden again with its gauge at 0.
void ShowBusyWindow(platform::WindowRegistry& windows);
void HideBusyWindow(platform::WindowRegistry& windows);
