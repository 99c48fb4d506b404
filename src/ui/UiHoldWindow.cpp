#include "ui/UiHoldWindow.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenuBar>
#include <algorithm>

HoldWindow::HoldWindow(platform::Form& window, std::initializer_list<QObject*> keep)
    : window_(&window), wasHeld_(window.held()) {
    window.setHeld(true);
    if (keep.size() == 0) {
        // Nothing to keep: the whole window waits, its controls keep their own states.
        windowDisabled_ = window.isEnabled();
        window.setEnabled(false);
        return;
    }
    const std::vector<QObject*> kept(keep);
    holdChildren(window, kept);
    for (QAction* a : window.findChildren<QAction*>()) {
        if (a->menu() || !a->isEnabled() || std::find(kept.begin(), kept.end(), a) != kept.end()) continue;
        a->setEnabled(false);
        actions_.emplace_back(a);
    }
}

void HoldWindow::holdChildren(QWidget& parent, const std::vector<QObject*>& keep) {
    auto* scroll = qobject_cast<QAbstractScrollArea*>(&parent);
    for (QWidget* w : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || !w->isEnabled() || std::find(keep.begin(), keep.end(), w) != keep.end())
            continue;
        // A scrolled window's bars stay usable: a kept control may lie out of sight.
        if (scroll && w != scroll->viewport()) continue;
        // A menu bar's entries are held one by one, so that a kept one still opens.
        if (qobject_cast<QMenuBar*>(w)) continue;
        const bool holdsKept = std::any_of(keep.begin(), keep.end(), [w](QObject* k) {
            auto* kw = qobject_cast<QWidget*>(k);
            return kw && w->isAncestorOf(kw);
        });
        if (holdsKept) {
            holdChildren(*w, keep);
            continue;
        }
        w->setEnabled(false);
        widgets_.emplace_back(w);
    }
}

HoldWindow::~HoldWindow() {
    for (const QPointer<QWidget>& w : widgets_)
        if (w) w->setEnabled(true);
    for (const QPointer<QAction>& a : actions_)
        if (a) a->setEnabled(true);
    if (!window_) return;
    if (windowDisabled_) window_->setEnabled(true);
    window_->setHeld(wasHeld_);
}
