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

#include "TestPaths.h"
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
