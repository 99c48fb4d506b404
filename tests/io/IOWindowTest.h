#pragma once

// What the I/O window tests share: the simulated transmitter's memory requests as text, and
// copies of the configuration file fixture.

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <cstring>
#include <utility>
#include <vector>

#include "TestPaths.h"
#include "io/UiPinEditor.h"
#include "platform/WindowRegistry.h"
#include "program/ProgramContext.h"
#include "sim/Simulator.h"

namespace iotest {

// The accepted memory requests: "r3:787" a read, "w3:787=15" a write with its value (a byte, a
// 16-bit integer or a float by its size).
inline QStringList MemoryLog(const sim::Simulator& sim) {
    QStringList out;
    for (const auto& r : sim.requests()) {
        if (!r.accepted() || (r.command() != 150 && r.command() != 151)) continue;
        const QString at = QString("%1:%2").arg(r.area()).arg(r.address());
        if (r.command() == 151) {
            out << "r" + at;
            continue;
        }
        const std::vector<std::uint8_t> d = r.written();
        QString value;
        if (d.size() == 1) value = QString::number(d[0]);
        if (d.size() == 2) value = QString::number(std::int16_t(d[0] | (d[1] << 8)));
        if (d.size() == 4) {
            float f;
            std::memcpy(&f, d.data(), 4);
            value = QString::number(f);
        }
        out << "w" + at + "=" + value;
    }
    return out;
}

// The simulated NK transmitter; a fixture derives from it first, so that it outlives the
// program context, whose serial port refers to it.
struct WithSimulator {
    sim::Simulator sim{sim::Profile::nk()};
};

// What a pin editor saw when it loaded.
struct EditorLoad {
    QString name;
    int selectedPin = 0;
    bool fromFile = false;
};

// Stands in for a pin editor: records its load.
class StandInEditor : public platform::Form {
public:
    StandInEditor(ProgramContext& ctx, const QString& name, std::vector<EditorLoad>& loads)
        : ctx_(ctx), name_(name), loads_(loads) {}
    void Form_Load() override {
        loads_.push_back({name_, ctx_.state().SelectedPin, PinEditorsFromFile(ctx_)});
    }

private:
    ProgramContext& ctx_;
    QString name_;
    std::vector<EditorLoad>& loads_;
};

inline QStringList Writes(const sim::Simulator& sim) {
    return MemoryLog(sim).filter(QRegularExpression("^w"));
}

// The point-separator configuration file with `replace` applied, written to `path`.
inline void WriteConfigCopy(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& replace) {
    QFile fixture(QString(TEST_FIXTURES_DIR) + "/config/nk_point.cfg");
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray bytes = fixture.readAll();
    for (const auto& [from, to] : replace) {
        ASSERT_TRUE(bytes.contains(from)) << from.toStdString();
        bytes.replace(from, to);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

}  // namespace iotest
