#pragma once

// Fervelo's main dialog connected to the simulated transmitter in process, for the logging
// configuration and the dialogs it opens: the link thread's passes run by hand on the virtual
// clock, the page's timer ticks when the test says so.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <stdexcept>
#include <string>

#include "logreader/device/LoggingConfig.h"
#include "logreader/program/FerveloContext.h"
#include "logreader/windows/TFVLApp.h"
#include "logreader/windows/TFVLConfigGroup.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLMainDialog.h"
#include "sim/InProcessSerial.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/fervelo/FerveloTest.h"

namespace configtest {

constexpr int kPort = 4;
// Type 126 before the long configuration (20120615) and after the short sub-second limit.
constexpr std::int32_t kShortConfigDate = 20120601;

// Outlives the context, whose port refers to it.
struct WithSimulator {
    explicit WithSimulator(sim::TransmitterState state) : sim(std::move(state)) {}
    sim::Simulator sim;
};

class ConfigPage : protected WithSimulator, public testkit::FerveloTest {
protected:
    explicit ConfigPage(sim::TransmitterState state = sim::Profile::logging(126, 2, kShortConfigDate))
        : WithSimulator(std::move(state)) {
        ctx->services().sysfsRoot = root_.path() + "/no-sys";
        ctx->services().serialPorts.registerPort(
            kPort, [this] { return std::make_unique<sim::InProcessSerial>(sim, *clock); });
        writeFile(kalventoDataFolder() + "/ports/COM4", {});
        writeFile(dataFolder() + "/Fervelo.ini", "[Settings]\nPort=COM4\nConnection=USB\n");
        app = std::make_unique<TFVLApp>(*ctx);
        app->InitMainWindow();
    }

    TFVLMainDialog& main() { return app->MainWindow()->Client(); }
    TFVLLogDialog& page() { return *main().LogDialog; }
    TFVLConfigGroup& group() { return *page().findChild<TFVLConfigGroup*>(); }
    LinkState& Link() { return page().Link; }
    sim::MemoryImage& memory() { return sim.state().memory; }

    template <class T>
    T& control(const QObject& in, int id) {
        T* found = in.findChild<T*>(QString::number(id));
        if (!found) throw std::runtime_error("no control " + std::to_string(id));
        return *found;
    }
    template <class T>
    T& control(int id) {
        return control<T>(main(), id);
    }
    // At the left end, where a check box or a radio button has its indicator.
    void click(QAbstractButton& b) { testkit::MouseClick(&b, Qt::LeftButton, {}, QPoint(4, b.height() / 2)); }
    void click(int id) { click(control<QAbstractButton>(id)); }

    // The link thread's passes until it has done the pending word, then a tick of the page.
    void Settle() {
        for (int i = 0; i < 200 && Link().CommandWord != word::kNone; ++i) page().Thread().RunPass();
        page().LogPageTimer();
    }
    void Connect() {
        Link().PortIndex = kPort - 1;
        Link().UseUsb = true;
        Link().CommandWord = word::kConnect;
        Settle();
        ASSERT_TRUE(Link().Connected);
    }
    // The caption marks an edited configuration.
    bool MarkedModified() { return main().window()->windowTitle().contains("  * Configuration modified"); }

    std::unique_ptr<TFVLApp> app;
};

}  // namespace configtest
