#include "platform/Application.h"

#include <algorithm>

#include "platform/WindowRegistry.h"

namespace platform {

namespace {

bool IsWindow(const QObject* o) {
    if (qobject_cast<const Form*>(o)) return true;
    return o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow();
}

bool Listed(const std::vector<QPointer<QObject>>& list, const QObject* o) {
    return std::find(list.begin(), list.end(), o) != list.end();
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application* Application::instance() {
    return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    if (event->type() == QEvent::DeferredDelete && codeRunning() && IsWindow(receiver)) {
        // Deleted once the program is back in its main loop; its own code on the stack is told
        // that its window went.
        if (!Listed(deferred_, receiver)) deferred_.emplace_back(receiver);
        markClosed(*receiver);
        return true;
    }
    const WindowCode code(receiver);
    return QApplication::notify(receiver, event);
}

void Application::markClosed(const QObject& window) {
    for (Frame& f : frames_)
        if (f.passes < passes_ && std::find(f.keys.begin(), f.keys.end(), &window) != f.keys.end())
            f.closedUnder = true;
}

void Application::releaseWhenIdle() {
    if (codeRunning() || deferred_.empty()) return;
    std::erase_if(closed_, [](const QPointer<QObject>& p) { return p.isNull(); });
    const std::vector<QPointer<QObject>> waiting = std::move(deferred_);
    deferred_.clear();
    for (const QPointer<QObject>& w : waiting) {
        if (!w) continue;
        // Closed until it is gone.
        if (!Listed(closed_, w)) closed_.push_back(w);
        // Posted here, it is delivered once control is back in the main loop.
        w->deleteLater();
    }
}

WindowCode::WindowCode(QObject* object) : app_(Application::instance()) {
    if (!app_) return;
    Application::Frame f;
    f.passes = app_->passes_;
    for (QObject* o = object; o; o = o->parent()) {
        if (!IsWindow(o)) continue;
        f.windows.emplace_back(o);
        f.keys.push_back(o);
    }
    app_->frames_.push_back(std::move(f));
}

WindowCode::~WindowCode() {
    if (!app_) return;
    app_->frames_.pop_back();
    app_->releaseWhenIdle();
}

EventPass::EventPass() : app_(Application::instance()) {
    if (!app_) return;
    ++app_->passes_;
    if (app_->passHook_) app_->passHook_();
}

EventPass::~EventPass() {
    if (!app_) return;
    --app_->passes_;
    app_->releaseWhenIdle();
}

bool WindowClosed(const QObject* object) {
    if (!object) return true;
    const Application* app = Application::instance();
    if (!app) return false;
    for (const QObject* o = object; o; o = o->parent())
        if (Listed(app->closed_, o) || Listed(app->deferred_, o)) return true;
    return false;
}

bool RunningWindowClosed() {
    const Application* app = Application::instance();
    return app && !app->frames_.empty() && app->frames_.back().closedUnder;
}

QObject* RunningWindow() {
    const Application* app = Application::instance();
    if (!app || app->frames_.empty() || app->frames_.back().windows.empty()) return nullptr;
    return app->frames_.back().windows.back().data();
}

void MarkWindowClosed(QObject& window) {
    Application* app = Application::instance();
    if (!app) return;
    std::erase_if(app->closed_, [](const QPointer<QObject>& p) { return p.isNull(); });
    if (!Listed(app->closed_, &window)) app->closed_.emplace_back(&window);
    app->markClosed(window);
}

}  // namespace platform
