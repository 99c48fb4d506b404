// A test-only plugin that the real-display tests load into the program under test (Qt's generic
// plugins, QT_QPA_GENERIC_PLUGINS=windowprobe). It only watches: it tells the test where the
// named controls (and named menu bar entries) of the visible windows are, so that xdotool can
// click them, and when windows and message boxes come and go and buttons change state, on the
// monotonic clock, so that the test can tell when an action took effect. Its folder is
// $WINDOW_PROBE_DIR.

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>
#include <chrono>

namespace {

qint64 MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString Plain(QString text) {
    return text.remove('&').replace('\t', ' ').replace('\n', ' ');
}

// The window's name as the tests know it: its objectName, or its class for a message box.
QString WindowName(const QWidget* w) {
    const QWidget* top = w->window();
    return top->objectName().isEmpty() ? QString::fromLatin1(top->metaObject()->className())
                                       : top->objectName();
}

QString TextOf(const QWidget* w) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return Plain(b->text());
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return Plain(e->text());
    if (const auto* l = qobject_cast<const QLabel*>(w)) return Plain(l->text());
    if (w->isWindow()) return Plain(w->windowTitle());
    return {};
}

// The visible part and the scroll bars (in their containers) of the scroll area that a window
// too large for the screen shows its controls in: the test scrolls a control into sight with them.
bool InWindowScroll(const QWidget& w) {
    const QWidget* area = w.parentWidget();
    return w.objectName().startsWith("qt_scrollarea_") && area && area->objectName() == "windowFitScroll";
}

class Probe : public QObject {
public:
    explicit Probe(const QString& folder) : folder_(folder) {
        map_.setSingleShot(true);
        map_.setInterval(20);
        connect(&map_, &QTimer::timeout, this, [this] { writeMap(); });
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::EnabledChange:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Paint:  // a caption or a text that changed
                break;
            default:
                return false;
        }
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        // Written at most 20 ms after the first change, however many follow.
        if (!map_.isActive()) map_.start();
        if (e->type() == QEvent::Paint) return false;
        if (w->isWindow() && (e->type() == QEvent::Show || e->type() == QEvent::Hide)) {
            QString what = e->type() == QEvent::Show ? "show " : "hide ";
            what += WindowName(w);
            if (const auto* box = qobject_cast<QMessageBox*>(w)) what += "\t" + Plain(box->text());
            note(what);
        } else if (e->type() == QEvent::EnabledChange && !w->objectName().isEmpty() &&
                   qobject_cast<QAbstractButton*>(w)) {
            note(QString(w->isEnabled() ? "enabled " : "disabled ") + WindowName(w) + "/" + w->objectName());
        }
        return false;
    }

private:
    void note(const QString& line) {
        QFile f(folder_ + "/events.txt");
        if (f.open(QIODevice::Append)) f.write(QString("%1 %2\n").arg(MonotonicMs()).arg(line).toUtf8());
    }

    // Every visible window, then each of its visible controls that has a name or a caption:
    // window, name, text, enabled, and the global rectangle.
    void writeMap() {
        QString text;
        const auto entry = [&](const QWidget* w, const QString& name, const QString& caption, bool enabled,
                               const QRect& local) {
            const QPoint at = w->mapToGlobal(local.topLeft());
            text += QString("%1\t%2\t%3\t%4\t%5 %6 %7 %8\n")
                        .arg(WindowName(w), name, caption)
                        .arg(enabled ? 1 : 0)
                        .arg(at.x())
                        .arg(at.y())
                        .arg(local.width())
                        .arg(local.height());
        };
        const auto line = [&](const QWidget* w, const QString& name) {
            entry(w, name, TextOf(w), w->isEnabled(), w->rect());
        };
        // The named entries of a menu bar, where they are on it: they take clicks as controls do.
        const auto menuEntries = [&](const QMenuBar& bar) {
            for (QAction* a : bar.actions()) {
                const QRect r = bar.actionGeometry(a);
                if (!a->objectName().isEmpty() && a->isVisible() && r.isValid())
                    entry(&bar, a->objectName(), Plain(a->text()), a->isEnabled() && bar.isEnabled(), r);
            }
        };
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            line(top, QString());
            for (QWidget* w : top->findChildren<QWidget*>()) {
                if (!w->isVisible()) continue;
                const bool named =
                    (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) || InWindowScroll(*w);
                const bool button = qobject_cast<QAbstractButton*>(w) != nullptr;
                if (named || button) line(w, w->objectName());
                if (const auto* bar = qobject_cast<const QMenuBar*>(w)) menuEntries(*bar);
            }
        }
        QSaveFile f(folder_ + "/widgets.txt");
        if (f.open(QIODevice::WriteOnly)) {
            f.write(text.toUtf8());
            f.commit();
        }
    }

    QString folder_;
    QTimer map_;
};

}  // namespace

class WindowProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "windowprobe.json")
public:
    QObject* create(const QString& key, const QString&) override {
        if (key.compare("windowprobe", Qt::CaseInsensitive) != 0) return nullptr;
        return new Probe(qEnvironmentVariable("WINDOW_PROBE_DIR"));
    }
};

#include "WindowProbePlugin.moc"
