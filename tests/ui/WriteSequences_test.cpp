// Every write sequence of the windows (downloads, write-alls, range writes, the sample history's
// download and delete), against the simulated transmitter: a close of its window while it writes
// is taken when the writes end, the busy window saying so meanwhile; a lost link ends the
// sequence at once, and its end names what was not written.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/UserInput.h"
#include "TestPaths.h"
#include "configwin/frmSysConfig.h"
#include "configwin/frmUniConfig.h"
#include "io/frmDigInput.h"
#include "io/frmDigOutput.h"
#include "io/frmIOsetting.h"
#include "io/frmIout2.h"
#include "link/LanguageTable.h"
#include "link/SimLinkFixture.h"
#include "platform/WriteMark.h"
#include "program/UnwrittenWrites.h"
#include "recipe/SludgeRecipe.h"
#include "recipe/frmUserfunc.h"
#include "sim/MemoryRecords.h"
#include "support/WindowTexts.h"
#include "ui/UiControls.h"
#include "ui/UiHoldWindow.h"
#include "ui/WindowRoutines.h"
#include "ui/frmWait.h"

class WriteSequences;

namespace {

using Lines = std::vector<std::string>;

struct Sequence {
    const char* name;
    // Opens the window, ready for the writes.
    std::function<platform::Form*(WriteSequences&)> open;
    // Starts the writes as the user does, with the boxes that come before them.
    std::function<void(WriteSequences&, platform::Form&)> start;
    // The window's status line, where the end is told, and how it names what was not done.
    const char* status;
    const char* notDone = "Not written: ";
};

void PrintTo(const Sequence& s, std::ostream* os) {
    *os << s.name;
}

// The commands that write into the transmitter, the memory write among them.
const std::set<int> kWriteCommands{6, 17, 18, 34, 35, 44, 47, 108, 109, 133, 143, 149, 150, 166, 177, 203};

// Whether the last frame the port got is a write.
bool WritesIntoTheTransmitter(const std::vector<std::vector<std::uint8_t>>& sent) {
    if (sent.empty()) return false;
    const std::vector<std::uint8_t>& frame = sent.back();
    std::size_t i = 0;
    while (i < frame.size() && frame[i] == 0xFF) ++i;
    if (i >= frame.size()) return false;
    const std::size_t at = i + 1 + ((frame[i] & 0x80) ? 5 : 1);
    return at < frame.size() && kWriteCommands.count(frame[at]) != 0;
}

}  // namespace

class WriteSequences : public linktest::SimLink, public testing::WithParamInterface<Sequence> {
public:
    WriteSequences() {
        ctx->language().LangIndex = 0;
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
        ctx->state().DecimalMode = "piste";
        sim.state().setFirmwareDate(20170101);
        ctx->memoryValues().FirmwareDate = 20170101;
        ctx->state().IOVariant = 1;
        ctx->state().SelectedPin = 2;
    }
    ~WriteSequences() override { tap->beforeWrite = nullptr; }
    // The rows of the table ready the transmitter and answer the boxes.
    using linktest::SimLink::sim;
    using testkit::KalventoTest::ctx;
    using testkit::KalventoTest::dialogs;

    // The recipe window of the first loop on the recipe at list position `position`, read.
    frmUserfunc* recipe(int position) {
        ctx->state().SelectedLoop = 1;
        auto* w = ctx->windows().show<frmUserfunc>();
        {
            const QSignalBlocker quiet(*w->cmbRecipeControl);
            w->cmbRecipeControl->setCurrentIndex(position);
        }
        testkit::Press(w->cmdRead);
        return w;
    }
    // Recipe 3 as a table of four points, applied, with its name and offset changed.
    frmUserfunc* recipeTable() {
        sim.state().memory.setI16(3, 756, 7903);
        sim::PutRecipe(sim.state().memory, 3, recipetest::SludgeSpline());
        frmUserfunc* w = recipe(8);
        w->txtRecipeName->setText("MUD");
        w->txtRecipeOffset->setText("0.5");
        testkit::Press(w->cmdAccept);
        return w;
    }
    // Recipe 2 as a linear recipe, its range, offset and gain typed.
    frmUserfunc* recipeLinear() {
        sim::PutRecipe(sim.state().memory, 2, recipetest::LinearRecipe());
        frmUserfunc* w = recipe(7);
        w->txtLowerRange->setText("5");
        w->txtUpperRange->setText("95");
        w->txtRecipeOffset_Linear->setText("0.5");
        w->txtRecipeGain_Linear->setText("2");
        return w;
    }
    // Firmware before the recipe records: the user curve goes by the curve commands.
    void olderFirmware(std::int32_t date) {
        sim.state().setFirmwareDate(date);
        ctx->memoryValues().FirmwareDate = date;
        sim.state().memory.setI16(3, 756, 735);
    }
    // A consistency transmitter's recipe 3 with two lab samples, its sample view open.
    frmUserfunc* samples() {
        sim.state().memory.setByte(3, 524, 28);
        sim::RecipeBlock pulp{.name = "PULP", .unit = 241, .transferFunction = 4, .points = 2};
        pulp.curve[1] = {100.0f, 10.0f};
        sim::PutRecipe(sim.state().memory, 3, pulp);
        sim::PutSample(sim.state().memory, 3, 9, {2, 100, 0, 7.0f, 7.5f, 70.0f});
        sim::PutSample(sim.state().memory, 3, 0, {2, 3725, 0, 12.5f, 13.0f, 30.0f});
        frmUserfunc* w = recipe(8);
        testkit::Choose(w->mnuViewAndEditSamples);
        return w;
    }
    template <class W>
    W* show() {
        return ctx->windows().show<W>();
    }
    void press(platform::Form& w, const char* button) {
        auto* b = w.findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        testkit::Press(b);
    }
    // The configuration file of the fixtures, opened and downloaded.
    void downloadFile(platform::Form& w) {
        const QString path = dataFolder() + "/variant0.cfg";
        QDir().mkpath(dataFolder());
        QFile::remove(path);
        QFile::copy(QString(TEST_FIXTURES_DIR) + "/config/variant0_2points.cfg", path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        dialogs->expectOpenFile(path);
        dialogs->expectMessage("");  // the type check
        press(w, "cmdOpenFile");
    }
    QString status(platform::Form& w) const {
        if (auto* e = w.findChild<QLineEdit*>(GetParam().status)) return e->text();
        if (auto* l = w.findChild<QLabel*>(GetParam().status)) return l->text();
        ADD_FAILURE() << GetParam().status;
        return {};
    }
    const frmWait* busyWindow() { return ctx->windows().find<frmWait>(); }
};

// Closed by its frame at the first write: the window stays and the busy window
// says that it closes when the writes end; every write goes out, as without the close; then the
// window goes, and the busy window with it.
TEST_P(WriteSequences, ACloseIsTakenWhenTheWritesEndAndTheBusyWindowSaysSoMeanwhile) {
    const Sequence& s = GetParam();
    platform::Form* w = s.open(*this);
    ASSERT_NE(w, nullptr);
    const QString name = w->objectName();
    sim.clearLog();
    s.start(*this, *w);
    const Lines whole = sim.requestLines();
    ASSERT_FALSE(whole.empty());
    EXPECT_FALSE(platform::WritesInFlight(*w));
    ctx->windows().unload(name);

    w = s.open(*this);
    sim.clearLog();
    bool closed = false, stayed = false, said = false, inFlight = false;
    std::vector<std::string> cut;
    tap->beforeWrite = [&] {
        if (!WritesIntoTheTransmitter(tap->writes) || std::exchange(closed, true)) return;
        inFlight = platform::WritesInFlight(*w);
        testkit::CloseByFrame(w);
        stayed = ctx->windows().find(name) == w && w->isVisible();
        const frmWait* wait = busyWindow();
        said = wait && wait->isVisible() && wait->lblCloseNote->isVisible() &&
               wait->lblCloseNote->text() == ClosesAfterWritesText();
        if (wait) cut = testkit::CutTexts(*wait);
    };
    s.start(*this, *w);
    tap->beforeWrite = nullptr;
    ASSERT_TRUE(closed);
    EXPECT_TRUE(inFlight) << "its writes are not marked";
    EXPECT_TRUE(stayed) << "closed under its writes";
    EXPECT_TRUE(said) << "the busy window does not say why the window stays";
    EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
    EXPECT_EQ(sim.requestLines(), whole) << "the close cut the writes";
    EXPECT_FALSE(ctx->windows().isLoaded(name)) << "not closed when the writes ended";
    EXPECT_FALSE(busyWindow() && busyWindow()->isVisible());
}

class LostLinkSequences : public WriteSequences {};
class WriteSequencesBusyWindow : public testkit::KalventoTest {};

// The transmitter goes silent at the first write: three silent exchanges of three attempts, no
// more, and the status line says the link was lost and what was not written.
TEST_P(LostLinkSequences, EndThemAtOnceAndTheEndNamesWhatWasNotWritten) {
    const Sequence& s = GetParam();
    platform::Form* w = s.open(*this);
    ASSERT_NE(w, nullptr);
    sim.clearLog();
    tap->beforeWrite = [this, silent = false]() mutable {
        if (WritesIntoTheTransmitter(tap->writes) && !std::exchange(silent, true))
            sim.inject(sim::Fault::silent());
    };
    s.start(*this, *w);
    tap->beforeWrite = nullptr;
    const Lines sent = sim.requestLines();
    const auto first = std::find_if(sent.begin(), sent.end(), [](const std::string& r) {
        return kWriteCommands.count(std::stoi(r)) != 0;
    });
    EXPECT_LE(sent.end() - first, 9) << testing::PrintToString(sent);
    const QString end = status(*w);
    EXPECT_TRUE(end.contains("the link was lost")) << end.toStdString();
    EXPECT_TRUE(end.contains(s.notDone)) << end.toStdString();
    EXPECT_TRUE(ctx->windows().isLoaded(w->objectName()));
}

namespace {

// The write sequences.
const Sequence kSequences[] = {
    Sequence{"RecipeDownload", [](WriteSequences& t) { return t.recipeTable(); },
             [](WriteSequences&, platform::Form& w) { static_cast<frmUserfunc&>(w).cmdWriteTr_Click(); },
             "txtNote"},
    Sequence{"RecipeDownloadByCommands",
             [](WriteSequences& t) {
                 t.olderFirmware(20100111);
                 t.sim.state().setCurvePoints(3);
                 for (int p = 1; p <= 3; ++p) t.sim.state().setCurvePoint(p, float(p), 10.0f * float(p));
                 t.sim.state().output.transferFunction = 4;
                 t.sim.state().output.rangeUnit = 241;
                 t.ctx->state().SelectedLoop = 1;
                 auto* w = t.show<frmUserfunc>();
                 testkit::Press(w->cmdAccept);
                 return w;
             },
             [](WriteSequences&, platform::Form& w) { static_cast<frmUserfunc&>(w).cmdWriteTr_Click(); },
             "txtNote"},
    Sequence{"RangeWrite", [](WriteSequences& t) { return t.recipeLinear(); },
             [](WriteSequences& t, platform::Form& w) { t.press(w, "cmdWriteRange"); }, "txtNote"},
    Sequence{"RangeWriteByCommands",
             [](WriteSequences& t) {
                 frmUserfunc* w = t.recipeLinear();
                 t.olderFirmware(20091222);
                 return w;
             },
             [](WriteSequences& t, platform::Form& w) { t.press(w, "cmdWriteRange"); }, "txtNote"},
    Sequence{"SampleHistoryDownload", [](WriteSequences& t) { return t.samples(); },
             [](WriteSequences& t, platform::Form& w) { t.press(w, "cmdWriteSampleHistoryToTransmitter"); },
             "txtNote"},
    Sequence{"SampleDelete",
             [](WriteSequences& t) {
                 frmUserfunc* w = t.samples();
                 w->cmbDeleteSample->setCurrentIndex(1);
                 return w;
             },
             [](WriteSequences& t, platform::Form& w) {
                 t.dialogs->expectMessage("", platform::MsgResult::Yes);
                 t.press(w, "cmdDeleteSample");
             },
             "txtNote", "Not deleted: "},
    Sequence{"BasicWriteAll", [](WriteSequences& t) -> platform::Form* { return t.show<frmUniConfig>(); },
             [](WriteSequences& t, platform::Form& w) { t.press(w, "cmdSend1"); }, "txtResponse"},
    Sequence{"SystemWriteAll", [](WriteSequences& t) -> platform::Form* { return t.show<frmSysConfig>(); },
             [](WriteSequences& t, platform::Form& w) { t.press(w, "cmdWriteAll"); }, "txtResponse"},
    Sequence{"ConfigurationDownload",
             [](WriteSequences& t) -> platform::Form* { return t.show<frmSysConfig>(); },
             [](WriteSequences& t, platform::Form& w) { t.downloadFile(w); }, "txtResponse"},
    Sequence{"SecondOutputDownload", [](WriteSequences& t) -> platform::Form* { return t.show<frmIout2>(); },
             [](WriteSequences& t, platform::Form& w) { t.press(w, "cmdDownload"); }, "LblNote"},
    Sequence{"DigitalOutputDownload",
             [](WriteSequences& t) -> platform::Form* { return t.show<frmDigOutput>(); },
             [](WriteSequences& t, platform::Form& w) { t.press(w, "cmdDownload"); }, "LblNote"},
    // A recipe input: the recipe control is written too, three writes.
    Sequence{"DigitalInputDownload",
             [](WriteSequences& t) -> platform::Form* {
                 auto* w = t.show<frmDigInput>();
                 w->cmbDI1->setCurrentIndex(2);
                 emit w->cmbDI1->activated(2);
                 return w;
             },
             [](WriteSequences& t, platform::Form& w) { t.press(w, "cmdDownload"); }, "LblNote"},
    Sequence{"PinTypesDownload", [](WriteSequences& t) -> platform::Form* { return t.show<frmIOsetting>(); },
             [](WriteSequences& t, platform::Form& w) { t.press(w, "cmdDownload"); }, "LblNote"}};

// Single writes that pause with the window events running (the tries of the damping, the name's
// read-back): marked as the sequences are.
const Sequence kSingleWrites[] = {
    {"BasicDampingWrite", [](WriteSequences& t) -> platform::Form* { return t.show<frmUniConfig>(); },
     [](WriteSequences& t, platform::Form& w) { t.press(w, "cmdWriteDamping"); }, "txtResponse"},
    {"RecipeNameWrite", [](WriteSequences& t) -> platform::Form* { return t.recipeTable(); },
     [](WriteSequences& t, platform::Form& w) { t.press(w, "cmdWriteRecipeName"); }, "txtNote"}};

std::vector<Sequence> AllWrites() {
    std::vector<Sequence> all(std::begin(kSequences), std::end(kSequences));
    all.insert(all.end(), std::begin(kSingleWrites), std::end(kSingleWrites));
    return all;
}

std::string SequenceName(const testing::TestParamInfo<Sequence>& info) {
    return info.param.name;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Windows, WriteSequences, testing::ValuesIn(AllWrites()), SequenceName);
INSTANTIATE_TEST_SUITE_P(Windows, LostLinkSequences, testing::ValuesIn(kSequences), SequenceName);

// What a sequence's end names as not written: each failed write with its result, and a run of
// unanswered writes that lasts to the end by its first write (after a lost link nothing more went).
TEST(UnwrittenWritesText, NamesEachFailureAndTheUnansweredRunAtTheEndByItsFirst) {
    struct Case {
        std::vector<std::pair<const char*, HartResult>> writes;
        const char* text;
    };
    const Case cases[] = {
        {{{"the name", hart::SUCCESS}, {"the offset", hart::SUCCESS}}, ""},
        {{{"the unit", 3}, {"the gain", hart::SUCCESS}}, "the unit (result 3)"},
        {{{"the name", hart::SUCCESS},
          {"the offset", hart::TOO_MANY_CHARS},
          {"the gain", hart::TOO_MANY_CHARS},
          {"the unit", hart::TOO_FEW_CHARS}},
         "the offset and every write after it"},
        {{{"the unit", 72}, {"the offset", hart::TOO_MANY_CHARS}, {"the gain", hart::TOO_FEW_CHARS}},
         "the unit (result 72), the offset and every write after it"},
        // An unanswered write that an answered one followed is a failure like any other.
        {{{"the offset", hart::TOO_MANY_CHARS},
          {"the gain", hart::SUCCESS},
          {"the unit", hart::TOO_MANY_CHARS}},
         "the offset (result 1001), the unit (result 1001)"},
    };
    for (const Case& c : cases) {
        UnwrittenWrites w;
        for (const auto& [what, r] : c.writes) w.note(what, r);
        EXPECT_EQ(w.text(), c.text);
        EXPECT_EQ(w.any(), *c.text != 0) << c.text;
    }
}

// Closed by its frame and the transmitter silent from the first write on: the sequence ends at
// once, and since its window goes with the status line, a box names what was not written.
TEST_P(LostLinkSequences, ClosedMeanwhileTheirEndSaysInABoxWhatWasNotWritten) {
    const Sequence& s = GetParam();
    platform::Form* w = s.open(*this);
    ASSERT_NE(w, nullptr);
    const QString name = w->objectName();
    tap->beforeWrite = [&, closed = false]() mutable {
        if (!WritesIntoTheTransmitter(tap->writes) || std::exchange(closed, true)) return;
        sim.inject(sim::Fault::silent());
        testkit::CloseByFrame(w);
        dialogs->expectMessage(s.notDone);  // after the boxes that came before the writes
    };
    s.start(*this, *w);
    tap->beforeWrite = nullptr;
    ASSERT_FALSE(dialogs->messages().empty());
    EXPECT_TRUE(dialogs->messages().back().text.contains("the link was lost"))
        << dialogs->messages().back().text.toStdString();
    EXPECT_FALSE(ctx->windows().isLoaded(name));
}

// Work that writes nothing (a read with a pause in it) shows the busy window; its window closed by
// the frame in the pause goes at once, and the busy window with it.
TEST_F(WriteSequencesBusyWindow, GoesWithTheWindowWhoseWorkItShows) {
    class frmReader : public platform::Form {
    public:
        explicit frmReader(ProgramContext& ctx) {
            cmdRead = new QPushButton("Read", this);
            connect(cmdRead, &QPushButton::clicked, this, [&ctx] {
                ShowBusyWindow(ctx.windows());
                ctx.state().DelaySecs = 1;
                WaitSeconds(ctx);
                HideBusyWindow(ctx.windows());
            });
        }
        QPushButton* cmdRead;
    };
    ctx->windows().registerForm("frmReader", [this] { return new frmReader(*ctx); });
    auto* w = static_cast<frmReader*>(ctx->windows().show("frmReader"));
    bool busyGone = false;
    clock->duringWait = [&] {
        testkit::CloseByFrame(w);
        busyGone = !ctx->windows().find<frmWait>()->isVisible();
    };
    testkit::MouseClick(w->cmdRead, Qt::LeftButton);
    clock->duringWait = {};
    EXPECT_FALSE(ctx->windows().isLoaded("frmReader"));
    EXPECT_TRUE(busyGone) << "the busy window stayed after its window closed";
}
