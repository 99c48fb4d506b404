/*
 * Puts numbered texts on a window's controls. ApplyTextBlock finds each control by objectName,
 * asks the callback for its text and leaves the setting to SetCaption, which picks the setter by
 * the control's type.
 */
#include "platform/TextBlock.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace platform {

bool SetCaption(QObject& control, const QString& caption) {
    if (auto* b = qobject_cast<QAbstractButton*>(&control)) {
        b->setText(caption);
    } else if (auto* l = qobject_cast<QLabel*>(&control)) {
        l->setText(caption);
    } else if (auto* g = qobject_cast<QGroupBox*>(&control)) {
        g->setTitle(caption);
    } else if (auto* m = qobject_cast<QMenu*>(&control)) {
        m->setTitle(caption);
    } else if (auto* a = qobject_cast<QAction*>(&control)) {
        a->setText(caption);
    } else if (auto* e = qobject_cast<QLineEdit*>(&control)) {
        // For a line edit the caption replaces its content.
        e->setText(caption);
    } else if (auto* w = qobject_cast<QWidget*>(&control); w && w->isWindow()) {
        // Comes last because buttons, labels and menus are widgets too and would be taken here
        // when they are windows.
        w->setWindowTitle(caption);
    } else {
        return false;
    }
    return true;
}

QStringList ApplyTextBlock(QWidget& window, std::span<const TextItem> items,
                           const std::function<QString(int)>& text) {
    QStringList missing;
    for (const TextItem& item : items) {
        const QString name = QString::fromLatin1(item.objectName);
        // findChild searches only below the window, so the window's own name is compared first.
        QObject* control = name == window.objectName() ? &window : window.findChild<QObject*>(name);
        // A control that was found but takes no caption is listed as missing too.
        if (!control || !SetCaption(*control, text(item.number))) missing << name;
    }
    return missing;
}

}  // namespace platform
