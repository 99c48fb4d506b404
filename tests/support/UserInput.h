#pragma once

// Input as the window system delivers it: each event is posted to its control and taken by the
// event loop, so that the programs' application object sees it (platform::Application), the
// handler runs as code of its window, and a window closed meanwhile is deleted as in the real
// program, once nothing of the program runs. Each call returns once the event loop has taken the
// input and everything it started.

#include <QPoint>
#include <QString>
#include <Qt>

class QAbstractButton;
class QAction;
class QWidget;

namespace testkit {

// Presses a push button, check box or option button: a hidden button takes no mouse, so the
// space key presses and releases it, as it does on the keyboard. A disabled button takes nothing.
void Press(QAbstractButton* button);
inline void Press(QAbstractButton& button) {
    Press(&button);
}
// Chooses a menu entry (nothing when it is disabled).
void Choose(QAction* action);
// Closes a shown window by its frame, as the window manager asks it to.
void CloseByFrame(QWidget* window);
// Mouse and keys as QTest's functions of the same names and arguments give them, but delivered
// through the event loop.
void MouseClick(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                QPoint pos = {});
void MouseDClick(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                 QPoint pos = {});
void KeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
void KeyClicks(QWidget* widget, const QString& text, Qt::KeyboardModifiers modifiers = {});

}  // namespace testkit
