/*
 * Tracks a window's running writes in a child object whose mere existence is the in-flight state.
 * The begin call makes it on demand, the end call deletes it with its last entry, and PutOffUnload
 * stores one unload in it meanwhile, which end hands back for the caller to run.
 */
#include "platform/WriteMark.h"

namespace platform {

WriteMark::WriteMark(QObject& window) : QObject(&window) {
    setObjectName("writeMark");
}

WriteMark* WriteMark::of(const QObject& window) {
    return window.findChild<WriteMark*>(QString(), Qt::FindDirectChildrenOnly);
}

WriteMark& WriteMark::begin(QObject& window, const QString& what) {
    WriteMark* mark = of(window);
    if (!mark) mark = new WriteMark(window);
    mark->sequences_.push_back(what);
    return *mark;
}

std::function<void()> WriteMark::end(QObject& window, const QString& what) {
    WriteMark* mark = of(window);
    if (!mark) return {};
    // The newest entry of that name goes, so nested sequences may share one. An unmatched name
    // removes the last entry instead.
    const qsizetype at = mark->sequences_.lastIndexOf(what);
    mark->sequences_.removeAt(at >= 0 ? at : mark->sequences_.size() - 1);
    if (!mark->sequences_.isEmpty()) return {};
    std::function<void()> unload = std::move(mark->unload_);
    // Gone, and no longer the window's, before the unload runs and before those who wait for the
    // writes' end hear of it.
    mark->setParent(nullptr);
    delete mark;
    return unload;
}

bool WritesInFlight(const QObject& window) {
    return WriteMark::of(window) != nullptr;
}

bool PutOffUnload(QObject& window, std::function<void()> unload) {
    WriteMark* mark = WriteMark::of(window);
    if (!mark) return false;
    if (!mark->unload_) {
        mark->unload_ = std::move(unload);
        emit mark->closePutOff();
    }
    return true;
}

}  // namespace platform
