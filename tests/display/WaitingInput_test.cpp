// Input that waited for the link gets its turn before a loop's step that waited for it: a Stop
// clicked while another window's save holds the link acts before the loop sends anything more.
// And the digital I/O monitor on a transmitter that has just stopped answering closes within one
// exchange's time, trying the relays it never forced once.

#include <signal.h>

#include "RealDisplay.h"

using namespace display;

namespace {

class WaitingInput : public RealDisplay {
protected:
    // Raises `window` over the others and gives it the keyboard.
    void raise(const QString& window) {
        const std::optional<Control> top = find(window, QString());
        ASSERT_TRUE(top.has_value()) << window.toStdString() << " not shown";
        QProcess search;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", XServer::instance().display());
        search.setProcessEnvironment(env);
        search.start("xdotool", {"search", "--onlyvisible", "--name",
                                 "^" + QRegularExpression::escape(top->text) + "$"});
        search.waitForFinished(10000);
        for (const QString& id :
             QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            xdotool({"windowraise", id, "windowfocus", id});
        QThread::msleep(300);
    }
    // Clicks a control of a window that other windows may cover.
    Ms clickOnTop(const QString& window, const QString& name) {
        WaitFor([&] { return find(window, name, true).has_value(); }, 30000);
        raise(window);
        return click(window, name);
    }
    void resumeTransmitter() {
        kill(sim_.pid(), SIGCONT);
        stopped_ = false;
    }
    // The window events and the requests since `since`, for a failure's message.
    std::string story(Ms since) const {
        std::string s;
        for (const Event& e : events(since)) s += std::to_string(e.at) + " " + e.text.toStdString() + "\n";
        for (const Request& r : requests(since))
            s += std::to_string(r.at) + " request " + r.what.toStdString() + "\n";
        return s;
    }
};

// The recorder records while the basic configuration window is open; Escape there is its save,
// which reads the whole configuration for a minute. The user stops the recorder meanwhile: the
// Stop acts once the read-out ends, before the recorder's next poll.
TEST_F(WaitingInput, AStopClickedDuringAnotherWindowsSaveActsBeforeTheLoopSendsAgain) {
    startConnected();
    if (HasFatalFailure()) return;
    click("frmAlku", "cmdConfiguration");
    click("frmTrbdConf", "cmdProcessConf");
    ASSERT_TRUE(WaitFor([&] { return find("frmUniConfig", "cmdSave", true).has_value(); }, 30000))
        << output();
    clickOnTop("frmAlku", "cmdRecorder");
    const Ms started = clickOnTop("frmRecorder", "cmdStart");
    ASSERT_TRUE(exchangesRun(started, 2, "198")) << output();
    raise("frmUniConfig");
    key("Escape");
    const QString file = folder_.path() + "/saved.cfg";
    const Ms saving = chooseFile(file);
    ASSERT_TRUE(exchangesRun(saving, 20)) << output();
    const Ms clicked = clickOnTop("frmRecorder", "cmdStop");
    std::optional<Event> acted;
    ASSERT_TRUE(
        WaitFor([&] { return (acted = event("enabled frmRecorder/cmdStart", clicked)).has_value(); }, 120000))
        << story(started);
    for (const Request& r : requests(clicked)) {
        if (r.at < acted->at) {
            EXPECT_NE(r.what, "198") << "the recorder polled before its Stop acted\n" << story(saving);
        }
    }
    EXPECT_TRUE(QFile::exists(file));
}

// The transmitter stops answering under the digital I/O monitor, whose relays were never forced:
// its Close writes them back once (one exchange's three attempts) and the window is gone within
// that exchange's time, with no box.
TEST_F(WaitingInput, TheDigitalIOMonitorClosesWithinOneExchangeOnAFreshlyFrozenTransmitter) {
    startConnected();
    if (HasFatalFailure()) return;
    click("frmAlku", "cmdDiagnostic");
    click("frmDiagnostics", "cmdIOMon");
    ASSERT_TRUE(WaitFor([&] { return find("frmDigIOmonitor", "cmdReadDO", true).has_value(); }, 30000))
        << output();
    QThread::msleep(1500);
    const Ms frozen = Now();
    freezeTransmitter();
    const Ms clicked = click("frmDigIOmonitor", "cmdClose");
    std::optional<Event> hidden;
    ASSERT_TRUE(WaitFor([&] { return (hidden = event("hide frmDigIOmonitor", clicked)).has_value(); }, 30000))
        << story(frozen);
    EXPECT_LE(hidden->at - clicked, 5000);
    for (const Event& e : events(frozen))
        EXPECT_FALSE(e.text.startsWith("show QMessageBox")) << e.text.toStdString();
    // The transmitter reads what was sent meanwhile once it runs again.
    resumeTransmitter();
    QThread::msleep(3000);
    int writes = 0;
    for (const Request& r : requests(frozen)) writes += r.what == "150 13:75";
    EXPECT_LE(writes, 3) << story(frozen);
}

}  // namespace
