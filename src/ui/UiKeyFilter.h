#pragma once

#include <QObject>
#include <functional>

#include "ui/KeyFilters.h"

class QWidget;
struct ProgramState;

// Installs `rule` on a text field (a line edit or an editable combo box). `onKey` runs after
// every key that reaches the field; `pasteMarker`, when given, is set to 0 on each key and to
// 255 by a paste under the paste-guard rule; with `keysKeepMarker` only a paste changes it.
void InstallKeyFilter(QWidget& field, KeyRule rule, const ProgramState& state,
                      std::function<void()> onKey = {}, int* pasteMarker = nullptr, bool keysKeepMarker = false);
