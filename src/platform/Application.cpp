#include "platform/Application.h"

#include <algorithm>

#include "platform/UserAction.h"
#include "platform/WindowRegistry.h"

namespace platform {

namespace {

bool IsWindow(const QObject* o) {
    if (qobject_cast<const Form*>(o)) return true;
    return o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow();
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application* Application::instance() {
    return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    if (event->type() == QEvent::DeferredDelete && depth_.value(receiver) > 0) {
        // Deleted once its code has returned; the code is told that its window went.
        const auto same = [receiver](const QPointer<QObject>& p) { return p == receiver; };
        if (std::none_of(deferred_.begin(), deferred_.end(), same)) deferred_.emplace_back(receiver);
        markClosed(*receiver);
        return true;
    }
    // An event from the main loop or a pass of events is an action of its own (UserAction.h).
    const ActionHere action;
    const WindowCode code(receiver);
    return QApplication::notify(receiver, event);
}

void Application::markClosed(const QObject& window) {
    for (Frame& f : frames_)
        if (f.passes < passes_ && std::find(f.keys.begin(), f.keys.end(), &window) != f.keys.end())
            f.closedUnder = true;
}

void Application::leave(const Frame& frame) {
    for (std::size_t i = 0; i < frame.keys.size(); ++i) {
        const QObject* key = frame.keys[i];
        const auto it = depth_.find(key);
        if (it == depth_.end() || --*it > 0) continue;
        depth_.erase(it);
        std::erase_if(deferred_, [](const QPointer<QObject>& p) { return p.isNull(); });
        const auto waiting = std::find(deferred_.begin(), deferred_.end(), frame.windows[i]);
        if (waiting == deferred_.end() || !frame.windows[i]) continue;
        deferred_.erase(waiting);
        // Posted here, it is delivered once control is back in the loop that runs this code.
        frame.windows[i]->deleteLater();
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
        ++app_->depth_[o];
    }
    app_->frames_.push_back(std::move(f));
}

WindowCode::~WindowCode() {
    if (!app_) return;
    const Application::Frame f = std::move(app_->frames_.back());
    app_->frames_.pop_back();
    app_->leave(f);
}

EventPass::EventPass() : app_(Application::instance()) {
    if (app_) ++app_->passes_;
    PutActionAside();
}

EventPass::~EventPass() {
    TakeActionBack();
    if (app_) --app_->passes_;
}

bool WindowBusy(const QObject& window) {
    const Application* app = Application::instance();
    return app && app->depth_.value(&window) > 0;
}

bool WindowClosed(const QObject* object) {
    if (!object) return true;
    const Application* app = Application::instance();
    if (!app) return false;
    const auto listed = [](const std::vector<QPointer<QObject>>& list, const QObject* o) {
        return std::find(list.begin(), list.end(), o) != list.end();
    };
    for (const QObject* o = object; o; o = o->parent())
        if (listed(app->closed_, o) || listed(app->deferred_, o)) return true;
    return false;
}

bool RunningWindowClosed() {
    const Application* app = Application::instance();
    return app && !app->frames_.empty() && app->frames_.back().closedUnder;
}

void MarkWindowClosed(QObject& window) {
    Application* app = Application::instance();
    if (!app) return;
    std::erase_if(app->closed_, [](const QPointer<QObject>& p) { return p.isNull(); });
    app->closed_.emplace_back(&window);
    app->markClosed(window);
}

QObject* RunningWindow(const QObject* except) {
    const Application* app = Application::instance();
    if (!app) return nullptr;
    for (auto f = app->frames_.rbegin(); f != app->frames_.rend(); ++f) {
        if (f->windows.empty()) continue;
        QObject* window = f->windows.back();
        if (window && window != except) return window;
    }
    return nullptr;
}

}  // namespace platform
