#include "platform/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <algorithm>
#include <stdexcept>

#include "platform/Application.h"
#include "platform/WindowFit.h"
#include "platform/WriteMark.h"

namespace platform {

Form::Form(QWidget* parent) : QWidget(parent) {
    FitOnShow(*this, WindowUnits::Twips);
}

void Form::setVisible(bool visible) {
    if (visible && WindowClosed(this)) return;
    QWidget::setVisible(visible);
}

void Form::closeEvent(QCloseEvent* event) {
    // A held window's frame does nothing, unless the window writes: then its close waits for the
    // writes' end (WriteMark.h).
    if (held_ && !WritesInFlight(*this)) {
        event->ignore();
        return;
    }
    if (registry_ && !unloading_) {
        // The registry deletes the window once its unload step agrees.
        event->ignore();
        registry_->unload(name_);
        return;
    }
    QWidget::closeEvent(event);
}

WindowRegistry::~WindowRegistry() {
    for (auto& [name, form] : loaded_)
        if (form) delete form.data();
}

void WindowRegistry::registerForm(const QString& name, Factory factory) { factories_[name] = std::move(factory); }

std::vector<QString> WindowRegistry::names() const {
    std::vector<QString> names;
    for (const auto& [name, factory] : factories_) names.push_back(name);
    return names;
}

bool WindowRegistry::isLoaded(const QString& name) const { return find(name) != nullptr; }

Form* WindowRegistry::find(const QString& name) const {
    const auto it = loaded_.find(name);
    return it == loaded_.end() ? nullptr : it->second.data();
}

Form* WindowRegistry::load(const QString& name) {
    if (Form* form = find(name)) return form;
    const auto it = factories_.find(name);
    if (it == factories_.end()) throw std::logic_error("no window registered as " + name.toStdString());
    Form* form = it->second();
    form->registry_ = this;
    form->name_ = name;
    if (form->objectName().isEmpty()) form->setObjectName(name);
    loaded_[name] = form;
    order_.erase(std::remove(order_.begin(), order_.end(), name), order_.end());
    order_.push_back(name);
    {
        const WindowCode code(form);
        form->Form_Load();
    }
    return find(name);  // the load step may have unloaded it again
}

Form* WindowRegistry::show(const QString& name) {
    Form* form = load(name);
    if (form) {
        form->show();
        // The offscreen platform of the tests has no stacking order.
        if (QGuiApplication::platformName() != "offscreen") form->raise();
        form->activateWindow();
    }
    return form;
}

bool WindowRegistry::unload(const QString& name) {
    Form* form = find(name);
    if (!form || form->unloading_) return true;
    if (PutOffUnload(*form, [this, name] { unload(name); })) return true;
    bool cancel = false;
    form->unloading_ = true;
    {
        const WindowCode code(form);
        form->Form_Unload(cancel);
    }
    if (cancel) {
        form->unloading_ = false;
        return false;
    }
    // Code of the window that is still on the stack ends without sending anything more, its
    // timer steps do not run, and the window goes once that code has returned.
    MarkWindowClosed(*form);
    loaded_.erase(name);
    order_.erase(std::remove(order_.begin(), order_.end(), name), order_.end());
    form->hide();
    form->deleteLater();
    return true;
}

void WindowRegistry::unloadAll() {
    const std::vector<QString> names(order_.rbegin(), order_.rend());
    for (const QString& name : names) unload(name);
}

void ExitProgram(int code) {
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    QCoreApplication::exit(code);
}

}  // namespace platform
