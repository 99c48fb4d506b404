// The recipe window's curve and test against the simulated transmitter: what Apply draws for the
// uploaded recipe, the refusals and the controls after them, and the test's live point from the
// transmitter's live values.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QImage>
#include <QPointF>
#include <algorithm>

#include "link/LanguageTable.h"
#include "program/ProgramContext.h"
#include "recipe/UiTwipsPainter.h"
#include "recipe/frmUserfunc.h"
#include "sim/Commands.h"
#include "sim/MemoryRecords.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/WidgetPlaces.h"
#include "support/kalvento/HeldLink.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"
#include "ui/UiFieldColours.h"

namespace {

using Kind = TwipsItem::Kind;

struct WithSimulator {
    sim::Simulator sim{sim::Profile::nk()};
};

class RecipePlotWindow : protected WithSimulator, public testkit::KalventoTest {
protected:
    RecipePlotWindow() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->language().LangIndex = 0;
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
        ctx->state().DecimalMode = "piste";
    }

    // Recipe 3, active, as a table of `points` (X, Y) with straight segments or a spline.
    void putRecipe(std::vector<std::array<float, 2>> points, bool spline, float offset = 0, float gain = 1) {
        sim::RecipeBlock r;
        r.name = "PULP";
        r.unit = 241;
        r.transferFunction = spline ? 5 : 4;
        r.points = std::uint8_t(points.size());
        r.upperRange = 10;
        r.offset = offset;
        r.gain = gain;
        for (std::size_t i = 0; i < points.size(); ++i) r.curve[i] = points[i];
        sim::PutRecipe(sim.state().memory, 3, r);
        sim.state().memory.setByte(12, 182, 3);
    }
    // Opens the window on the first loop; it uploads and applies the active recipe.
    void open() {
        ctx->state().SelectedLoop = 1;
        w = ctx->windows().show<frmUserfunc>();
    }
    void setRow(int r, const QString& x, const QString& y) {
        w->txtCons[std::size_t(r)]->setText(x);
        w->txtOffset[std::size_t(r)]->setText(y);
    }
    void setLive(float x, float pv) {
        sim.state().memory.setF32(12, 112 + 12, x);
        sim.state().memory.setF32(12, 112 + 16, pv);
    }
    std::vector<TwipsItem> items(Kind kind, std::uint32_t colour) const {
        std::vector<TwipsItem> out;
        for (const TwipsItem& i : w->plotPicture.items())
            if (i.kind == kind && i.colour == colour) out.push_back(i);
        return out;
    }
    // The live point: the last red circle when the last item is the X label under it.
    std::optional<QPointF> livePoint() const {
        const auto& all = w->plotPicture.items();
        if (all.size() < 5 || all[all.size() - 3].kind != Kind::Circle) return std::nullopt;
        const TwipsItem& c = all[all.size() - 3];
        if (c.colour != PlotColour::Red || all[all.size() - 2].colour != PlotColour::Black)
            return std::nullopt;
        return QPointF(c.x1, c.y1);
    }
    std::vector<std::int64_t> liveReadTimes() const {
        std::vector<std::int64_t> out;
        for (const sim::LoggedRequest& r : sim.requests())
            if (r.command() == 151 && r.area() == 12 && r.address() == 112) out.push_back(r.timeMs);
        return out;
    }
    bool testControlsLocked() const {
        return !w->cmdAccept->isEnabled() && !w->mnuApply->isEnabled() && !w->cmdWriteTr->isEnabled() &&
               !w->cmdRead->isEnabled() && !w->cmdWOG->isEnabled() && !w->cmbRecipeControl->isEnabled() &&
               !w->cmdMeasure[0]->isEnabled() && !w->cmdDel[15]->isEnabled();
    }
    bool testControlsFree() const {
        return w->cmdAccept->isEnabled() && w->mnuApply->isEnabled() && w->cmdWriteTr->isEnabled() &&
               w->cmdRead->isEnabled() && w->cmdWOG->isEnabled() && w->cmbRecipeControl->isEnabled() &&
               w->cmdMeasure[0]->isEnabled() && w->cmdDel[15]->isEnabled();
    }

    frmUserfunc* w = nullptr;
};

TEST_F(RecipePlotWindow, AfterTheUploadThePlotShowsTheRecipeAndThePicturePaintsIt) {
    putRecipe({{{10, 0}}, {{20, 1}}, {{30, 3}}, {{40, 256}}}, true, 1.5f, 2);
    open();
    ASSERT_EQ(w->TablePointCount, 4);
    EXPECT_EQ(w->CalcError, 0);
    EXPECT_FALSE(w->lblCurrentRecipe->isHidden());
    // X 10 to 40; Y from 0 to the corrected 1.5 + 2 x 256.
    EXPECT_EQ((std::array{w->PlotXMin, w->PlotXSpan, w->PlotYMin, w->PlotYSpan}),
              (std::array{10.0f, 30.0f, 0.0f, 513.5f}));
    EXPECT_EQ(items(Kind::Circle, PlotColour::Black).size(), 5u);  // four points, the curve's start
    EXPECT_EQ(items(Kind::Line, PlotColour::Blue).size(), 200u);
    EXPECT_EQ(items(Kind::Line, PlotColour::Black).size(), 200u);
    EXPECT_EQ(w->SplineKnots, 4);

    // The picture shows the list stretched over it: the second grid line, and white above the top
    // one.
    const QImage image = w->Picture1->grab().toImage();
    const auto y = [&](double twips) { return int(twips * image.height() / kPlotPictureHeight); };
    EXPECT_EQ(image.pixelColor(200, y(1320)), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(image.pixelColor(20, y(300)), Qt::white);

    // A point-count choice clears the picture.
    w->cmbPoints->setCurrentIndex(2);
    emit w->cmbPoints->activated(2);
    ASSERT_EQ(w->plotPicture.items().size(), 1u);
}

// Each axis label stands on the grid line of its value, read back through the picture's own
// transform: 20 mA and 100 % on the line of PlotYMin + PlotYSpan, 4 mA and 0 % on PlotYMin's.
TEST_F(RecipePlotWindow, TheAxisLabelsStandOnTheirGridLines) {
    putRecipe({{{0, 0}}, {{100, 10}}}, false);
    open();
    w->layout()->activate();
    const QTransform toPixels =
        TwipsToPixels(w->Picture1->size(), QSizeF(kPlotPictureWidth, kPlotPictureHeight));
    const auto lineY = [&](float twips) {
        return places::InWindow(*w->Picture1).top() + toPixels.map(QPointF(0, twips)).y();
    };
    const float top = recipeplot::ScreenY(*w, w->PlotYMin + w->PlotYSpan);
    const float bottom = recipeplot::ScreenY(*w, w->PlotYMin);
    for (int k = 0; k <= 10; ++k) {
        const double want = lineY(top + (bottom - top) * float(k) / 10);
        for (const QLabel* label : {w->Label27[std::size_t(4 + k)], w->Label15[std::size_t(k)]}) {
            // Shown whole, not cut by the axis it stands in.
            EXPECT_EQ(label->visibleRegion().boundingRect(), label->rect())
                << label->objectName().toStdString();
            EXPECT_NEAR(places::InWindow(*label).center().y(), want, 1.0) << label->text().toStdString();
        }
    }
    EXPECT_EQ(w->Label27[4]->text(), "20.0");
    EXPECT_EQ(w->Label15[10]->text(), "0");
}

TEST_F(RecipePlotWindow, ARefusedTableShowsTheBoxAndLeavesTheWindowUsable) {
    putRecipe({{{0, 0}}, {{100, 10}}}, false);
    open();
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> rows;
        bool downloadAfter;
    };
    const Case cases[] = {
        {"display values 0, 6, 5", {{"0", "0"}, {"50", "6"}, {"100", "5"}}, true},
        {"equal X at rows 1 and 2", {{"0", "0"}, {"40", "2"}, {"40", "5"}, {"100", "10"}}, false},
    };
    for (const Case& c : cases) {
        w->cmbPoints->setCurrentIndex(int(c.rows.size()) - 2);
        emit w->cmbPoints->activated(int(c.rows.size()) - 2);
        for (std::size_t r = 0; r < c.rows.size(); ++r) setRow(int(r), c.rows[r].first, c.rows[r].second);
        dialogs->expectMessage("Calculation not possible with these parameters, please check...");
        testkit::Press(w->cmdAccept);
        dialogs->verifyDone();
        ASSERT_FALSE(dialogs->messages().empty());
        EXPECT_EQ(dialogs->messages().back().title, "Calculation error") << c.what;
        EXPECT_EQ(w->CalcError, -1) << c.what;
        EXPECT_EQ(w->plotPicture.items().size(), 8u) << c.what;  // cleared, the grid only
        EXPECT_TRUE(w->cmdAccept->isEnabled() && w->cmdTest->isEnabled() && w->cmdClose->isEnabled())
            << c.what;
        EXPECT_EQ(w->cmdWriteTr->isEnabled(), c.downloadAfter) << c.what;
        EXPECT_TRUE(w->lblCurrentRecipe->isHidden()) << c.what;
    }
}

TEST_F(RecipePlotWindow, ConsistencyRecipesShowOutputBarsInPlaceOfTheOutputColumn) {
    sim.state().setFirmwareDate(20121115);
    sim.state().memory.setByte(3, 524, 28);
    putRecipe({{{0, 0}}, {{100, 20}}}, false);
    open();
    EXPECT_TRUE(w->txtOut[0]->isHidden() && w->txtmA->isHidden() && w->lblCap[22]->isHidden());
    EXPECT_TRUE(w->freRecipeRangeCover->isHidden());
    // The range 0 to 10 over the display values 0 to 20.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(w->pctOutput[i]->isHidden());
        std::vector<TwipsItem> bars;
        QStringList texts;
        for (const TwipsItem& item : w->outputPictures[i].items()) {
            if (item.kind == Kind::FilledBox && item.width == 5) bars.push_back(item);
            if (item.kind == Kind::Text) texts << item.text;
        }
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ((std::array{bars[0].y1, bars[0].y2}), (std::array{2400.0f, 4200.0f}));
        EXPECT_EQ(bars[0].colour, i == 0 ? PlotColour::Blue : PlotColour::LightGreen);
        EXPECT_EQ(texts, i == 0 ? (QStringList{"4.0", "20.0"}) : (QStringList{"0", "100"}));
    }
    // As painted: the bars on the plot's heights, each end label whole inside its picture and
    // clear of the bar.
    w->layout()->activate();
    for (std::size_t i = 0; i < 2; ++i) {
        const QFrame& bar = *w->pctOutput[i];
        EXPECT_EQ(places::InWindow(bar).top(), places::InWindow(*w->Picture1).top());
        EXPECT_EQ(bar.height(), w->Picture1->height());
        const QTransform t = TwipsToPixels(bar.size(), QSizeF(kOutputBarWidth, kPlotPictureHeight));
        const double barRight = t.map(QPointF(150, 0)).x() + 2.5;
        for (const std::optional<QRectF>& text :
             TextPlaces(w->outputPictures[i], QSizeF(t.m11(), t.m22()), bar.fontMetrics(), bar.size())) {
            ASSERT_TRUE(text.has_value()) << i;
            EXPECT_TRUE(QRectF(QPointF(), bar.size()).contains(*text)) << i;
            EXPECT_GT(text->left(), barRight) << i;
        }
    }
}

class RecipeTest : public RecipePlotWindow {
protected:
    RecipeTest() {
        putRecipe({{{0, 0}}, {{100, 10}}}, false);
        open();
    }
    // `action` runs at the simulator's `n`-th read of the live values, before it answers.
    void atLiveRead(std::function<void(int)> action) {
        sim.setHandler(151, [this, action](sim::TransmitterState& s, const sim::Request& r) {
            if (r.data.size() >= 4 && r.data[0] == 12 && r.data[2] == 112) action(++reads);
            return sim::CommandTable().at(151)(s, r);
        });
    }
    void queueTestClick() {
        QMetaObject::invokeMethod(w->cmdTest, &QPushButton::click, Qt::QueuedConnection);
    }
    int reads = 0;
};

TEST_F(RecipeTest, TheLivePointFollowsTheTransmitterUntilTheNextClick) {
    setLive(50, 5);
    std::vector<std::optional<QPointF>> seen;
    atLiveRead([&](int n) {
        seen.push_back(livePoint());
        // Between passes the process value falls below the bottom of the scale.
        if (n == 2) setLive(25, -1);
        if (n == 3) queueTestClick();
    });
    testkit::Press(w->cmdTest);
    EXPECT_EQ(w->cmdTest->text(), w->TestCaption[1]);
    EXPECT_EQ(w->mnuTest->text(), w->TestCaption[1]);
    EXPECT_EQ(w->TestRunning, -1);
    EXPECT_TRUE(testControlsLocked());
    EXPECT_EQ(BackColor(*w->txtNote), FieldColour::ColorBusy);

    clock->runTimersFor(60000);
    EXPECT_EQ(reads, 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::nullopt);
    EXPECT_EQ(seen[1], QPointF(3500, 2400));
    // PV -1 lies 360 twips below the bottom line; X 25 at a quarter of the axis.
    EXPECT_EQ(seen[2], QPointF(1750, 4560));
    // Stopped by the second click: the controls back, the curve without the live point.
    EXPECT_EQ(w->TestRunning, 0);
    EXPECT_EQ(w->cmdTest->text(), w->TestCaption[0]);
    EXPECT_EQ(w->mnuTest->text(), w->TestCaption[0]);
    EXPECT_TRUE(testControlsFree());
    EXPECT_EQ(livePoint(), std::nullopt);
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(RecipeTest, AFailedReadShowsQuestionMarksWaits200MsAndGoesOn) {
    setLive(50, 5);
    sim.inject(sim::Fault::responseCode(5), sim::Trigger::onMemory(12, 112).from(2));
    sim.clearLog();
    testkit::Press(w->cmdTest);
    clock->runTimersFor(5000);
    const std::vector<std::int64_t> t = liveReadTimes();
    // The link tries each read more than once; a pass that failed waits 200 ms more than one
    // that read.
    ASSERT_GE(t.size(), 5u);
    std::vector<std::int64_t> gaps;
    for (std::size_t i = 1; i < t.size(); ++i) gaps.push_back(t[i] - t[i - 1]);
    EXPECT_EQ(*std::max_element(gaps.begin(), gaps.end()) - *std::min_element(gaps.begin(), gaps.end()), 200);
    EXPECT_EQ(w->txtNote->text(), "?????");
    EXPECT_EQ(w->TestRunning, -1);

    // Closing the window ends the loop.
    testkit::Choose(w->mnuExit);
    EXPECT_FALSE(ctx->windows().isLoaded("frmUserfunc"));
    sim.clearLog();
    clock->runTimersFor(5000);
    EXPECT_TRUE(liveReadTimes().empty());
}

// A pass whose read is refused while another window's exchange holds the link shows no failure;
// the loop reads again once the link is free.
TEST_F(RecipeTest, APassRefusedWhileTheLinkIsHeldShowsNoFailureAndTheLoopGoesOn) {
    setLive(50, 5);
    atLiveRead([](int) {});
    testkit::Press(w->cmdTest);
    clock->runTimersFor(1000);
    const int before = reads;
    ASSERT_GT(before, 0);
    EXPECT_EQ(testkit::ExchangeHoldingTheLink(*ctx, *clock, 5000), hart::SUCCESS);
    EXPECT_EQ(reads, before) << "nothing sent while the link was held";
    EXPECT_EQ(w->txtNote->text(), "Reading...");
    EXPECT_EQ(w->TestRunning, -1);
    clock->runTimersFor(1000);
    EXPECT_GT(reads, before);
    EXPECT_NE(w->txtNote->text(), "?????");
}

TEST_F(RecipeTest, AModeChangeEndsTheLoopAndTheNextClickOnlyRestoresTheControls) {
    setLive(50, 5);
    atLiveRead([&](int n) {
        if (n == 2)
            QMetaObject::invokeMethod(
                w, [this] { emit w->cmbCalMode->activated(2); }, Qt::QueuedConnection);
    });
    testkit::Press(w->cmdTest);
    clock->runTimersFor(60000);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(w->TestRunning, 0);
    EXPECT_EQ(w->cmdTest->text(), w->TestCaption[1]);

    sim.clearLog();
    testkit::Press(w->cmdTest);
    EXPECT_EQ(w->cmdTest->text(), w->TestCaption[0]);
    EXPECT_TRUE(testControlsFree());
    clock->runTimersFor(5000);
    EXPECT_TRUE(liveReadTimes().empty());
}

TEST_F(RecipeTest, APlotErrorStopsTheTest) {
    setLive(50, 5);
    atLiveRead([&](int n) {
        // The user makes the last two display values equal while the test runs.
        if (n == 1) w->txtOffset[1]->setText("0");
    });
    testkit::Press(w->cmdTest);
    // The plot refuses the table, and the stop applies it once more.
    dialogs->expectMessage("Calculation not possible").expectMessage("Calculation not possible");
    clock->runTimersFor(60000);
    dialogs->verifyDone();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(w->TestRunning, 0);
    EXPECT_EQ(w->cmdTest->text(), w->TestCaption[0]);
    EXPECT_TRUE(w->cmdAccept->isEnabled());
}

// Texts of the plot keep apart with the font they are drawn in: values at levels stand in
// columns, in order, each as near its level as the others let it; the labels of vertical lines
// keep their x and take the next free row; nothing leaves the picture.
TEST(PlotTexts, ValuesStandInOrderedColumnsAndLineLabelsInRows) {
    using P = TwipsItem::Place;
    struct Case {
        const char* what;
        std::vector<WantedText> wanted;
        std::vector<QRectF> placed;
        QSizeF area = QSizeF(200, 100);
    };
    const Case cases[] = {
        {"apart",
         {{{100, 10, 30, 14}, P::Level}, {{100, 50, 30, 14}, P::Level}, {{0, 86, 30, 14}, P::Mark}},
         {{100, 10, 30, 14}, {100, 50, 30, 14}, {0, 86, 30, 14}}},
        {"close levels share the room around them, in order",
         {{{100, 60, 30, 14}, P::Level}, {{100, 50, 30, 14}, P::Level}, {{100, 55, 30, 14}, P::Level}},
         {{100, 70, 30, 14}, {100, 40, 30, 14}, {100, 55, 30, 14}}},
        {"at the bottom the column rises",
         {{{100, 80, 30, 14}, P::Level}, {{100, 82, 30, 14}, P::Level}},
         {{100, 71, 30, 14}, {100, 86, 30, 14}}},
        {"above the line labels below",
         {{{90, 86, 30, 14}, P::Mark}, {{100, 80, 30, 14}, P::Level}},
         {{90, 86, 30, 14}, {100, 71, 30, 14}}},
        {"a column moves clear of the one on its left",
         {{{100, 50, 40, 14}, P::Level}, {{120, 50, 30, 14}, P::Level}},
         {{100, 50, 40, 14}, {144, 50, 30, 14}}},
        {"without room on the right it joins that column",
         {{{100, 50, 40, 14}, P::Level}, {{120, 50, 30, 14}, P::Level}},
         {{100, 42.5, 40, 14}, {100, 57.5, 30, 14}},
         {170, 100}},
        {"a line label that meets an earlier one takes the next row",
         {{{0, 76, 30, 10}, P::Mark}, {{20, 76, 30, 10}, P::Mark}, {{40, 76, 30, 10}, P::Mark}},
         {{0, 76, 30, 10}, {20, 86, 30, 10}, {40, 76, 30, 10}}},
        {"a fixed text stays",
         {{{10, 10, 30, 14}, P::Fixed}, {{10, 10, 30, 14}, P::Fixed}},
         {{10, 10, 30, 14}, {10, 10, 30, 14}}},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceTexts(c.wanted, 4, c.area), c.placed) << c.what;
}

}  // namespace
