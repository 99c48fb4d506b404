/*
 * Guards windows while a handler runs long, with two scope objects. HoldWindow disables a window's
 * controls and marks it held, and its destructor undoes what it changed. WriteSequence enters a
 * named run of writes in the window's write mark and, at its end, carries out a close that was put
 * off meanwhile. The free functions look through the registry's windows for such marks, to delay
 * an action until they are gone or to name the sequences that an exit cuts short.
 */
#include "ui/UiHoldWindow.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenuBar>
#include <algorithm>

#include "platform/WriteMark.h"
#include "program/ProgramContext.h"
#include "program/UnwrittenWrites.h"
#include "ui/frmWait.h"

// The former held state is remembered, so that a hold nested in another on the same window leaves
// it held when the inner one ends.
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
        // An entry already disabled is not recorded, or the end of the hold would enable it. An
        // action that opens a menu stays enabled, since a kept entry may lie inside.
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
        // Qt disables a widget's children along with it, so a container of a kept control cannot
        // be disabled whole: its children are held one by one instead.
        const bool holdsKept = std::any_of(keep.begin(), keep.end(), [w](QObject* k) {
            auto* kw = qobject_cast<QWidget*>(k);
            return kw && w->isAncestorOf(kw);
        });
        if (holdsKept) {
            holdChildren(*w, keep);
            continue;
        }
        w->setEnabled(false);
        // Recording the topmost widget is enough: its children follow it, and those that were
        // disabled on their own stay so when it is enabled again.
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

WriteSequence::WriteSequence(ProgramContext& ctx, platform::Form& window, QString what)
    : ctx_(ctx), window_(&window), what_(std::move(what)) {
    platform::WriteMark& mark = platform::WriteMark::begin(window, what_);
    // The lambda uses this object, so the connection is kept for the destructor to cut before
    // anything else.
    said_ = QObject::connect(&mark, &platform::WriteMark::closePutOff, &mark, [this] { sayClosePutOff(); });
}

void WriteSequence::notWritten(const UnwrittenWrites& writes) {
    notWritten(writes.any() ? "Not written: " + writes.text() + "." : QString());
}

void WriteSequence::sayClosePutOff() {
    // Closing, the window starts nothing more.
    if (window_) window_->setEnabled(false);
    frmWait* wait = ctx_.windows().load<frmWait>();
    if (!wait->isVisible()) {
        wait->show();
        // Set only when the busy window was hidden before, so that the end leaves one that was
        // already showing in place.
        busyShownForNote_ = true;
    }
    wait->setOwner(window_);
    wait->setCloseNote(ClosesAfterWritesText());
}

WriteSequence::~WriteSequence() {
    QObject::disconnect(said_);
    if (!window_) return;
    // An empty function means that no close waits, and the window stays. Otherwise unload() comes
    // last, because the box before it still takes its title from the window.
    const std::function<void()> unload = platform::WriteMark::end(*window_, what_);
    if (!unload) return;
    if (frmWait* wait = ctx_.windows().find<frmWait>()) {
        wait->setCloseNote(QString());
        if (busyShownForNote_) wait->hide();
    }
    // The window goes with its status line: what the end left unwritten is told here.
    if (!notWritten_.isEmpty() && !ctx_.ending())
        ctx_.dialogs().message(
            {window_->windowTitle(), notWritten_, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
    unload();
}

QString ClosesAfterWritesText() {
    return QStringLiteral("The window closes when the writes end.");
}

namespace {

platform::WriteMark* AnyWriteMark(platform::WindowRegistry& windows) {
    for (const QString& name : windows.names())
        if (platform::Form* w = windows.find(name))
            if (platform::WriteMark* mark = platform::WriteMark::of(*w)) return mark;
    return nullptr;
}

}  // namespace

bool PutOffUntilWritesEnd(ProgramContext& ctx, QObject& owner, std::function<void()> action) {
    platform::WriteMark* mark = AnyWriteMark(ctx.windows());
    if (!mark) return false;
    // Armed again when that window's writes end: a sequence begun meanwhile is waited for too.
    QObject::connect(mark, &QObject::destroyed, &owner, [&ctx, &owner, action = std::move(action)] {
        // The search runs again over all windows when a mark goes. With A and B writing and A
        // waited for, the end of A finds B's mark and connects to that; the end of B finds none
        // and starts the action. The zero timer lets it run from the event loop and not inside the
        // mark's destruction.
        if (!PutOffUntilWritesEnd(ctx, owner, action)) ctx.clock().startTimer(0, &owner, action);
    });
    return true;
}

void SayWritesCutByExit(ProgramContext& ctx) {
    QStringList cut;
    platform::WindowRegistry& windows = ctx.windows();
    for (const QString& name : windows.names()) {
        const platform::Form* w = windows.find(name);
        const platform::WriteMark* mark = w ? platform::WriteMark::of(*w) : nullptr;
        if (!mark) continue;
        for (const QString& what : mark->sequences()) cut << what + " (" + w->windowTitle() + ")";
    }
    if (cut.isEmpty()) return;
    ctx.dialogs().message(
        {"Kalvento, Exit",
         "Kalvento ends before its writes into the transmitter ended. Not written: the rest of " +
             cut.join("; the rest of ") + ". The transmitter keeps what was written before.",
         platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
}
