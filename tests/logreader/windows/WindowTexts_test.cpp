// Every window of Fervelo, as a user meets it, shows its texts whole and keeps its controls apart:
// the main dialog's two pages without and with a transmitter, while a log is read and after it,
// and the dialogs the pages open.

#include <gtest/gtest.h>
#include <QTabWidget>

#include "logreader/windows/ConfigPageFixture.h"
#include "logreader/windows/TFVLConfigGroup.h"
#include "logreader/windows/TFVLFWUpdateDialog.h"
#include "logreader/windows/TFVLItemsDialog.h"
#include "logreader/windows/TFVLScopeDialog.h"
#include "logreader/windows/TFVLSpecialFunction1Dialog.h"
#include "sim/LogMemory.h"
#include "support/UserInput.h"
#include "support/WindowTexts.h"

namespace {

class FerveloWindowTexts : public configtest::ConfigPage {
protected:
    FerveloWindowTexts() : ConfigPage(sim::Profile::logging(126, 2, 20161214)) {}

    void check(QWidget& window, const QString& state) {
        // As the user sees it once the event loop has turned: laid out again, its lists' columns
        // and scroll bars brought up to date.
        QCoreApplication::processEvents();
        testkit::SaveShot(window, "fervelo-" + window.objectName() + "-" + state);
        for (const std::string& f : testkit::CutTexts(window))
            ADD_FAILURE() << state.toStdString() << ": " << f;
        for (const std::string& f : testkit::LostFonts(window))
            ADD_FAILURE() << state.toStdString() << ": " << f;
        for (const std::string& f : testkit::OutOfReach(window))
            ADD_FAILURE() << state.toStdString() << ": " << f;
        for (const std::string& f : testkit::Overlaps(window))
            ADD_FAILURE() << state.toStdString() << ": " << f;
        for (const std::string& f : testkit::LayoutFaults(window))
            ADD_FAILURE() << state.toStdString() << ": " << f;
    }
    void checkPages(const QString& state) {
        QWidget& frame = *main().window();
        for (int tab : {0, 1}) {
            main().TabControl->setCurrentIndex(tab);
            check(frame, state + (tab == 0 ? "-log" : "-diagram"));
        }
        main().TabControl->setCurrentIndex(0);
    }
    void checkDialogs(const QString& state) {
        group().OpenItemsDialog();
        check(*main().findChild<TFVLItemsDialog*>(), state);
        testkit::CloseByFrame(main().findChild<TFVLItemsDialog*>());
        group().OpenSpecialFunctionDialog();
        check(*main().findChild<TFVLSpecialFunction1Dialog*>(), state);
        testkit::CloseByFrame(main().findChild<TFVLSpecialFunction1Dialog*>());
        for (bool stm : {true, false}) {
            TFVLFWUpdateDialog* update = TFVLFWUpdateDialog::Open(*ctx, Link(), stm, &page());
            // Each state's lines, as the update's timer shows them.
            for (std::int32_t s = FirmwareUpdate::SelectFile; s <= FirmwareUpdate::UpdateFailed; ++s) {
                update->Update.UpdateState = s;
                update->OnUpdateTimer();
                check(*update, state + (stm ? "-stm-" : "-nxp-") + QString::number(s));
            }
            update->Update.UpdateState = FirmwareUpdate::SelectFile;
            testkit::CloseByFrame(update);
        }
    }
    void Tick() {
        const std::int64_t until = clock->nowMs() + TFVLLogDialog::kTimerMs;
        while (clock->nowMs() < until) page().Thread().RunPass();
        page().LogPageTimer();
    }
};

TEST_F(FerveloWindowTexts, WithoutATransmitter) {
    checkPages("offline");
    checkDialogs("offline");
}

TEST_F(FerveloWindowTexts, WithATransmitterWhileReadingAndAfter) {
    sim::LogMemory& log = sim.state().logger.log;
    log.bootRuntime = 10000;
    for (std::uint32_t i = 0; i < 400; ++i)
        log.appendEvent(sim::EventFrameBytes(7000 + i, 3, 0, 3, "event"), 7000 + i);
    const std::pair<int, float> values[] = {{11, 62.166473f}, {19, 12.25f}};
    for (std::uint32_t t = 9000; t < 9600; t += 10) log.appendData(sim::DataFrameBytes(t, values), t);
    Connect();
    checkPages("connected");
    checkDialogs("connected");

    click(12308);  // the last hour
    click(12318);  // Read
    for (int i = 0; i < 20 && !main().StatusText->isVisible(); ++i) Tick();
    ASSERT_TRUE(main().StatusText->isVisible()) << "the page shows it reads";
    check(*main().window(), "reading");
    for (int i = 0; i < 300 && (Link().Reading || Link().CommandWord != 0); ++i) Tick();
    Tick();
    checkPages("read");

    // The user draws both items: their colour buttons and curves show.
    main().TabControl->setCurrentIndex(1);
    for (int row : {0, 1}) click(13100 + row);
    check(*main().window(), "drawn-diagram");
    main().TabControl->setCurrentIndex(0);
}

}  // namespace
