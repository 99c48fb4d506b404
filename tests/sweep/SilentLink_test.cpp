// Every window of Kalvento on a lost link: the transmitter answered the start and then fell
// silent. Each enabled button and menu entry of each registered window is pressed in turn, as
// the user clicks it; each action (the click, each step of a loop it starts, a step sequence
// across its steps) sends at most its first exchange once the link is lost, the click ends
// with that exchange and says what happened, and no box comes twice.

#include <gtest/gtest.h>

#include <map>

#include "io/UiPinEditor.h"
#include "link/clsComm.h"
#include "sweep/SweepProgram.h"
#include "ui/UiLinkEvents.h"
#include "ui/WindowRoutines.h"

namespace {

// The windows' link events, noting each exchange sent on a lost link with the action that sent it.
class CountingLinkEvents : public ShellLinkEvents {
public:
    explicit CountingLinkEvents(ProgramContext& ctx) : ShellLinkEvents(ctx), ctx_(ctx) {}
    void repaintStatistics() override {
        // Called at an exchange's end, before the link counts it.
        if (ctx_.lostLink().lost()) {
            const platform::UserAction* a = platform::CurrentAction();
            ++sent[a ? a->serial : 0];
        }
        ShellLinkEvents::repaintStatistics();
    }
    // By action: its exchanges sent on the lost link. An exchange outside any action counts at 0.
    std::map<std::uint64_t, int> sent;

private:
    ProgramContext& ctx_;
};

// Whether the windows shown tell of a failure: the lost link, an error number or mark.
bool ShowsAFailure(const QStringList& texts) {
    for (const QString& t : texts)
        if (t.contains(LostLinkText()) || t.contains(LostTransferText()) || t.contains("1002") ||
            t.contains("ERROR") || t.contains("Error"))
            return true;
    return false;
}

// A run of the program whose transmitter fell silent after the start: three exchanges without an
// answer have lost the link.
class SilentProgram : public sweep::Program {
public:
    SilentProgram() {
        auto events = std::make_unique<CountingLinkEvents>(*ctx);
        counts_ = events.get();
        ctx->setLinkEvents(std::move(events));
        EXPECT_TRUE(start()) << "the transmitter was not identified";
        sim.inject(sim::Fault::silent());
        const platform::NewAction polls;
        for (int i = 0; i < 3; ++i) ctx->comm().haCommand(3);
        EXPECT_TRUE(ctx->lostLink().lost());
    }
    // Each action sent at most one exchange on the lost link.
    ~SilentProgram() override {
        closeOthers();
        for (const auto& [action, count] : counts_->sent) {
            EXPECT_NE(action, 0u) << "exchanges outside any action";
            EXPECT_LE(count, 1) << "action " << action << " sent " << count << " exchanges on the lost link";
        }
    }

    // Presses the control and runs the steps of a loop it started; checks the click. A control
    // pressed again may leave what it showed the first time as it is.
    void press(const testkit::Pressable& control, bool first) {
        const int boxes = int(answers->shown().size());
        const QStringList before = sweep::Texts();
        const std::size_t requests = sim.requests().size();
        const std::int64_t start = clock->nowMs();
        testkit::Press(control);
        const std::int64_t end = clock->nowMs();
        const bool sent = sim.requests().size() > requests;
        // After its one exchange the click ends: at most a wait the window makes remains.
        const std::int64_t lastSent = sent ? sim.requests().back().timeMs : start;
        EXPECT_LE(end - lastSent, 2000)
            << "the click went on " << end - lastSent << " ms after its last request";
        if (sent && first) {
            const QStringList after = sweep::Texts();
            EXPECT_TRUE(int(answers->shown().size()) > boxes || after != before || ShowsAFailure(after))
                << "the click sent an exchange and said nothing: " << after.join(" | ").toStdString();
        }
        clock->runTimersFor(10000);
        const QStringList shown = answers->shown().mid(boxes);
        EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size())
            << "a box came twice: " << shown.join(" | ").toStdString();
    }

private:
    CountingLinkEvents* counts_ = nullptr;
};

class SilentLink : public testing::TestWithParam<int> {};

TEST_P(SilentLink, EveryActionOfEveryWindowSendsAtMostItsFirstExchange) {
    for (const QString& name : sweep::WindowsOfPart(SilentProgram().windowNames(), GetParam())) {
        SCOPED_TRACE(name.toStdString());
        sweep::PressEach<SilentProgram>(name, [](SilentProgram& program, const testkit::Pressable& control,
                                                 bool first) { program.press(control, first); });
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, SilentLink, testing::Range(0, sweep::kParts));

}  // namespace
