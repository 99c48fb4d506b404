#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

namespace platform {

class WindowRegistry;

// A window that the registry loads and unloads by name. The load step runs once when the
// registry creates it; the unload step runs before it is deleted and may refuse. Its layout,
// in twips, is fitted to the fonts it runs with whenever it is shown (WindowFit.h).
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    virtual void Form_Load() {}
    // Set `cancel` to keep the window loaded.
    virtual void Form_Unload(bool& cancel) { (void)cancel; }
    // While held, a handler of the window is under way: its frame does not close it.
    void setHeld(bool held) { held_ = held; }
    bool held() const { return held_; }
    // A window unloaded meanwhile is never shown again: not by its own load step that resumes
    // after a wait, nor by a handler that held it.
    void setVisible(bool visible) override;

protected:
    // Closing the window by its frame unloads it.
    void closeEvent(QCloseEvent* event) override;

private:
    friend class WindowRegistry;
    WindowRegistry* registry_ = nullptr;
    QString name_;
    bool unloading_ = false;
    bool held_ = false;
};

// The loaded windows of one program run, by class name. Showing a window that is not loaded
// creates it and runs its load step; unloading runs its unload step and deletes it;
// unloading a window that is not loaded does nothing.
class WindowRegistry {
public:
    using Factory = std::function<Form*()>;

    ~WindowRegistry();
    void registerForm(const QString& name, Factory factory);
    bool isLoaded(const QString& name) const;
    bool isRegistered(const QString& name) const { return factories_.count(name) != 0; }
    // The names of every window it can load, in name order.
    std::vector<QString> names() const;
    // The loaded window, or null.
    Form* find(const QString& name) const;
    // Loads the window when needed (running its load step) without showing it.
    Form* load(const QString& name);
    Form* show(const QString& name);
    // False when the window's unload step refused. A window with writes in flight goes only
    // when they end (WriteMark.h).
    bool unload(const QString& name);
    // Unloads every loaded window (each unload step runs) in the reverse order of loading.
    void unloadAll();

    template <class T>
    T* load() { return static_cast<T*>(load(T::staticMetaObject.className())); }
    template <class T>
    T* show() { return static_cast<T*>(show(T::staticMetaObject.className())); }
    template <class T>
    T* find() const { return static_cast<T*>(find(T::staticMetaObject.className())); }
    template <class T>
    bool unload() { return unload(T::staticMetaObject.className()); }
    template <class T>
    bool isLoaded() const { return isLoaded(T::staticMetaObject.className()); }

private:
    std::map<QString, Factory> factories_;
    std::map<QString, QPointer<Form>> loaded_;
    std::vector<QString> order_;
};

// Ends the program: every window goes without its unload step, then the event loop ends.
void ExitProgram(int code = 0);

}  // namespace platform
