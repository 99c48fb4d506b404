#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "platform/Clock.h"
#include "program/ProgramContext.h"
#include "support/ScriptedDialogs.h"

namespace testkit {

// A fresh Kalvento program context for a test: temporary program and data folders, a
// generated English language file in which text n reads "T<n>", a virtual clock, scripted
// dialogs and a point locale; every window of the program is registered.
class KalventoTest : public testing::Test {
protected:
    KalventoTest();
    ~KalventoTest() override;

    // Writes a language file into the program folder from raw bytes (Windows-1252).
    void writeProgramFile(const QString& name, const QByteArray& bytes);
    QString dataFolder() const { return dataDir_.path() + "/NkAppData"; }
    QString programFolder() const { return programDir_.path(); }

    QTemporaryDir programDir_;
    QTemporaryDir dataDir_;
    platform::VirtualClock* clock = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<ProgramContext> ctx;
};

// A language file in which each number of `from`..`to` has the text "T<n>".
QByteArray GeneratedLanguageFile(int from = 1, int to = 1500);

}  // namespace testkit
