// Windows laid out for the 8-point Windows font, fitted to the fonts they run with: the stretch
// of a twips layout, the room each text gets and where it comes from, and what stays as it was.

#include "platform/WindowFit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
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

// These run on the test programs' screen, the work area of a 1366 x 768 screen, and again on a
// smaller and a larger one (TEST_SCREEN): the sizes are the screen's own.

// The largest client area a window may take: the screen's work area less a 30-px title bar and
// 4-px borders.
QSize Largest() {
    return QGuiApplication::primaryScreen()->availableGeometry().size() - QSize(8, 34);
}

// A window larger than the screen scrolls: it takes no more than the largest client area, and
// every control stays where the scroll bars reach it, its place among the others kept.
TEST(WindowSize, AWindowLargerThanTheScreenScrollsToEveryControl) {
    const QSize kLargest = Largest();
    for (const QSize size : {kLargest + QSize(-350, 200), kLargest + QSize(250, -200)}) {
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
    const QSize kLargest = Largest();
    for (const int topHeight : {kLargest.height() / 2, kLargest.height() + 100}) {
        SCOPED_TRACE(topHeight);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* menu = new QMenuBar(&window);
        menu->addMenu("Menu");
        column->setMenuBar(menu);
        auto* top = new QPushButton("Top", &window);
        top->setMinimumHeight(topHeight);
        auto* view = new QPushButton("View", &window);
        view->setMinimumSize(500, kLargest.height() - 100);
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
        EXPECT_GE(view->height(), kLargest.height() - 100);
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

// Texts that wrap take the lines they need at the window's width: a window of them shrinks to
// those lines, and grows to them when a view of them opens.
TEST(WindowSize, WrappedTextsTakeTheLinesTheyNeedAtTheWindowsWidth) {
    const auto wrapped = [](QWidget* parent, QBoxLayout* column, int count) {
        for (int i = 0; i < count; ++i) {
            auto* label = new QLabel(
                QString("Step %1: ").arg(i) + QString("a step of the work, told at length, ").repeated(3),
                parent);
            label->setWordWrap(true);
            column->addWidget(label);
        }
    };
    QWidget window;
    window.setObjectName("window");
    window.resize(700, 900);
    auto* column = new QVBoxLayout(&window);
    wrapped(&window, column, 3);
    auto* view = new QGroupBox("View", &window);
    wrapped(view, new QVBoxLayout(view), 6);
    view->hide();
    column->addWidget(view);
    column->addWidget(new QPushButton("Close", &window));
    window.show();
    FitWindow(window, WindowUnits::DialogUnits);
    EXPECT_LE(window.height(), column->totalHeightForWidth(window.width()) + 16) << "no empty band";
    view->show();
    KeepOnScreen(window);
    QCoreApplication::processEvents();
    EXPECT_GE(window.height(), std::min(column->totalHeightForWidth(window.width()), Largest().height()));
    EXPECT_TRUE(testkit::CutTexts(window).empty());
    EXPECT_TRUE(testkit::Overlaps(window).empty());
}

// A window with a row of command buttons at the bottom of its layout, too tall for its screen:
// the menu bar above and the command row below stay in view, only what lies between scrolls; a
// view opened low in it is brought into sight, its top first where it is taller than the window.
class CommandRowWindow : public testing::Test {
protected:
    CommandRowWindow() {
        window.setObjectName("window");
        auto* column = new QVBoxLayout(&window);
        menu = new QMenuBar(&window);
        menu->addMenu("Menu");
        column->setMenuBar(menu);
        top = new QLabel("Top", &window);
        top->setMinimumHeight(Largest().height());
        column->addWidget(top);
        view = new QLabel("View", &window);
        view->hide();
        column->addWidget(view);
        column->addStretch(1);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLineEdit("Note", &window), 1);
        for (const char* text : {"&Apply", "&Close"}) {
            auto* button = new QPushButton(text, &window);
            row->addWidget(button);
            buttons.push_back(button);
        }
        column->addLayout(row);
        window.show();
        FitWindow(window, WindowUnits::DialogUnits);
    }
    QScrollArea& scroll() { return *window.findChild<QScrollArea*>(); }
    // Where `w` shows in the scroll area's visible part, in its coordinates.
    QRect Shown(const QWidget& w) { return QRect(w.mapTo(scroll().viewport(), QPoint(0, 0)), w.size()); }

    QWidget window;
    QMenuBar* menu = nullptr;
    QLabel* top = nullptr;
    QLabel* view = nullptr;
    std::vector<QPushButton*> buttons;
};

TEST_F(CommandRowWindow, TheCommandRowStaysInViewBelowWhatScrolls) {
    ASSERT_NE(window.findChild<QScrollArea*>(), nullptr);
    EXPECT_LE(window.height(), Largest().height());
    EXPECT_TRUE(testkit::CommandRowOutOfView(window).empty());
    EXPECT_TRUE(testkit::NeedlessScrollBars(window).empty());
    EXPECT_TRUE(testkit::OutOfReach(window).empty());
    EXPECT_TRUE(testkit::CutTexts(window).empty());
    for (QPushButton* button : buttons) {
        EXPECT_FALSE(scroll().isAncestorOf(button));
        EXPECT_GE(button->mapTo(&window, QPoint(0, 0)).y(), scroll().geometry().bottom());
        EXPECT_TRUE(button->isVisible());
    }
    EXPECT_LE(menu->geometry().bottom(), scroll().geometry().top());
    EXPECT_GT(scroll().verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll().horizontalScrollBar()->maximum(), 0) << "the content is as wide as the window";
}

TEST_F(CommandRowWindow, AViewOpenedLowInItIsBroughtIntoSight) {
    for (const int height : {Largest().height() / 3, 2 * Largest().height()}) {
        SCOPED_TRACE(height);
        view->setMinimumHeight(height);
        view->show();
        KeepOnScreen(window);
        platform::BringIntoSight(*view);
        const QRect shown = Shown(*view), visible = scroll().viewport()->rect();
        if (height < visible.height()) {
            EXPECT_TRUE(visible.contains(shown)) << "the whole view";
        } else {
            EXPECT_EQ(shown.top(), 0) << "its top first";
        }
        EXPECT_TRUE(testkit::CommandRowOutOfView(window).empty());
        scroll().verticalScrollBar()->setValue(0);
    }
}

// A window scrolls only on a screen too small for it; on a screen large enough it shows whole.
TEST(WindowSize, AWindowScrollsOnlyWhereItsScreenIsTooSmall) {
    QWidget window;
    window.setObjectName("window");
    window.resize(1500, 900);
    auto* last = new QPushButton("Last", &window);
    last->setGeometry(1400, 860, 80, 25);
    window.show();
    FitWindow(window, WindowUnits::DialogUnits);
    const bool tooSmall = Largest().width() < 1500 || Largest().height() < 900;
    EXPECT_EQ(window.findChild<QScrollArea*>() != nullptr, tooSmall);
    if (!tooSmall) {
        EXPECT_EQ(window.size(), QSize(1500, 900));
    }
    EXPECT_TRUE(testkit::NeedlessScrollBars(window).empty());
    EXPECT_TRUE(testkit::OutOfReach(window).empty());
}

// A list's last column takes what its other columns leave, and widens only for a text in sight
// that needs more: the list scrolls across then only, and follows when a scroll bar takes room.
TEST(ListColumns, TheLastColumnTakesTheRestAndWidensOnlyForATextInSight) {
    QStandardItemModel model(0, 3);
    QTableView list;
    list.setModel(&model);
    list.resize(400, 200);
    list.setColumnWidth(0, 80);
    list.setColumnWidth(1, 80);
    list.setColumnWidth(2, 2000);
    list.show();
    platform::FitLastColumn(list);
    const auto across = [&] {
        QCoreApplication::processEvents();
        return list.horizontalScrollBar()->isVisible();
    };
    const auto add = [&](const QString& text) {
        model.appendRow({new QStandardItem("a"), new QStandardItem("b"), new QStandardItem(text)});
        list.scrollToBottom();
    };
    EXPECT_FALSE(across()) << "empty";
    EXPECT_EQ(80 + 80 + list.columnWidth(2), list.viewport()->width());
    list.resize(600, 200);
    EXPECT_EQ(80 + 80 + list.columnWidth(2), list.viewport()->width()) << "a list made wider";
    for (int i = 0; i < 30; ++i) add("short");
    ASSERT_TRUE(list.verticalScrollBar()->isVisible());
    EXPECT_FALSE(across()) << "beside the vertical scroll bar";
    const QString longText(120, u'x');
    add(longText);
    EXPECT_TRUE(across());
    EXPECT_GE(list.columnWidth(2), list.fontMetrics().horizontalAdvance(longText));
    list.scrollToTop();  // the long text out of sight
    EXPECT_FALSE(across());
}

}  // namespace
