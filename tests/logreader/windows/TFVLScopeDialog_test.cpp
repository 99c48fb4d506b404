/*
 * Drives the diagram page of the log reader through a whole application built per test, and checks
 * what its controls then show and store. A test makes log frames, puts them into the log dialog's
 * rows, switches to the diagram tab and then clicks, types or sets the view, reading results back
 * from widgets, the view state and the settings. The log rows, the item settings and the view are
 * shared by the pages, so rows must be in place before the page is refreshed, and a cursor set
 * directly needs its read-outs updated. Menus are answered by a scripted dialog helper, and saved
 * ranges are confirmed by reading the INI file again. Two free helpers measure whether a text fits
 * its box and how many pixel rows a colour bar paints.
 */
#include "logreader/windows/TFVLScopeDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <vector>

#include "logreader/FrameBuilder.h"
#include "logreader/log/LogRows.h"
#include "logreader/log/TimeHelpers.h"
#include "logreader/program/FerveloSettings.h"
#include "logreader/windows/DialogUnits.h"
#include "logreader/windows/TFVLApp.h"
#include "logreader/windows/TFVLItemControls.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLMainDialog.h"
#include "logreader/log/TimeHelpers.h"
#include "logreader/windows/TFVLScopeWindow.h"
#include "support/UserInput.h"
#include "support/fervelo/FerveloTest.h"

namespace {

using namespace testframes;

class ScopePage : public testkit::FerveloTest {
protected:
    ScopePage() {
        app = std::make_unique<TFVLApp>(*ctx);
        app->InitMainWindow();
        main().show();
    }
    TFVLMainDialog& main() { return app->MainWindow()->Client(); }
    TFVLScopeDialog& scope() { return *main().ScopeDialog; }
    TFVLLogDialog& log() { return *main().LogDialog; }
    // Controls are found by object name, which is the decimal id. Ids carry the row in their last
    // digits: 13100 + row is the check box, 13200 + row the value, 13300 + row the low and 13400 +
    // row the high range box. A missing or differently typed control throws with its id instead of
    // handing a null reference to the test.
    template <class T>
    T& control(int id) {
        T* found = main().findChild<T*>(QString::number(id));
        if (!found) throw std::runtime_error("no control " + std::to_string(id));
        return *found;
    }
    // The log as a parsed file gives it, then the diagram tab.
    void Load(const std::vector<LogFrame>& frames) {
        log().Rows.ClearRows();
        log().Link.FirmwareDate = 20991231;  // a firmware that logs every item
        for (LogFrame f : frames) log().Rows.AppendRow(f, true, false);
        log().SyncList();
        // The fit needs the rows already appended, as it takes the time window from them. The
        // refresh comes last, so the controls show both the new rows and the fitted window.
        scope().FitTimeScale();
        main().SelectPage(1);
        scope().RefreshDiagramPage();
    }
    // One data record per item, a second apart, in the order given.
    void LoadItems(const std::vector<int>& items) {
        std::vector<LogFrame> frames;
        // Runtimes are in seconds, and each item's value equals its own number: items {11, 12}
        // give 11.0 at 1000 s and 12.0 at 1001 s. The stacking test relies on these values.
        std::uint32_t runtime = 1000;
        for (int item : items) frames.push_back(Data(runtime++, {{item, float(item)}}));
        Load(frames);
    }
    // Opens row r's menu (a drawn row shows its colour button) and picks `choice`; the menu as
    // it was shown.
    platform::PopupMenu Menu(int row, std::optional<int> choice = std::nullopt) {
        // An undrawn row has no visible button to click, so it is ticked first. The row stays
        // ticked afterwards, and ticking also takes over typed ranges, so even a menu closed
        // without a choice can change the page.
        if (scope().ColorButton[row]->isHidden()) Check(row);
        // The answer has to be queued before the click, because the menu opens and is answered
        // while the click is being handled.
        dialogs->expectMenu(choice);
        testkit::MouseClick(scope().ColorButton[row], Qt::LeftButton);
        dialogs->verifyDone();
        return dialogs->menus().back();
    }
    static bool Enabled(const platform::PopupMenu& menu, int command) {
        for (const auto& e : menu.entries)
            if (e.command == command) return e.enabled;
        // The failure is recorded here because a plain false would let EXPECT_FALSE pass for a
        // command the menu doesn't even hold.
        ADD_FAILURE() << "no entry " << command;
        return false;
    }
    // Takes the entries from kFirstHideShow upwards, in menu order, so the text at index n belongs
    // to command kFirstHideShow + n as long as those commands are numbered without gaps.
    static std::vector<QString> HideShowTexts(const platform::PopupMenu& menu) {
        std::vector<QString> out;
        for (const auto& e : menu.entries)
            if (e.command >= scopecmd::kFirstHideShow) out.push_back(e.text);
        return out;
    }
    // A click on the box itself, at its left end.
    void Check(int row) {
        // The point is 4 pixels from the left at half height, on the tick square. The centre of a
        // wide box with a short label can lie outside the part Qt reacts to. Each call toggles, so
        // a second one unticks the row.
        QCheckBox& box = control<QCheckBox>(13100 + row);
        testkit::MouseClick(&box, Qt::LeftButton, {}, QPoint(4, box.height() / 2));
    }
    // Reads the file from disk, so a test sees what was really written and not merely what the
    // settings hold in memory.
    QString Ini() { return QString::fromLatin1(readFile(ctx->settings.IniPath)); }

    std::unique_ptr<TFVLApp> app;
};

// Both ends are included: Range(11, 34) gives 24 items, one for each diagram row. A start above
// the end gives an empty list.
std::vector<int> Range(int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
}

// Rows are ordered by item number, whatever order the log meets them in. With 24 rows, items 11 to
// 34 take rows 0 to 23, and the six items from 150 on are left for the menu.
TEST_F(ScopePage, AThirtyItemLogFillsTheRowsAndOffersTheRestAsHideShowEntries) {
    std::vector<int> items = {150, 151, 152, 153, 154, 155};
    const std::vector<int> first = Range(11, 34);
    items.insert(items.begin(), first.rbegin(), first.rend());  // met in descending order
    LoadItems(items);
    EXPECT_EQ(control<QCheckBox>(13100).text(), "PV");
    EXPECT_EQ(control<QCheckBox>(13101).text(), "P");
    EXPECT_EQ(control<QCheckBox>(13123).text(), "RTC");
    EXPECT_EQ(scope().RowToItem(23), 34);
    EXPECT_EQ(control<QLineEdit>(13302).text(), "-20.000000") << "ST starts at -20 .. 80";
    EXPECT_EQ(control<QLineEdit>(13402).text(), "80.000000");
    // As the next line requires row 21's box to be hidden, this one can pass only if row 20's box
    // is shown: the missing range belongs to one row, not to the end of the list.
    EXPECT_FALSE(control<QLineEdit>(13321).isHidden() && control<QLineEdit>(13320).isHidden());
    EXPECT_TRUE(control<QLineEdit>(13321).isHidden()) << "EFlags cannot be drawn: no range";

    const platform::PopupMenu menu = Menu(0);
    EXPECT_EQ(HideShowTexts(menu),
              (std::vector<QString>{"Hide PV / Show D5D", "Hide PV / Show D6D", "Hide PV / Show D1DZ",
                                    "Hide PV / Show D2DZ", "Hide PV / Show D3DZ", "Hide PV / Show D4DZ"}));
    EXPECT_FALSE(Enabled(menu, scopecmd::kSaveRange));
    EXPECT_FALSE(Enabled(menu, scopecmd::kSaveAllRanges));

    // The first entry swaps PV (11) for item 150, and the rows are then sorted again. Item 12
    // moves up to row 0, 34 to row 22, and 150 goes to the last row instead of taking the place PV
    // left.
    Menu(0, scopecmd::kFirstHideShow);
    EXPECT_EQ(scope().RowToItem(0), 12);
    EXPECT_EQ(scope().RowToItem(22), 34);
    EXPECT_EQ(scope().RowToItem(23), 150);
    EXPECT_EQ(control<QCheckBox>(13123).text(), "D5D");
}

// There are 24 + 31 = 55 items, so 31 remain without a row. Command offset 30 is the last of them,
// item 130. Row 1 holds item 12, which loses its row and then maps to -1.
TEST_F(ScopePage, EveryHideShowEntryActsPastTheThirtieth) {
    std::vector<int> items = Range(11, 34);
    for (int i = 100; i <= 130; ++i) items.push_back(i);
    LoadItems(items);
    ASSERT_EQ(HideShowTexts(Menu(1)).size(), 31u);
    Menu(1, scopecmd::kFirstHideShow + 30);
    EXPECT_EQ(scope().ItemToRow(130), 23);
    EXPECT_EQ(scope().ItemToRow(12), -1);
}

TEST_F(ScopePage, TheTimeWindowIsFittedToTheLogAndTheEdgesSaySo) {
    EXPECT_EQ(control<QLabel>(13005).text(), "") << "no dates on an empty store";
    EXPECT_EQ(control<QLabel>(13002).text(), "100.0 %");
    EXPECT_EQ(control<QLabel>(13003).text(), "  0.0 %");
    EXPECT_EQ(control<QComboBox>(13008).count(), 24);
    EXPECT_EQ(control<QComboBox>(13010).count(), 10);
    // The records lie 45 s apart, and the fit chooses the 60 s window at index 5, ending on the
    // last record: 3645 - 60 = 3585 s, shown as 00:59:45.
    Load({Data(3600, {{11, 1.0f}}), Data(3645, {{11, 2.0f}})});
    EXPECT_EQ(control<QComboBox>(13008).currentText(), "5 sec");
    EXPECT_EQ(control<QLabel>(13004).text(), "00000-00:59:45.0");
    EXPECT_EQ(control<QLabel>(13006).text(), "00000-01:00:45.0");
    EXPECT_FALSE(control<QLabel>(13005).text().isEmpty());

    // The view is moved away from the fitted state first, so the click on the fit button has
    // something to restore.
    scope().View.TimeScaleIndex = 0;
    scope().View.WindowStart = 0;
    testkit::MouseClick(&control<QPushButton>(13009), Qt::LeftButton);
    EXPECT_EQ(scope().View.TimeScaleIndex, 5);
    EXPECT_EQ(scope().View.WindowStart, 3'645'000 - 60'000);
    EXPECT_EQ(control<QComboBox>(13008).currentIndex(), 5);

    control<QComboBox>(13010).setCurrentIndex(9);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test
    // emits it by hand to run the page's handler.
    emit control<QComboBox>(13010).activated(9);
    scope().View.VerticalOffset = 50;
    scope().RefreshDiagramPage();
    // Index 9 shows 0.1 % of the height, so an offset of 50 puts the upper edge at 50.1 %. The
    // labels now have three decimals, since one would hardly tell the edges apart.
    EXPECT_EQ(control<QLabel>(13002).text(), "50.100 %");
    EXPECT_EQ(control<QLabel>(13003).text(), "50.000 %");
}

// A window fitted to a log that starts near the transmitter's switch-on begins before it: its
// left edge is a runtime before 0, whose date is its true one (by the read's offset, in
// parentheses), not a wrapped number years ahead.
TEST_F(ScopePage, AnEdgeBeforeTheTransmittersStartShowsItsTrueDate) {
    // Runtime 0 is set to 10:00:00, so the edges at -19 s and 41 s must read 09:59:41 and
    // 10:00:41. The offsets are set before Load, whose refresh already writes the edge labels.
    log().Link.TimeOffset =
        static_cast<std::uint32_t>(PcTimeOf(QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0))));
    log().Link.LogZoneOffset = CurrentUtcOffset();
    Load({Data(10, {{11, 1.0f}}), Data(41, {{11, 2.0f}})});
    // This is an ASSERT because the expected label texts below all follow from a start of -19 s.
    ASSERT_EQ(scope().View.WindowStart, -19'000) << "41 s less the 60 s window";
    EXPECT_EQ(control<QLabel>(13004).text(), "-00000-00:00:19.0");
    EXPECT_EQ(control<QLabel>(13005).text(), "(2026-01-15  09:59:41)");
    EXPECT_EQ(control<QLabel>(13007).text(), "(2026-01-15  10:00:41)");
    // The right edge's texts show whole and end where the diagram ends, clear of "Fit to window".
    for (int id : {13006, 13007}) {
        const QLabel& edge = control<QLabel>(id);
        EXPECT_EQ(edge.geometry().right(), scope().ScopeWindow->geometry().right()) << id;
        EXPECT_GE(edge.width(), QFontMetrics(edge.font()).horizontalAdvance(edge.text())) << id;
        EXPECT_LT(control<QPushButton>(13009).geometry().right(), edge.x()) << id;
    }

    // The exact time is 09:59:54.5, but the read-out has whole seconds and is expected to give
    // 09:59:55.
    scope().View.CursorTime = -5'500;
    scope().View.CursorSet = true;
    scope().UpdateCursorReadouts();
    scope().RefreshDiagramPage();
    EXPECT_EQ(control<QLineEdit>(13014).text(), "(2026-01-15  09:59:55)");
}

// Whether the box shows its whole text: moving the caret from the start to the end scrolls
// nothing, so the caret moves the text's whole width.
bool WholeTextShown(QLineEdit& box) {
    box.setCursorPosition(0);
    const int start = box.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    box.setCursorPosition(static_cast<int>(box.text().size()));
    const int end = box.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    box.setCursorPosition(0);
    return end - start >= QFontMetrics(box.font()).horizontalAdvance(box.text()) - 1;
}

// The value and range boxes show their whole numbers, the boxes as wide as the widest value the
// rows' items take in their ranges.
TEST_F(ScopePage, ValueAndRangeBoxesShowTheirWholeNumbers) {
    // All three records hold the same values, so a cursor between the first two reads exactly
    // these numbers, with no change from interpolation.
    Load({Data(1000, {{11, 62.166473f}, {12, 41.481934f}, {13, 12.5f}}),
          Data(1001, {{11, 62.166473f}, {12, 41.481934f}, {13, 12.5f}}),
          Data(1002, {{11, 62.166473f}, {12, 41.481934f}, {13, 12.5f}})});
    scope().View.CursorTime = 1'000'500;
    scope().View.CursorSet = true;
    scope().UpdateCursorReadouts();
    scope().RefreshDiagramPage();
    const std::pair<int, const char*> boxes[] = {
        {13200, "62.166473"},  {13201, "41.481934"},  {13202, "12.500000"}, {13300, "0.000000"},
        {13302, "-20.000000"}, {13400, "100.000000"}, {13402, "80.000000"}};
    for (const auto& [id, text] : boxes) {
        QLineEdit& box = control<QLineEdit>(id);
        EXPECT_EQ(box.text(), text) << id;
        EXPECT_TRUE(WholeTextShown(box)) << id << " " << text << " in " << box.width() << " pixels";
    }
    // It stays 0 if no group has this title, and the comparisons with it then fail instead of
    // passing unnoticed.
    int itemsRight = 0;  // the right edge of the rows' group
    for (const QGroupBox* group : scope().findChildren<QGroupBox*>())
        if (group->title() == "Items") itemsRight = group->geometry().right();
    EXPECT_LT(control<QLineEdit>(13402).geometry().right(), itemsRight);
    EXPECT_LT(control<QCheckBox>(13102).geometry().right(), control<QLineEdit>(13202).geometry().left());

    // A range far wider than any box: the box still shows the whole number, in a smaller font.
    ctx->itemSettings.RangeHigh[11] = 123456789012345.0;
    scope().RefreshDiagramPage();
    QLineEdit& high = control<QLineEdit>(13400);
    EXPECT_EQ(high.text(), "123456789012345.000000");
    EXPECT_TRUE(WholeTextShown(high));
    EXPECT_LT(high.geometry().right(), itemsRight);
}

// Values far outside their item's range show whole in their boxes (the boxes are laid out for
// the range's values): the box's text is the whole "%f" text and fits the box.
TEST_F(ScopePage, AValueFarOutsideItsRangeShowsWhole) {
    const float values[] = {1.0938e10f, 1903810515.0f, 2987.0f};
    const auto record = [&](std::uint32_t runtime) {
        return Data(runtime, {{11, values[0]}, {15, values[1]}, {16, values[2]}});
    };
    Load({record(1000), record(1001), record(1002)});
    scope().View.CursorTime = 1'000'500;
    scope().View.CursorSet = true;
    scope().UpdateCursorReadouts();
    scope().RefreshDiagramPage();
    for (int r = 0; r < 3; ++r) {
        QLineEdit& box = control<QLineEdit>(13200 + r);
        const QString whole = QString::asprintf("%f", double(values[r]));
        EXPECT_EQ(box.text(), whole);
        EXPECT_TRUE(WholeTextShown(box)) << whole.toStdString() << " in " << box.width() << " pixels";
        EXPECT_LT(QFontMetrics(box.font()).horizontalAdvance(whole), box.width()) << whole.toStdString();
    }
    // A text that fits again (here none: the cursor lies after the log) has the page's font again.
    scope().View.CursorTime = 2'000'000;
    // No page refresh follows here, so updating the read-outs must by itself give the emptied box
    // its normal font back.
    scope().UpdateCursorReadouts();
    EXPECT_EQ(control<QLineEdit>(13200).font(), scope().font());
}

// With all 24 rows taken by the longest labels, the range boxes still show their whole numbers.
TEST_F(ScopePage, LongLabelsInEveryRowLeaveTheRangesWhole) {
    // All items are sorted by the length of their display name, longest first, and cut to the
    // number of rows. The stable sort keeps equal lengths in item order, so the same items are
    // picked on every run.
    std::vector<int> items = Range(0, kItemCount - 1);
    std::stable_sort(items.begin(), items.end(), [](int a, int b) {
        return ItemNames(a).DisplayName.size() > ItemNames(b).DisplayName.size();
    });
    items.resize(kDiagramRows);
    LoadItems(items);
    int shown = 0;
    for (int r = 0; r < kDiagramRows; ++r) {
        for (int id : {13300 + r, 13400 + r}) {
            QLineEdit& box = control<QLineEdit>(id);
            // Rows whose item has no range hide both boxes, and a hidden box has no text to
            // measure.
            if (box.isHidden()) continue;
            ++shown;
            EXPECT_TRUE(WholeTextShown(box)) << id << " " << box.text().toStdString();
        }
        EXPECT_LT(control<QCheckBox>(13100 + r).geometry().right(),
                  control<QLineEdit>(13200 + r).geometry().left());
    }
    // Guards against a loop that skipped nearly everything: more than 24 of the 48 range boxes
    // must have been measured.
    EXPECT_GT(shown, kDiagramRows);
}

// Rows replaced while the diagram tab is away (another log opened, a new read) leave no value of
// the previous log beside the new labels: coming back, the read-outs are those of the new rows
// at the cursor, empty where they hold nothing there.
TEST_F(ScopePage, ReplacedRowsRefreshTheCursorReadouts) {
    Load({Data(1000, {{11, 10.0f}}), Event(1000, 3, 0, 3, "first log"), Data(1001, {{11, 10.0f}}),
          Data(1002, {{11, 10.0f}})});
    scope().ShowPresentEventCategories();
    // Record 1 is the event at 1000 s, which shares its time with the first data record, so value
    // box and event text are both filled before the rows are replaced.
    scope().PlaceCursorAtRecord(1);
    ASSERT_EQ(control<QLineEdit>(13200).text(), "10.000000");
    ASSERT_TRUE(scope().EventsBox->toPlainText().contains("first log"));

    // Replaces the rows while the list page is in front and calls neither a page refresh nor a
    // read-out update. Returning to the diagram tab has to do both.
    const auto replace = [&](const std::vector<LogFrame>& frames) {
        main().SelectPage(0);
        log().Rows.ClearRows();
        for (LogFrame f : frames) log().Rows.AppendRow(f, true, false);
        log().SyncList();
        main().SelectPage(1);
    };
    // The new records start at 5000 s while the cursor is still at 1000 s. The label changes from
    // PV to P, and a value of 10 left beside it would belong to the earlier log.
    replace({Data(5000, {{12, 4.0f}}), Data(5001, {{12, 5.0f}})});
    EXPECT_EQ(control<QCheckBox>(13100).text(), "P");
    EXPECT_EQ(control<QLineEdit>(13200).text(), "") << "the new log holds nothing at the cursor";
    EXPECT_EQ(scope().EventsBox->toPlainText(), "");
    EXPECT_FALSE(scope().EventsBox->isEnabled());

    // The times match those of the first log again, so the cursor meets data: the box must show 20
    // and not the former 10. This log has no events, so the text stays empty.
    replace({Data(1000, {{11, 20.0f}}), Data(1001, {{11, 20.0f}}), Data(1002, {{11, 20.0f}})});
    EXPECT_EQ(control<QLineEdit>(13200).text(), "20.000000");
    EXPECT_EQ(scope().EventsBox->toPlainText(), "");
}

TEST_F(ScopePage, ZoomEnablesSaveAndSaveWritesTheRangeIntoTheSettings) {
    LoadItems({11, 12, 13});
    Check(0);
    Check(1);
    // Zooming in halves the range round its middle: 0 to 100 becomes 25 to 75. Only PV changes, so
    // P can't save its own range, while saving all ranges is enabled for both rows.
    Menu(0, scopecmd::kZoomRangeIn);
    EXPECT_EQ(control<QLineEdit>(13300).text(), "25.000000");
    EXPECT_EQ(control<QLineEdit>(13400).text(), "75.000000");
    const platform::PopupMenu menu = Menu(1);
    EXPECT_FALSE(Enabled(menu, scopecmd::kSaveRange)) << "P's range did not change";
    EXPECT_TRUE(Enabled(menu, scopecmd::kSaveAllRanges));
    EXPECT_TRUE(Enabled(Menu(0), scopecmd::kSaveRange));

    Menu(0, scopecmd::kSaveRange);
    EXPECT_FALSE(Enabled(Menu(0), scopecmd::kSaveRange));
    // The file is loaded into fresh objects, so the comparison can't be met by values that are
    // still in memory.
    FerveloSettings settings;
    settings.IniPath = ctx->settings.IniPath;
    DiagramItemSettings saved;
    LoadSettings(StartArguments{}, settings, saved);
    EXPECT_EQ(saved.RangeLow[11], 25);
    EXPECT_EQ(saved.RangeHigh[11], 75);
    EXPECT_TRUE(Ini().contains("[DataItem11]"));

    // Stack ALL: row 0 in the top third, row 2 in the bottom third; Save ALL then writes them.
    Menu(0, scopecmd::kStackAll);
    const DiagramItemSettings& items = ctx->itemSettings;
    // LoadItems gave item 11 the value 11, and this works out its height in the new range as a
    // percentage. With three rows the top third starts at 66.67 %. Item 13 sits at 0 %, although
    // its row hasn't been ticked yet: stacking counts undrawn rows too.
    EXPECT_NEAR(100 * (11 - items.RangeLow[11]) / (items.RangeHigh[11] - items.RangeLow[11]), 66.67, 0.01);
    EXPECT_NEAR(100 * (13 - items.RangeLow[13]) / (items.RangeHigh[13] - items.RangeLow[13]), 0, 0.01);
    Menu(2, scopecmd::kSaveAllRanges);
    LoadSettings(StartArguments{}, settings, saved);
    // The ranges have passed through text in the file, hence the small tolerance.
    EXPECT_NEAR(saved.RangeLow[13], items.RangeLow[13], 1e-4);
    EXPECT_NEAR(saved.RangeHigh[12], items.RangeHigh[12], 1e-4);
}

TEST_F(ScopePage, TickingARowTakesOverTheTypedRangesAndLocksItsBoxes) {
    LoadItems({44, 32, 11});
    // Rows follow item order, not log order, so the rows are looked up: 11, 32 and 44 land in rows
    // 0, 1 and 2.
    const int digital = scope().ItemToRow(44), flags = scope().ItemToRow(32);
    QLineEdit& low = control<QLineEdit>(13300 + digital);
    EXPECT_EQ(low.text(), "7000000");
    EXPECT_EQ(control<QLineEdit>(13400 + digital).text(), "17000000");
    // Item 44 has whole-number ranges, so the typed 12.7 is cut to 12, both in the settings and in
    // the box.
    low.setText("12.7");
    Check(digital);
    EXPECT_EQ(ctx->itemSettings.RangeLow[44], 12);
    EXPECT_EQ(low.text(), "12");
    EXPECT_TRUE(log().Rows.Decode.ItemChecked[44]);
    EXPECT_FALSE(low.isEnabled());
    EXPECT_FALSE(scope().ColorButton[digital]->isHidden()) << "a drawn row shows its colour";
    EXPECT_LT(scope().ColorButton[digital]->geometry().right(),
              control<QCheckBox>(13100 + digital).geometry().left())
        << "beside its check box, not over it";
    EXPECT_EQ(scope().ColorButton[digital]->ShownColor, DefaultColors[2]) << "PV and EFlags have the first two";
    EXPECT_TRUE(Ini().contains("[DataItem44]"));

    // The click alone isn't enough: for an item that can't be drawn, the page clears the tick
    // again and leaves the item unchecked in the log's decoder.
    Check(flags);
    EXPECT_FALSE(control<QCheckBox>(13100 + flags).isChecked()) << "EFlags cannot be drawn";
    EXPECT_FALSE(log().Rows.Decode.ItemChecked[32]);
}

// Range boxes read what users type as the output simulation's boxes do: the leading number,
// with a comma for the point.
TEST_F(ScopePage, RangeBoxesReadTheLeadingNumberAndACommaPoint) {
    LoadItems({44, 11});
    const int pv = scope().ItemToRow(11), digital = scope().ItemToRow(44);
    control<QLineEdit>(13300 + pv).setText("12,5");
    control<QLineEdit>(13400 + pv).setText("12.7 bar");
    control<QLineEdit>(13400 + digital).setText(" 1234,9 counts");
    Check(pv);
    EXPECT_EQ(ctx->itemSettings.RangeLow[11], 12.5);
    EXPECT_EQ(ctx->itemSettings.RangeHigh[11], 12.7);
    EXPECT_EQ(ctx->itemSettings.RangeHigh[44], 1234);
}

// Unticking must restore the focus policy, or the range could never be typed again. Row 1 stays
// undrawn and shows that only the ticked row's boxes are locked.
TEST_F(ScopePage, RangeBoxesOfDrawnRowsRefuseTheFocus) {
    LoadItems(Range(11, 34));
    Check(0);
    EXPECT_EQ(control<QLineEdit>(13300).focusPolicy(), Qt::NoFocus) << "neither a click nor Tab enters it";
    EXPECT_EQ(control<QLineEdit>(13400).focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(control<QLineEdit>(13301).focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(control<QLineEdit>(13200).focusPolicy(), Qt::NoFocus) << "value boxes are never entered";
    Check(0);
    EXPECT_EQ(control<QLineEdit>(13300).focusPolicy(), Qt::StrongFocus);
}

TEST_F(ScopePage, EventCategoriesFollowTheLog) {
    Load({Event(100, 3, 0, 3, "one"), Data(101, {{11, 1.0f}})});
    const std::uint32_t present = log().Rows.Decode.PresentEventCategories;
    ASSERT_NE(present, 0u);
    scope().ShowPresentEventCategories();
    scope().RefreshDiagramPage();
    // Bit n of the mask belongs to check box 13500 + n and to mark n. A category the log lacks is
    // disabled, unticked and without a mark.
    for (int n = 0; n < 11; ++n) {
        const bool there = present & (1u << n);
        EXPECT_EQ(control<QCheckBox>(13500 + n).isEnabled(), there) << n;
        EXPECT_EQ(control<QCheckBox>(13500 + n).isChecked(), there) << n;
        EXPECT_EQ(scope().CategoryMark[n]->isHidden(), !there) << n;
    }
    EXPECT_EQ(control<QCheckBox>(13505).text(), "Diagnos");
    // Picks the lowest category present. The mask must not be 0 here, which the ASSERT above
    // ensures: countr_zero would return 32, and no category box has that index.
    const int n = std::countr_zero(present);
    QCheckBox& box = control<QCheckBox>(13500 + n);
    testkit::MouseClick(&box, Qt::LeftButton, {}, QPoint(4, box.height() / 2));
    EXPECT_EQ(scope().ShownEventCategories & (1u << n), 0u);
    EXPECT_TRUE(scope().CategoryMark[n]->isHidden());
}

// The rows of one colour the control paints in its middle column.
int PaintedRows(TFVLItemColorControl& c, QColor colour) {
    const QImage image = c.grab().toImage();
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(image.width() / 2, y) == colour) ++rows;
    return rows;
}

TEST(ItemColorControl, BarsAndDotsAsTheKindSays) {
    // The parent is declared before the controls so that it is destroyed after them. A QWidget
    // deletes its remaining children, which must not happen to objects on the stack.
    QWidget parent;
    TFVLItemColorControl bar(&parent, 1, TFVLItemColorControl::Bar);
    TFVLItemColorControl thick(&parent, 2, TFVLItemColorControl::ThickBar);
    TFVLItemColorControl black(&parent, 3, TFVLItemColorControl::ThickBar);
    TFVLItemColorControl dot(&parent, 4, TFVLItemColorControl::Dot);
    for (TFVLItemColorControl* c : {&bar, &thick, &black, &dot}) c->resize(16, 16);
    bar.ShownColor = thick.ShownColor = dot.ShownColor = Rgb(255, 0, 0);
    black.ShownColor = 0;
    EXPECT_EQ(PaintedRows(bar, Qt::red), 4);
    EXPECT_EQ(PaintedRows(thick, Qt::red), 6);
    EXPECT_EQ(PaintedRows(black, Qt::black), 0) << "black is automatic: no bar";
    const QImage image = dot.grab().toImage();
    EXPECT_EQ(image.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(8, 1), QColor(192, 192, 192)) << "a grey rim";
}

}  // namespace

namespace {

// Starts at the last high box, from where the order wraps round to the low boxes. The whole text
// is selected on arrival, so typing replaces it. Return and the keypad's Enter are separate Qt
// keys, and both are tried.
TEST_F(ScopePage, EnterMovesToTheNextRangeBoxThatTakesTheFocus) {
    LoadItems(Range(11, 34));
    Check(0);  // a drawn row's boxes refuse the focus
    TFVLScopeDialog& s = scope();
    s.HighBox[23]->setFocus();
    testkit::KeyClick(s.HighBox[23], Qt::Key_Return);
    // The window's own focus widget is asked, as it is known even when the window isn't active on
    // the desktop.
    EXPECT_EQ(main().window()->focusWidget(), s.LowBox[1]) << "round past row 0's low box";
    EXPECT_EQ(s.LowBox[1]->selectedText(), s.LowBox[1]->text());
    testkit::KeyClick(s.LowBox[1], Qt::Key_Enter);
    EXPECT_EQ(main().window()->focusWidget(), s.LowBox[2]);
    EXPECT_EQ(s.LowBox[1]->text(), RangeBoxText(ctx->itemSettings.RangeLow[12], 12)) << "Enter takes nothing over";
}

TEST_F(ScopePage, EscapeInThePageClosesTheProgram) {
    QWidget& frame = *app->MainWindow();
    // The frame has to be visible first, or the final check would pass without the key doing
    // anything.
    frame.show();
    main().SelectPage(1);
    testkit::KeyClick(scope().LowBox[0], Qt::Key_Escape);
    EXPECT_FALSE(frame.isVisible());
}

}  // namespace
