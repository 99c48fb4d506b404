/*
 * Turns simulated user actions into posted Qt events and then runs the event loop, so handlers run
 * from the loop and not inside the helper's own call stack. Each public function checks its
 * target, queues one or more events and calls Deliver(). A failed check returns from the helper
 * only; the calling test goes on.
 */
#include "support/UserInput.h"

#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace testkit {

namespace {

void Post(QObject* receiver, QEvent* event, bool spontaneous) {
    // Marks the event as coming from the window system, which must happen before posting.
    // postEvent() then owns the event and deletes it, so callers pass one made with new.
    if (spontaneous) QSpontaneKeyEvent::setSpontaneous(event);
    QCoreApplication::postEvent(receiver, event);
}

// The event loop's turn: what was posted is delivered, and what it posts in turn.
void Deliver() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PostKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    Post(widget, new QKeyEvent(QEvent::KeyPress, key, modifiers, text), false);
    Post(widget, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text), false);
}

QString TextOf(Qt::Key key) {
    // Gives 0 for a key without a character, which then carries empty text.
    const char ascii = QTest::keyToAscii(key);
    return ascii ? QString(QChar::fromLatin1(ascii)) : QString();
}

void PostMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers, QPoint pos) {
    // A position of (0, 0) counts as not given and becomes the centre: (49, 9) in a widget of 100
    // x 20.
    if (pos.isNull()) pos = widget->rect().center();
    Post(widget, new QMouseEvent(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers), true);
}

}  // namespace

void Press(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    PostKey(button, Qt::Key_Space, {}, QStringLiteral(" "));
    Deliver();
}

void Choose(QAction* action) {
    ASSERT_NE(action, nullptr);
    if (!action->isEnabled()) return;
    // Queued, so the action triggers during Deliver() and not inside this call.
    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    Deliver();
}

void CloseByFrame(QWidget* window) {
    ASSERT_NE(window, nullptr);
    // The close event goes to the native window's QWindow, which exists only once the window has
    // been created; hence the check before posting.
    QWindow* handle = window->window()->windowHandle();
    ASSERT_TRUE(handle && window->isVisible()) << window->objectName().toStdString() << " is not shown";
    Post(handle, new QCloseEvent, true);
    Deliver();
}

void MouseClick(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos) {
    ASSERT_NE(widget, nullptr);
    PostMouse(widget, QEvent::MouseButtonPress, button, button, modifiers, pos);
    // The last button argument is the state after the event, so the release names the button but
    // holds none down.
    PostMouse(widget, QEvent::MouseButtonRelease, button, Qt::NoButton, modifiers, pos);
    Deliver();
}

void MouseDClick(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos) {
    ASSERT_NE(widget, nullptr);
    PostMouse(widget, QEvent::MouseButtonDblClick, button, button, modifiers, pos);
    Deliver();
}

void KeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    ASSERT_NE(widget, nullptr);
    PostKey(widget, key, modifiers, TextOf(key));
    Deliver();
}

void KeyClicks(QWidget* widget, const QString& text, Qt::KeyboardModifiers modifiers) {
    ASSERT_NE(widget, nullptr);
    for (const QChar c : text) {
        const char ascii = c.toLatin1();
        // The whole text is queued before any of it is delivered. If a handler deletes the widget,
        // Qt drops the keys still waiting for it.
        PostKey(widget, QTest::asciiToKey(ascii), modifiers, QString(c));
    }
    Deliver();
}

}  // namespace testkit
