#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

// Says when the system's serial ports may have changed, so that the port list is looked at again
// only then: a watch on the folders where ports appear and go (the device nodes, the sysfs tty
// class, the folder of port links) instead of a walk through them every second.
class PortWatch : public QObject {
    Q_OBJECT
public:
    // `sysfsRoot` and `dataFolder` as the port list takes them (platform::SerialPortNames).
    PortWatch(const QString& sysfsRoot, const QString& dataFolder, QObject* parent = nullptr);

    // False when a folder that exists could not be watched (the system's watches ran out, say):
    // the list must then be looked at now and then, as before.
    bool Watching() const { return watching_; }
    // True once after a change (and at first, when nothing was looked at yet).
    bool TakeChange();
    bool ChangePending() const { return changed_; }

signals:
    void Changed();

private:
    void Watch();
    void SomethingMoved();

    QFileSystemWatcher watcher_;
    QStringList folders_;
    bool watching_ = true;
    bool changed_ = true;
};
