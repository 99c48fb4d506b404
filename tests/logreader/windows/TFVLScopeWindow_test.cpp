/*
 * Checks the diagram's drawing window and the read-outs tied to it: cursor search, interpolated
 * values, event text, time scale, zoom, mouse handling and the cached picture. Frames timed in
 * milliseconds go into the log rows, and tests then change the shared view state directly or
 * through mouse and combo box events. Changes made directly show only after the matching update or
 * refresh call, whereas the window's own handlers are expected to do that themselves. Most tests
 * use a 10 s window starting at 0, so a time in milliseconds divided by 100 is its percentage
 * across the diagram.
 */
#include "logreader/windows/TFVLScopeWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <bit>
#include <vector>

#include "logreader/FrameBuilder.h"
#include "logreader/diagram/DiagramCursor.h"
#include "logreader/log/LogEvents.h"
#include "logreader/log/TimeHelpers.h"
#include "logreader/windows/TFVLApp.h"
#include "logreader/windows/TFVLItemControls.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLMainDialog.h"
#include "logreader/windows/TFVLScopeDialog.h"
#include "support/UserInput.h"
#include "support/fervelo/FerveloTest.h"

namespace {

using namespace testframes;

// Splits a time in milliseconds into whole seconds and a count of 5 ms steps: 8130 becomes 8 s and
// 26. The largest rest, 999 / 5 = 199, fits the byte. Times that aren't multiples of 5 are cut
// down.
LogFrame At(std::int64_t key, std::initializer_list<Value> values) {
    return Data(std::uint32_t(key / 1000), values, std::uint8_t(key % 1000 / 5));
}
LogFrame EventAt(std::int64_t key, int eventClass, int type, std::string_view text) {
    LogFrame f = Event(std::uint32_t(key / 1000), eventClass, 0, type, text);
    // Event takes whole seconds only, so the 5 ms count is written into byte 3 afterwards. The
    // checksum has to be set again after that, as the frame's content has changed.
    f[3] = std::uint8_t(key % 1000 / 5);
    SetFrameChecksum(f);
    return f;
}

class Diagram : public testkit::FerveloTest {
protected:
    Diagram() {
        app = std::make_unique<TFVLApp>(*ctx);
        app->InitMainWindow();
        main().show();
        main().SelectPage(1);
    }
    // One test switches the link online, and this takes it back before the application is
    // destroyed. The body runs before the members go, so the log dialog still exists here.
    ~Diagram() override { log().Link.Online = false; }

    TFVLMainDialog& main() { return app->MainWindow()->Client(); }
    TFVLScopeDialog& page() { return *main().ScopeDialog; }
    TFVLScopeWindow& window() { return *page().ScopeWindow; }
    TFVLLogDialog& log() { return *main().LogDialog; }
    DiagramState& view() { return page().View; }

    // The records as an opened file gives them; a 10 s window from 0.
    void Load(const std::vector<LogFrame>& frames) {
        log().Rows.ClearRows();
        log().Link.FirmwareDate = 20991231;
        for (LogFrame f : frames) log().Rows.AppendRow(f, true, false);
        log().SyncList();
        // The window is set outright instead of being fitted, so tests can calculate with fixed
        // times. The cursor isn't reset here: a test that loads again must place it itself.
        view().TimeScaleIndex = 3;
        view().WindowStart = 0;
        page().ShowAllEventCategories();
        page().RefreshDiagramPage();
    }
    // Moves the cursor for good, not just for the reading, and returns the text of the given row's
    // value box.
    QString ValueAt(std::int64_t t, int row = 0) {
        view().CursorTime = t;
        view().CursorSet = true;
        page().UpdateCursorReadouts();
        return page().ValueBox[row]->text();
    }
    // Builds the event by hand to control which buttons count as held during a move. A move
    // carries no button of its own, and on release the held set is already empty.
    void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&w, &event);
    }
    void Drag(QWidget& w, QPoint from, QPoint to) {
        Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    std::unique_ptr<TFVLApp> app;
};

TEST(CursorSearch, FindsTheLeftRecordOfTheBracketingPair) {
    RecordStore store(8);
    EXPECT_EQ(FindRecordAtOrBefore(store, 0), -1);
    store.Append(At(2000, {{11, 1.0f}}));
    // A lone record has no partner to form a pair, so it is found only at its exact time.
    EXPECT_EQ(FindRecordAtOrBefore(store, 2000), 0);
    EXPECT_EQ(FindRecordAtOrBefore(store, 2001), -1);
    EXPECT_EQ(FindRecordAtOrBefore(store, 1999), -1);
    store.Append(At(3000, {{11, 1.0f}}));
    store.Append(At(5000, {{11, 1.0f}}));
    struct Case {
        std::int64_t t;
        long k;
    };
    // Records lie at 2000, 3000 and 5000. The newest time itself gives index 1, not 2, because the
    // result is the left record of the pair 3000 to 5000. Times outside the log give -1.
    for (const Case c : {Case{999, -1}, Case{2000, 0}, Case{2999, 0}, Case{3000, 1}, Case{4000, 1},
                         Case{5000, 1}, Case{5001, -1}})
        EXPECT_EQ(FindRecordAtOrBefore(store, c.t), c.k) << c.t;
}

TEST_F(Diagram, TheCursorReadsValuesBetweenTheRecordsThatHoldThem) {
    // The record at 5000 keeps the first pair from being the newest one, which isn't interpolated.
    // At 2000 the cursor is halfway, so PV reads 10 + 20 / 2 = 20. Flags can't be averaged: 4660
    // is shown as hexadecimal 1234.
    Load({At(1000, {{11, 10.0f}, {32, 4660}}), At(3000, {{11, 30.0f}, {32, 0x5555}}), At(5000, {{11, 50.0f}})});
    EXPECT_EQ(ValueAt(2000), "20.000000");
    EXPECT_EQ(ValueAt(2000, 1), "00001234") << "EFlags: the left record's value";
    EXPECT_EQ(ValueAt(500), "") << "before the log";
    EXPECT_EQ(ValueAt(6000), "") << "after the log";
    EXPECT_EQ(page().CursorRuntimeText, "00000-00:00:06.00");

    Load({At(1000, {{11, 10.0f}}), At(3000, {{11, 30.0f}})});
    EXPECT_EQ(ValueAt(2000), "10.000000") << "no interpolation towards the newest record";

    // The start-up at 2000 parts the records at 1000 and 3000, so no value is shown on either side
    // of it. At 4000 both neighbours lie after it, and the record at 6000 makes that pair an older
    // one, so it is interpolated.
    Load({At(1000, {{11, 10.0f}}), EventAt(2000, kClassInfo, kEventStartup, "up"), At(3000, {{11, 30.0f}}),
          At(5000, {{11, 50.0f}}), At(6000, {{11, 60.0f}})});
    EXPECT_EQ(ValueAt(1500), "") << "a start-up between";
    EXPECT_EQ(ValueAt(2500), "");
    EXPECT_EQ(ValueAt(4000), "40.000000");

    // Online with Track: the newest values, wherever the cursor stands.
    log().Link.Online = true;
    log().TrackOnline = true;
    // Current values are kept as raw 32-bit patterns, so the float's bits are copied and not
    // converted to an integer.
    log().Rows.Decode.CurrentValue[11] = std::bit_cast<std::uint32_t>(42.5f);
    log().Rows.Decode.HasCurrentValue[11] = true;
    EXPECT_EQ(ValueAt(1200), "42.500000");
    EXPECT_EQ(ValueAt(4000), "42.500000");
    // ... and the mouse does not move the cursor.
    Mouse(window(), QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    // 4000 is the time left by the last ValueAt call.
    EXPECT_EQ(view().CursorTime, 4000);
}

TEST_F(Diagram, TheEventsTextListsSixShownEventsFromTheCursor) {
    std::vector<LogFrame> frames;
    frames.push_back(EventAt(1000, kClassWarning, kEventHartMsg, "hidden one"));
    // Seven start-ups, at 1000 to 1060 ms, are one more than the text lists, which brings up the
    // marker at the end of the sixth line. Its 11 characters explain the 92 + 11.
    for (int k = 0; k < 7; ++k) frames.push_back(EventAt(1000 + 10 * k, kClassInfo, kEventStartup, "up"));
    Load(frames);
    // This must come after Load, which shows all categories again.
    page().ShownEventCategories &= ~(1u << 1);  // warnings unticked
    view().CursorTime = 1000;
    view().CursorSet = true;
    page().UpdateCursorReadouts();
    page().RefreshDiagramPage();
    const QStringList lines = page().CursorEventsText.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith("00000-00:00:01.00 (")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(") START        up")) << lines[0].toStdString();
    EXPECT_FALSE(page().CursorEventsText.contains("hidden one"));
    EXPECT_EQ(lines[5].size(), 92 + 11);
    EXPECT_TRUE(lines[5].endsWith("   ..more.."));
    EXPECT_TRUE(page().EventsBox->isEnabled());

    view().CursorTime = 5000;  // nothing from here on
    page().UpdateCursorReadouts();
    EXPECT_EQ(page().CursorEventsText, "");
    EXPECT_FALSE(page().EventsBox->isEnabled());
}

// In a 10 s window the cursor may stand between 2 and 8 s without the window moving. Record 0 at
// 1000 would stand at 10 %, so the start becomes 1000 - 2000 = -1000. Index -1 is ignored and
// leaves the cursor alone.
TEST_F(Diagram, PlacingTheCursorOnARecordKeepsItBetweenAFifthAndFourFifths) {
    Load({At(1000, {{11, 1.0f}}), At(5000, {{11, 5.0f}})});
    page().PlaceCursorAtRecord(1);
    EXPECT_EQ(view().CursorTime, 5000);
    EXPECT_EQ(view().WindowStart, 0) << "at 50 % the window stays";
    page().PlaceCursorAtRecord(0);
    EXPECT_EQ(view().WindowStart, 1000 - 2000) << "at 10 %: moved to 20 %";
    page().PlaceCursorAtRecord(-1);
    EXPECT_EQ(view().CursorTime, 1000);

    // The record picked in the list, when the diagram tab is chosen.
    main().SelectPage(0);
    log().SelectedRow = 1;
    main().SelectPage(1);
    EXPECT_EQ(view().CursorTime, 5000);
    EXPECT_EQ(page().ValueBox[0]->text(), "1.000000") << "at the newest record the one before it shows";
}

TEST_F(Diagram, TimeScaleAndZoomKeepTheCursorColumnOrTheCentre) {
    Load({});
    view().TimeScaleIndex = 5;  // 60 s
    view().WindowStart = 0;
    page().RefreshDiagramPage();
    window().SetTimeScale(3);
    // The 60 s window is centred on 30 s, and the 10 s window round the same centre starts at 25
    // s.
    EXPECT_EQ(view().WindowStart, 30000 - 5000) << "no cursor: the centre stays";

    view().TimeScaleIndex = 5;
    view().WindowStart = 0;
    view().CursorTime = 20000;
    view().CursorSet = true;
    // The column is measured before the scale changes, as XAtTime uses the current view.
    const int column = window().XAtTime(20000);
    QComboBox& scales = *page().TimeScaleList;
    scales.setCurrentIndex(8);
    emit scales.activated(8);
    EXPECT_EQ(view().TimeScaleIndex, 8);
    EXPECT_NEAR(window().XAtTime(20000), column, 1) << "the cursor keeps its column (truncated times)";

    window().SetZoom(3);  // 10 % round the middle
    // A 10 % section round the middle covers 45 to 55 %. The 50 % section chosen next starts at 25
    // %.
    EXPECT_DOUBLE_EQ(view().VerticalOffset, 45);
    QComboBox& zoom = *page().ZoomList;
    zoom.setCurrentIndex(1);
    emit zoom.activated(1);
    EXPECT_EQ(view().ZoomIndex, 1);
    EXPECT_DOUBLE_EQ(view().VerticalOffset, 25);
    view().VerticalOffset = 37;
    window().SetZoom(0);
    EXPECT_EQ(view().VerticalOffset, 0) << "the full range, whatever the offset was";
}

// The menu is shown before its choice is applied, so the tick is still on scale 6 although the
// view has changed to 4 afterwards. Zoom entries start at index 21, so zoom 2 is entry 23.
TEST_F(Diagram, TheRightButtonMenuChecksTheCurrentScaleAndZoomAndSetsThem) {
    Load({});
    view().TimeScaleIndex = 6;
    view().ZoomIndex = 2;
    dialogs->expectMenu(scalecmd::kFirstTimeScale + 4);
    testkit::MouseClick(&window(), Qt::RightButton, {}, QPoint(20, 20));
    dialogs->verifyDone();
    const platform::PopupMenu& menu = dialogs->menus().back();
    ASSERT_EQ(menu.entries.size(), 31u);
    EXPECT_EQ(menu.entries[6].text, "10 sec");
    EXPECT_TRUE(menu.entries[6].checked);
    EXPECT_EQ(menu.entries[23].text, "20 %");
    EXPECT_TRUE(menu.entries[23].checked);
    int checked = 0;
    for (const auto& e : menu.entries) checked += e.checked;
    EXPECT_EQ(checked, 2);
    EXPECT_EQ(view().TimeScaleIndex, 4);

    view().TimeScaleIndex = 21;
    dialogs->expectMenu(std::nullopt);
    testkit::MouseClick(&window(), Qt::RightButton, {}, QPoint(20, 20));
    dialogs->verifyDone();
    checked = 0;
    for (const auto& e : dialogs->menus().back().entries) checked += e.checked;
    EXPECT_EQ(checked, 1) << "a scale without an entry: only the zoom is checked";
}

TEST_F(Diagram, TheMouseMovesTheCursorAndDragsTheViewTheStripOnlyInTime) {
    Load({At(1000, {{11, 10.0f}}), At(3000, {{11, 30.0f}}), At(5000, {{11, 50.0f}})});
    Mouse(window(), QEvent::MouseMove, QPoint(window().width() / 5, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(view().CursorSet);
    EXPECT_EQ(view().CursorTime, window().TimeAtX(window().width() / 5));
    const std::int64_t t = view().CursorTime;
    // PV rises from 10 to 30 within 2000 ms, or 1 for every 100 ms after 1000. The cursor is near
    // 2000, and the expected value uses the exact time of its pixel column.
    EXPECT_NEAR(page().ValueBox[0]->text().toDouble(), 10 + double(t - 1000) / 100, 1e-5) << "read out at once";

    view().ZoomIndex = 3;  // 10 %
    view().VerticalOffset = 40;
    const int h = window().height();
    // Dragging right by 50 pixels moves the window back in time by what 50 pixels span. Up by a
    // quarter of the height is 2.5 % at this zoom: 40 - 2.5 = 37.5, snapped to 37.
    Drag(window(), QPoint(100, h / 2), QPoint(150, h / 2 - h / 4));
    EXPECT_EQ(view().WindowStart, -(window().TimeAtX(150) - window().TimeAtX(100)));
    EXPECT_NEAR(view().VerticalOffset, 37, 1e-9) << "2.5 % down, snapped to whole divisions of 1 %";
    EXPECT_FALSE(window().Dragging);

    const std::int64_t start = view().WindowStart;
    TFVLEventsWindow& strip = *page().EventsWindow;
    Drag(strip, QPoint(100, 2), QPoint(50, 15));
    EXPECT_GT(view().WindowStart, start);
    EXPECT_NEAR(view().VerticalOffset, 37, 1e-9) << "the strip drags time only";
}

TEST_F(Diagram, ADoubleClickShowsTheCursorRecordInTheList) {
    Load({At(1000, {{11, 10.0f}}), At(3000, {{11, 30.0f}}), At(5000, {{11, 50.0f}})});
    view().CursorTime = 2500;
    view().CursorSet = true;
    // The nearest record counts here, not the left one: 2500 is 500 ms from record 1 and 1500 ms
    // from record 0.
    EXPECT_EQ(page().RecordAtCursor(), 1);
    testkit::MouseDClick(&window(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(main().CurrentTab(), 0);
    // Compared with the cursor's record after the double click, not with a fixed 1, so the check
    // also holds if the mouse moves the cursor.
    EXPECT_EQ(log().List->currentIndex().row(), page().RecordAtCursor());
    view().CursorSet = false;
    EXPECT_EQ(page().RecordAtCursor(), -1);
}

TEST_F(Diagram, TheScreenShowsTheCachedPictureOfTheReference) {
    // Dense records up to 7980 ms, a start-up at 8000 and then sparser records without item 12 put
    // close points, a break and an ending curve into one picture.
    std::vector<LogFrame> frames;
    for (int k = 0; k < 400; ++k)
        frames.push_back(At(20 * k, {{11, float(k % 90)}, {12, float((k * 7) % 100)}}));
    frames.push_back(EventAt(8000, kClassInfo, kEventStartup, "up"));
    for (int k = 0; k < 50; ++k) frames.push_back(At(8100 + 30 * k, {{11, float(k)}}));
    Load(frames);
    log().Rows.Decode.ItemChecked[11] = log().Rows.Decode.ItemChecked[12] = true;
    page().RefreshDiagramPage();
    QImage reference = window().ReferencePicture();
    // The reference is drawn without the cursor, so its column is added before the pictures are
    // compared.
    DrawCursorColumn(reference, window().XAtTime(view().CursorTime));
    EXPECT_TRUE(window().Picture() == reference);
    // QImage treats pictures of different formats as unequal, so the grabbed one is converted
    // first.
    EXPECT_TRUE(window().grab().toImage().convertToFormat(QImage::Format_RGB32) == reference)
        << "the window shows what was drawn";
    // No refresh is called here: Picture itself has to notice that the ticked items have changed
    // and drop its cached drawing.
    log().Rows.Decode.ItemChecked[12] = false;
    EXPECT_FALSE(window().Picture() == reference) << "a row unticked redraws";
}

}  // namespace
