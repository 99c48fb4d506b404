// The I/O windows' transfers on a transmitter that goes silent: each is a sequence that stops
// at the lost link, after three silent exchanges (each with its three attempts), and its note
// says so instead of an error number.

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "io/IOWindowTest.h"
#include "io/frmDigInput.h"
#include "io/frmDigOutput.h"
#include "io/frmIOsetting.h"
#include "io/frmIout2.h"
#include "io/frmRemoteIO.h"
#include "link/LanguageTable.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"

namespace {

using iotest::WithSimulator;

// Every row of the table runs on pin 2 of I/O variant 1, on firmware date 20161214, unless its
// opener changes that. The test needs no per-window setup, because each window finds its pin
// through ctx->state().
class LostLinkTransfers : protected WithSimulator, public testkit::KalventoTest {
protected:
    LostLinkTransfers() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->language().LangIndex = 0;
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
        sim.state().setFirmwareDate(20161214);
        ctx->state().SelectedPin = 2;
        ctx->state().IOVariant = 1;
    }
    // Closes any window that an ASSERT left open by returning early, while the program context and
    // the simulator still exist.
    ~LostLinkTransfers() override { ctx->windows().unloadAll(); }
};

// A row fills either `open` with `button`, or `openSilent` alone. The test branches on `open`, so
// a row with neither would call an empty function.
struct Transfer {
    const char* what;
    // Opens the window on the answering transmitter; none when opening is the transfer.
    std::function<QWidget*(ProgramContext&)> open;
    const char* button;
    std::function<QWidget*(ProgramContext&)> openSilent;
};

// Returns QWidget* whatever the window type, so that the rows can name different windows in one
// table.
template <class W>
QWidget* Show(ProgramContext& ctx) {
    return ctx.windows().show<W>();
}

TEST_F(LostLinkTransfers, EachStopsAfterThreeSilentExchangesAndSaysSo) {
    const Transfer transfers[] = {
        {"digital output upload", Show<frmDigOutput>, "cmdUpload", nullptr},
        {"digital output download", Show<frmDigOutput>, "cmdDownload", nullptr},
        {"digital input upload", Show<frmDigInput>, "cmdUpload", nullptr},
        {"second loop upload", Show<frmIout2>, "cmdUpload", nullptr},
        {"second loop download", Show<frmIout2>, "cmdDownload", nullptr},
        {"pin types download", Show<frmIOsetting>, "cmdDownload", nullptr},
        {"remote unit's pins", nullptr, nullptr,
         [](ProgramContext& c) -> QWidget* {
             c.state().IOVariant = 2;
             return c.windows().show<frmRemoteIO>();
         }},
    };
    for (const Transfer& t : transfers) {
        SCOPED_TRACE(t.what);
        // The previous row left the transmitter silent. The faults are cleared before the window
        // opens, as its own load has to be answered.
        ctx->newComm();
        sim.clearFaults();
        QWidget* window = t.open ? t.open(*ctx) : nullptr;
        // Silence starts only after the opening, and the log is emptied after that, so the count
        // below holds the transfer's requests alone.
        sim.inject(sim::Fault::silent());
        sim.clearLog();
        if (t.open) {
            auto* button = window->findChild<QPushButton*>(t.button);
            ASSERT_NE(button, nullptr);
            testkit::Press(button);
        } else {
            window = t.openSilent(*ctx);
        }
        clock->runTimersFor(1000);
        // A plain output download writes nine values. Without the stop at the lost link it would
        // make 27 requests here, not 9.
        EXPECT_EQ(sim.requests().size(), 9u) << "three exchanges of three attempts";
        auto* note = window->findChild<QLabel*>("LblNote");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->text().contains("the link was lost")) << note->text().toStdString();
        ctx->windows().unloadAll();
        // The remote unit's row set variant 2; a row added after it would otherwise open for the
        // remote unit.
        ctx->state().IOVariant = 1;
    }
}

}  // namespace
