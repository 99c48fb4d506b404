#pragma once

#include <QPointer>
#include <initializer_list>
#include <vector>

#include "platform/WindowRegistry.h"

class QAction;
class QObject;
class QWidget;

// Keeps a window still while one of its handlers waits with the window events running
// (WaitSeconds): its controls take no input and its frame does not close it until the hold
// ends, so no second action starts and the window does not go while the handler needs it.
// The controls named in `keep` (buttons or menu entries) stay as they are: the start window
// keeps its Exit.
class HoldWindow {
public:
    explicit HoldWindow(platform::Form& window, std::initializer_list<QObject*> keep = {});
    ~HoldWindow();
    HoldWindow(const HoldWindow&) = delete;
    HoldWindow& operator=(const HoldWindow&) = delete;

private:
    void holdChildren(QWidget& parent, const std::vector<QObject*>& keep);

    QPointer<platform::Form> window_;
    bool wasHeld_ = false;
    bool windowDisabled_ = false;
    std::vector<QPointer<QWidget>> widgets_;
    std::vector<QPointer<QAction>> actions_;
};
