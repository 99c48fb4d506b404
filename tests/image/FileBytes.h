#pragma once

// Whole files as bytes, and the stored configuration files of tests/fixtures/config.

#include <gtest/gtest.h>
#include <QFile>
#include <QString>

#include "TestPaths.h"

namespace imagetest {

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline QString Fixture(const char* name) {
    return QString(TEST_FIXTURES_DIR) + "/config/" + name;
}

}  // namespace imagetest
