#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>

#include "logreader/program/FerveloContext.h"
#include "platform/Clock.h"
#include "support/ScriptedDialogs.h"

namespace testkit {

// A fresh Fervelo context for a test: temporary program, data and current folders (the data
// folder itself does not exist yet, as on a first start), a virtual clock, scripted dialogs and a
// point locale. Port numbers map through a temporary Kalvento data folder. A fixture that needs to
// reach the ends of the log stores passes small capacities.
class FerveloTest : public testing::Test {
protected:
    explicit FerveloTest(LogStoreCapacity capacity = {});
    ~FerveloTest() override;

    QString programFolder() const { return root_.path() + "/program"; }
    QString dataFolder() const { return root_.path() + "/FerveloAppData"; }
    QString currentFolder() const { return root_.path() + "/current"; }
    QString kalventoDataFolder() const { return root_.path() + "/NkAppData"; }

    // The start arguments after the program path, as the command line gives them.
    void setArguments(std::initializer_list<const char*> arguments);
    void useCommaLocale() { ctx->services().locale = platform::Locale::comma(); }

    // Whole files, created with their folder.
    static void writeFile(const QString& path, const QByteArray& bytes);
    static QByteArray readFile(const QString& path);

    QTemporaryDir root_;
    platform::VirtualClock* clock = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<FerveloContext> ctx;
};

}  // namespace testkit
