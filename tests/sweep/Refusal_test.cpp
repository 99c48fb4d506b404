// Every loop of Kalvento while another window's exchange holds the link, as its read-error box
// does: each enabled button and menu entry of each registered window is pressed in turn against
// the answering transmitter, and where a loop runs after it, the link is held for a while. The
// loop's steps that fall due meanwhile are refused: the loop stores no row, shows no error and
// sends nothing, and it goes on once the link is free.

#include <gtest/gtest.h>

#include <QDir>

#include "link/clsComm.h"
#include "support/kalvento/HeldLink.h"
#include "sweep/SweepProgram.h"

namespace {

// Whether a text is one of the marks a loop shows for a failed step.
bool IsErrorMark(const QString& text) {
    const QString value = text.mid(text.indexOf('=') + 1).trimmed();
    return value == "?" || value.contains("??") || value.contains("XXXX") ||
           value.contains("ERROR", Qt::CaseInsensitive) || value.contains("1002") || value.contains("1003");
}

class AnsweringProgram : public sweep::Program {
public:
    AnsweringProgram() { EXPECT_TRUE(start()) << "the transmitter was not identified"; }

    // Presses the control and holds the link at once, under the reads a loop makes before its
    // first round; where a loop runs after it, holds the link again under the running loop.
    void press(const testkit::Pressable& control) {
        testkit::Press(control);
        if (!connected()) return;  // the control ended the connection: nothing holds the link
        holdTheLink("at its start");
        clock->runTimersFor(3000);
        const std::size_t requests = sim.requests().size();
        clock->runTimersFor(3000);
        if (sim.requests().size() == requests) return;  // no loop runs
        holdTheLink("running");
        closeOthers();
    }

private:
    // Another window's exchange holds the link for 5 s: what falls due meanwhile is refused. It
    // sends nothing, stores no row, shows no error and no box, and goes on once the link is free.
    void holdTheLink(const char* when) {
        SCOPED_TRACE(when);
        const QStringList before = sweep::Texts();
        const int boxes = int(answers->shown().size());
        const Rows rows = storedRows();
        std::size_t requests = sim.requests().size();
        EXPECT_EQ(testkit::ExchangeHoldingTheLink(*ctx, *clock, 5000), hart::SUCCESS);
        EXPECT_EQ(sim.requests().size(), requests + 1) << "only the holding exchange was sent";
        EXPECT_EQ(storedRows(), rows) << "a row was stored while the link was held";
        EXPECT_EQ(int(answers->shown().size()), boxes)
            << answers->shown().mid(boxes).join(" | ").toStdString();
        for (const QString& text : sweep::Texts()) {
            if (!before.contains(text)) {
                EXPECT_FALSE(IsErrorMark(text)) << "shown while the link was held: " << text.toStdString();
            }
        }
        if (std::string(when) == "running") {
            requests = sim.requests().size();
            clock->runTimersFor(5000);
            EXPECT_GT(sim.requests().size(), requests) << "the loop did not go on after the link was free";
        }
    }

    // The rows the loops keep: the recorder's samples, and the files they write (the device
    // monitor's log grows by a row each cycle).
    using Rows = std::pair<std::int32_t, qint64>;
    Rows storedRows() {
        qint64 bytes = 0;
        for (const QFileInfo& f : QDir(dataFolder()).entryInfoList(QDir::Files)) bytes += f.size();
        return {ctx->recorder().NewestIndex, bytes};
    }
};

class Refusals : public testing::TestWithParam<int> {};

TEST_P(Refusals, EveryRunningLoopStoresNothingShowsNoErrorAndGoesOnAfterTheBox) {
    for (const QString& name : sweep::WindowsOfPart(AnsweringProgram().windowNames(), GetParam())) {
        SCOPED_TRACE(name.toStdString());
        sweep::PressEach<AnsweringProgram>(
            name, [](AnsweringProgram& program, const testkit::Pressable& control, bool) {
                program.press(control);
            });
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, Refusals, testing::Range(0, sweep::kParts));

}  // namespace
