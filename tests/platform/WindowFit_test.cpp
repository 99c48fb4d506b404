// Windows laid out for the 8-point Windows font, fitted to the fonts they run with: the stretch
// of a twips layout, the room each text gets and where it comes from, and what stays as it was.

#include "platform/WindowFit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "support/WindowTexts.h"

namespace {

using platform::FitWindow;
using platform::KeepOnScreen;
using platform::WindowUnits;

QLabel* Label(QWidget* parent, const QString& text, const QRect& at) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(at);
    return label;
}

QLineEdit* Box(QWidget* parent, const QRect& at) {
    auto* box = new QLineEdit(parent);
    box->setGeometry(at);
    return box;
}

// A window in Arial, whose metrics the installed Liberation Sans repeats: not stretched.
class ArialWindow : public testing::Test {
protected:
    ArialWindow() {
        window.setObjectName("window");
        QFont arial("Arial");
        arial.setPointSizeF(8.25);
        window.setFont(arial);
        window.resize(400, 200);
    }
    int textWidth(const QString& text) const { return QFontMetrics(window.font()).horizontalAdvance(text); }
    QWidget window;
};

TEST_F(ArialWindow, ALabelTakesTheFreeRoomBesideItAndNothingElseMoves) {
    QLabel* caption = Label(&window, "A caption far longer than its place", {10, 10, 40, 17});
    QLineEdit* box = Box(&window, {300, 10, 60, 20});
    window.show();  // the checks look at what a user sees
    ASSERT_FALSE(testkit::CutTexts(window).empty());
    FitWindow(window, WindowUnits::Twips);
    EXPECT_TRUE(testkit::CutTexts(window).empty());
    EXPECT_EQ(caption->x(), 10);
    EXPECT_GE(caption->width(), textWidth(caption->text()));
    EXPECT_EQ(box->geometry(), QRect(300, 10, 60, 20));
    EXPECT_LE(window.width(), 400) << "the window did not grow";
}

// Without free room the text's room is inserted at its edge across the whole window: what lies
// beyond moves in every row, the frame around it grows, the window grows.
TEST_F(ArialWindow, WithoutRoomWhatLiesBeyondMovesAndTheFrameAroundGrows) {
    auto* frame = new QFrame(&window);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(5, 5, 390, 60);
    QLabel* caption = Label(&window, "Lower range value", {10, 10, 40, 17});
    QLineEdit* box = Box(&window, {50, 10, 60, 20});
    QLineEdit* below = Box(&window, {80, 35, 60, 20});
    QLineEdit* before = Box(&window, {10, 35, 30, 20});
    window.show();
    FitWindow(window, WindowUnits::Twips);

    const int grown = caption->width() - 40;
    EXPECT_GE(caption->width(), textWidth(caption->text()));
    EXPECT_GE(box->x(), caption->geometry().right() + 1) << "the box beside it moved clear";
    EXPECT_EQ(below->x() - 80, box->x() - 50) << "a column further right moved as much";
    EXPECT_EQ(before->geometry(), QRect(10, 35, 30, 20));
    EXPECT_EQ(frame->width() - 390, box->x() - 50);
    EXPECT_EQ(window.width() - 400, box->x() - 50);
    EXPECT_GT(grown, 0);
    EXPECT_TRUE(testkit::CutTexts(window).empty());
    EXPECT_TRUE(testkit::Overlaps(window).empty());
}

TEST_F(ArialWindow, ARightAlignedLabelGrowsTowardsItsStart) {
    QLabel* caption = Label(&window, "Input switch 2", {100, 10, 40, 17});
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLineEdit* box = Box(&window, {140, 10, 60, 20});
    FitWindow(window, WindowUnits::Twips);
    EXPECT_EQ(caption->geometry().right(), 139) << "it still ends where its box begins";
    EXPECT_GE(caption->width(), textWidth(caption->text()));
    EXPECT_EQ(box->geometry(), QRect(140, 10, 60, 20));
}

// A wrapping caption laid out for one line stays one line and grows wider; one laid out for two
// lines wraps as before.
TEST_F(ArialWindow, AWrappingLabelKeepsTheLinesItWasLaidOutFor) {
    QLabel* one = Label(&window, "Control value for second Loop", {10, 10, 60, 17});
    one->setWordWrap(true);
    QLabel* two = Label(&window, "1. mA Loop value", {10, 60, 70, 34});
    two->setWordWrap(true);
    window.show();
    FitWindow(window, WindowUnits::Twips);
    EXPECT_EQ(one->height(), 17);
    EXPECT_GE(one->width(), textWidth(one->text()));
    EXPECT_EQ(two->geometry(), QRect(10, 60, 70, 34));
    EXPECT_TRUE(testkit::CutTexts(window).empty());
}

TEST_F(ArialWindow, ButtonsCheckBoxesAndReadOnlyBoxesGetTheirRoomAndTypedTextScrolls) {
    auto* button = new QPushButton("Start Output Relay Setting Test", &window);
    button->setGeometry(10, 10, 60, 25);
    auto* check = new QCheckBox("Digital I/O", &window);
    check->setGeometry(10, 50, 40, 20);
    QLineEdit* shown = Box(&window, {10, 80, 40, 20});
    shown->setReadOnly(true);
    shown->setText("2026-12-17 15:54:24");
    QLineEdit* typed = Box(&window, {10, 110, 40, 20});
    typed->setText("what the user typed at length");
    window.show();
    FitWindow(window, WindowUnits::Twips);
    EXPECT_TRUE(testkit::CutTexts(window).empty());
    EXPECT_EQ(typed->width(), 40);
}

TEST_F(ArialWindow, AReservedTextGetsItsRoomBeforeItIsShown) {
    QLabel* date = Label(&window, "", {10, 10, 40, 17});
    platform::ReserveText(*date, {"(2026-01-15  07:14:20)", "short"});
    window.show();
    FitWindow(window, WindowUnits::DialogUnits);
    date->setText("(2026-01-15  07:14:20)");
    EXPECT_TRUE(testkit::CutTexts(window).empty());
}

TEST_F(ArialWindow, AControlKeptBeyondTheWindowsEdgeStaysThere) {
    QLabel* hidden = Label(&window, "A value box's caption kept out of sight", {10, 260, 40, 17});
    FitWindow(window, WindowUnits::Twips);
    EXPECT_EQ(hidden->geometry(), QRect(10, 260, 40, 17));
    EXPECT_EQ(window.size(), QSize(400, 200));
}

// A twips layout for the default font is stretched once by how much the font's dialog base
// units exceed the 8-point Windows font's (6 x 13); a layout in dialog units is not.
TEST(WindowStretch, ATwipsLayoutForTheDefaultFontIsStretchedOnce) {
    const QSize base = platform::DialogBaseUnits(QApplication::font());
    const double sx = std::max(1.0, base.width() / 6.0), sy = std::max(1.0, base.height() / 13.0);
    for (WindowUnits units : {WindowUnits::Twips, WindowUnits::DialogUnits}) {
        QWidget window;
        window.resize(600, 300);
        auto* frame = new QFrame(&window);
        frame->setGeometry(60, 30, 520, 250);  // its margin all round: the window keeps its size
        auto* inner = new QFrame(frame);
        inner->setGeometry(12, 26, 90, 39);
        FitWindow(window, units);
        FitWindow(window, units);
        const bool stretched = units == WindowUnits::Twips;
        const auto x = [&](int v) { return stretched ? int(std::lround(v * sx)) : v; };
        const auto y = [&](int v) { return stretched ? int(std::lround(v * sy)) : v; };
        EXPECT_EQ(frame->geometry(), QRect(x(60), y(30), x(580) - x(60), y(280) - y(30)));
        EXPECT_EQ(inner->geometry(), QRect(x(12), y(26), x(102) - x(12), y(65) - y(26)));
        EXPECT_EQ(window.size(), QSize(x(600), y(300)));
    }
}

TEST(WindowStretch, DialogBaseUnitsFollowTheWindowsRule) {
    QFont arial("Arial");
    arial.setPointSizeF(8.25);
    const QFontMetrics metrics(arial);
    const int letters = metrics.horizontalAdvance("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(platform::DialogBaseUnits(arial), QSize((letters / 26 + 1) / 2, metrics.height()));
}

TEST(WindowPlace, AWindowToBeCentredIsCentredOnItsScreenWhenFirstShown) {
    QWidget window;
    window.resize(300, 200);
    platform::FitOnShow(window, WindowUnits::Twips);
    platform::CentreAtFirstShow(window);
    window.show();
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_LE((window.frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

}  // namespace

namespace {

// The largest client area a window may take on a 1366 x 768 screen with a 40-px task bar, less
// a 30-px title bar and 4-px borders.
constexpr QSize kLargest(1358, 694);

// A window larger than the screen scrolls: it takes no more than the largest client area, and
// every control stays where the scroll bars reach it, its place among the others kept.
TEST(WindowSize, AWindowLargerThanTheScreenScrollsToEveryControl) {
    for (const QSize size : {QSize(1000, 900), QSize(1600, 500)}) {
        QWidget window;
        window.setObjectName("window");
        window.resize(size);
        auto* first = new QPushButton("First", &window);
        first->setGeometry(10, 10, 80, 25);
        auto* last = new QPushButton("Last", &window);
        last->setGeometry(size.width() - 90, size.height() - 35, 80, 25);
        window.show();
        FitWindow(window, WindowUnits::DialogUnits);
        SCOPED_TRACE(size.width());
        EXPECT_LE(window.width(), kLargest.width());
        EXPECT_LE(window.height(), kLargest.height());
        EXPECT_TRUE(testkit::OutOfReach(window).empty());
        auto* scroll = window.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        ASSERT_TRUE(scroll->widget()->isAncestorOf(last));
        EXPECT_TRUE(last->isVisible());
        EXPECT_EQ(last->pos(), QPoint(size.width() - 90, size.height() - 35));
        // Only the direction that does not fit scrolls.
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum() > 0, size.width() > kLargest.width());
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, size.height() > kLargest.height());
        scroll->ensureWidgetVisible(last);
        EXPECT_TRUE(scroll->viewport()->rect().contains(
            QRect(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size())));
    }
}

// A window with a menu bar scrolls below its menu bar; a view opened while it shows that makes it
// too tall, or taller still, is laid out at its full size at once.
TEST(WindowSize, AWindowWithAMenuScrollsBelowItAlsoWhenAViewGrowsIt) {
    for (const int topHeight : {300, 800}) {
        SCOPED_TRACE(topHeight);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* menu = new QMenuBar(&window);
        menu->addMenu("Menu");
        column->setMenuBar(menu);
        auto* top = new QPushButton("Top", &window);
        top->setMinimumHeight(topHeight);
        auto* view = new QPushButton("View", &window);
        view->setMinimumSize(500, 600);
        view->hide();
        column->addWidget(top);
        column->addWidget(view);
        window.show();
        FitWindow(window, WindowUnits::DialogUnits);
        EXPECT_EQ(window.findChild<QScrollArea*>() != nullptr, topHeight > kLargest.height());
        view->show();
        KeepOnScreen(window);
        EXPECT_LE(window.height(), kLargest.height());
        auto* scroll = window.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(menu->parentWidget(), &window);
        EXPECT_LE(menu->geometry().bottom(), scroll->geometry().top());
        EXPECT_GE(view->height(), 600);
        EXPECT_GE(top->height(), topHeight);
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(testkit::OutOfReach(window).empty());
    }
}

// A window far larger than its controls shrinks to them, keeping their top-left margin around
// them (and a little more); one a little larger keeps its size.
TEST(WindowSize, AWindowFarLargerThanItsControlsShrinksToThem) {
    for (int right : {300, 590}) {
        QWidget window;
        window.resize(600, 400);
        auto* a = new QPushButton("A", &window);
        a->setGeometry(12, 12, 80, 25);
        auto* b = new QPushButton("B", &window);
        b->setGeometry(right - 80, 300, 80, 25);
        window.show();
        FitWindow(window, WindowUnits::DialogUnits);
        EXPECT_EQ(window.width(), right == 300 ? 300 + 12 + 16 : 600);
        EXPECT_EQ(window.height(), 325 + 12 + 16);
    }
    // A layout: where no control wants to grow, to its preferred size.
    QWidget window;
    window.resize(900, 700);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLineEdit(&window));
    column->addWidget(new QPushButton("Close", &window));
    column->addStretch();
    window.show();
    FitWindow(window, WindowUnits::DialogUnits);
    EXPECT_EQ(window.width(), 900) << "the box grows across";
    EXPECT_LE(window.height(), column->sizeHint().height() + 16);
}

}  // namespace
