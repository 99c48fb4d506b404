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

bool Listed(const std::vector<QPointer<QObject>>& list, const QObject* o) {
    return std::find(list.begin(), list.end(), o) != list.end();
}

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), releaseEvent_(QEvent::Type(QEvent::registerEventType())) {}

Application* Application::instance() {
    return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    if (receiver == this && event->type() == releaseEvent_) {
        releasePosted_ = false;
        deleteDeferred();
        return true;
    }
    if (event->type() == QEvent::DeferredDelete && codeRunning() && IsWindow(receiver)) {
        // Deleted once the program is back in its main loop; its own code on the stack is told
        // that its window went.
        if (!Listed(deferred_, receiver)) deferred_.emplace_back(receiver);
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

void Application::releaseWhenIdle() {
    if (codeRunning() || deferred_.empty() || releasePosted_) return;
    // Delivered once control is back in the loop that runs this code: the main loop. A window's
    // own deferred deletion cannot be posted again here, since Qt drops a second one.
    releasePosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(releaseEvent_));
}

void Application::deleteDeferred() {
    // Something of the program began to run again meanwhile: its end posts the release anew.
    if (codeRunning()) return;
    const std::vector<QPointer<QObject>> waiting = std::move(deferred_);
    deferred_.clear();
    for (const QPointer<QObject>& w : waiting) delete w.data();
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

EventPass::EventPass(Application::PassKind kind) : app_(Application::instance()) {
    if (app_) {
        ++app_->passes_;
        if (app_->passHook_) app_->passHook_(kind);
    }
    PutActionAside();
}

EventPass::~EventPass() {
    TakeActionBack();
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

void MarkWindowClosed(QObject& window) {
    Application* app = Application::instance();
    if (!app) return;
    std::erase_if(app->closed_, [](const QPointer<QObject>& p) { return p.isNull(); });
    if (!Listed(app->closed_, &window)) app->closed_.emplace_back(&window);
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
