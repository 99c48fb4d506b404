// The log page's rows without the page: the merge of a read's events into its data, the frames
// that are dropped, and the list's texts made on demand against the texts of the append.

#include "logreader/log/LogRows.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "logreader/FrameBuilder.h"
#include "logreader/link/LinkState.h"
#include "logreader/log/LogListModel.h"
#include "platform/Clock.h"

namespace {

using testframes::Data;
using testframes::Event;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Feeds frames straight into LogRows with a store, a link state and a clock that the tests
// control, so that rows can be compared as short texts.
class LogRowsTest : public testing::Test {
protected:
    // The small default capacity lets a test fill the store with fewer than a hundred frames.
    explicit LogRowsTest(std::size_t capacity = 64) : store(capacity) {}

    void Append(LogFrame f, bool fromFile = false) { rows.AppendRow(f, fromFile, false); }
    void Flush() {
        // The last argument asks for the events still held back. The empty frame that goes with it
        // does not become a row.
        LogFrame none{};
        rows.AppendRow(none, false, true);
    }
    // Each row as "runtime text kind".
    std::vector<std::string> Listed() const {
        std::vector<std::string> out;
        for (long i = 0; i < rows.RecordCount(); ++i) {
            const LogFrame& f = store.Record(i);
            out.push_back(LogRows::RuntimeText(f) + (f[1] == kFrameKindEvent ? " E" : " D"));
        }
        return out;
    }

    // The rows are built from the three members above them, so they have to stay declared last.
    // Changes a test makes to the link later are seen by the rows.
    platform::VirtualClock clock;
    LinkState link;
    RecordStore store;
    LogRows rows{store, link, clock};
};

TEST_F(LogRowsTest, EventsOfAReadMergeIntoItsDataInTimeOrder) {
    // The read delivers its events first, then its data.
    Append(Event(36005, 3, 0, 3, "five"));
    Append(Event(36010, 3, 0, 3, "ten, same sub-second"));
    LogFrame late = Event(36010, 3, 0, 3, "ten, later sub-second");
    // A step of 9 is 45 ms, just after the data frame below with step 8, 40 ms. Both print as .04,
    // so their order in the list shows that the full key is compared, not the text. The changed
    // byte makes a new checksum necessary.
    late[3] = 9;
    SetFrameChecksum(late);
    Append(late);
    Append(Event(36030, 3, 0, 3, "after the data"));
    // Until data arrives the events are listed as they came. The first data frame then moves them
    // to the held store, and later data frames bring back those that are due.
    EXPECT_EQ(rows.RecordCount(), 4);

    Append(Data(36000, {{11, 1.0f}}));
    EXPECT_EQ(rows.HeldEventCount(), 4) << "the events wait for the data";
    Append(Data(36010, {{11, 2.0f}}, 8));
    Append(Data(36020, {{11, 3.0f}}));
    // The data frame at 10.04 pulls in the events of 10:00:05 and 10:00:10. The later event of the
    // same second comes in with the data of 10:00:20, and the one at 10:00:30 stays held.
    EXPECT_THAT(Listed(), ElementsAre("00000-10:00:00 D", "00000-10:00:05 E", "00000-10:00:10 E",
                                      "00000-10:00:10.04 D", "00000-10:00:10.04 E", "00000-10:00:20 D"));
    Flush();
    EXPECT_EQ(Listed().back(), "00000-10:00:30 E") << "events after the last data come at the end";
    // Bringing back the last event moves the last runtime forward but leaves the current kind at
    // data.
    EXPECT_EQ(rows.CurrentKind, kFrameKindData);
    EXPECT_EQ(rows.LastRuntime, 36030u);
}

TEST_F(LogRowsTest, AFileKeepsItsOrderAndEventsOnlyKeepArrival) {
    for (const bool fromFile : {true, false}) {
        rows.ClearRows();
        rows.CurrentKind = 0;
        Append(Event(20, 3, 0, 3, "b"), fromFile);
        Append(Event(10, 3, 0, 3, "a"), fromFile);
        // In a file even data older than the events before it, 5 against 20 and 10, does not send
        // them to the held store.
        if (fromFile) Append(Data(5, {{11, 1.0f}}), true);
        EXPECT_EQ(rows.HeldEventCount(), 0) << fromFile;
        EXPECT_EQ(Listed()[0], "00000-00:00:20 E") << fromFile;
        EXPECT_EQ(Listed()[1], "00000-00:00:10 E") << fromFile;
    }
}

TEST_F(LogRowsTest, FramesBeforeTheRequestedStartAndBeyondTheStoreAreDropped) {
    // The requested start itself is still accepted: 99 is dropped and 100 is kept.
    link.RequestedStart = 100;
    Append(Data(99, {{11, 1.0f}}));
    Append(Data(100, {{11, 1.0f}}));
    EXPECT_THAT(Listed(), ElementsAre("00000-00:01:40 D"));

    for (std::uint32_t r = 101; r < 200; ++r) Append(Data(r, {{11, 1.0f}}));
    EXPECT_EQ(rows.RecordCount(), static_cast<long>(store.Capacity()));
    // With 64 places and the first taken by runtime 100, the last row is 163. Later frames are
    // refused and overwrite nothing.
    EXPECT_EQ(FrameRuntime(store.Record(rows.RecordCount() - 1)), 100u + store.Capacity() - 1);
}

TEST_F(LogRowsTest, TimeoutOfTheFramesFollowsTheLink) {
    link.UseUsb = true;
    Append(Data(1, {{11, 1.0f}}));
    EXPECT_EQ(rows.FrameTimeoutMs, 3000);
    link.UseUsb = false;
    // The virtual clock moves by this call alone, so the second frame is stamped with exactly 700
    // ms. The timeout is chosen anew from the link when a frame is appended, while the first
    // runtime stays that of frame 1.
    clock.advance(700);
    Append(Data(2, {{11, 1.0f}}));
    EXPECT_EQ(rows.FrameTimeoutMs, 5000);
    EXPECT_EQ(rows.LastFrameTimeMs, 700);
    EXPECT_EQ(rows.FirstRuntime, 1u);
}

// Steps of 5 ms are cut down to hundredths: step 1 is 5 ms and shows no fraction, step 2 is .01,
// and step 199 is 995 ms and shows .99. Runtime 90061 is one day, one hour, one minute and one
// second.
TEST_F(LogRowsTest, TheRuntimeShowsHundredthsOnlyWhenThereAreAny) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0, "00001-01:01:01"}, {1, "00001-01:01:01"}, {2, "00001-01:01:01.01"}, {199, "00001-01:01:01.99"}};
    for (const auto& [sub, text] : cases)
        EXPECT_EQ(LogRows::RuntimeText(Data(90061, {}, sub)), text) << int(sub);
}

// What the list shows is what decoding the rows in order gave when they were appended: dates
// from the clock anchors known then and the read's time offset, even after both changed.
TEST_F(LogRowsTest, ListTextsMadeOnDemandEqualTheTextsOfTheAppend) {
    link.TimeOffset = 3'900'000'000u;
    link.FirmwareDate = 20150506;
    link.LogZoneOffset = 0;
    const LogFrame frames[] = {
        Data(50, {{11, 1.5f}, {115, 2.0f}}, 20),
        Event(60, 3, 0, 10, "RTC = 2016-11-23 11:31:46"),
        Data(70, {{11, 2.5f}, {54, 3}}),
        Event(80, 3, 0, 3, "plain"),
    };
    // One state runs through the frames in order, because the RTC event changes how the dates
    // after it are worked out.
    LogDecodeState reference;
    reference.TimeOffset = link.TimeOffset;
    reference.FirmwareDate = link.FirmwareDate;
    reference.LogZoneOffset = 0;
    std::vector<ListRowText> expected;
    for (const LogFrame& f : frames) {
        LogFrame copy = f;
        // AppendRow gets a copy, so the reference decoder and the later comparison use the frame
        // as it was built.
        rows.AppendRow(copy, true, false);
        expected.emplace_back();
        DecodeRecord(reference, f, expected.back(), false);
    }
    link.TimeOffset = 1;  // a later read's offset changes nothing already listed

    LogListModel model(rows);
    model.Sync();
    ASSERT_EQ(model.rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(model.data(model.index(r, 0)).toString().toStdString(), LogRows::RuntimeText(frames[r]));
        EXPECT_EQ(model.data(model.index(r, 1)).toString().toStdString(), expected[r].Date) << r;
        EXPECT_EQ(model.data(model.index(r, 2)).toString().toStdString(), expected[r].Kind) << r;
        EXPECT_EQ(model.data(model.index(r, 3)).toString().toStdString(), expected[r].Text) << r;
    }
    // Runtime 60 is 11:31:46, so runtime 70 is ten seconds later. Blanks stand where a date
    // reckoned from the time offset has parentheses.
    EXPECT_EQ(expected[2].Date, " 2016-11-23  11:31:56 ") << "anchored by the RTC event";
    EXPECT_EQ(expected[0].Text, "PV=1.500000") << "item 115 is too new for the firmware";
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "D&T (approx)");
}

TEST_F(LogRowsTest, TheListTakesNewRowsInOneBatchAndResetsWhenTheyAreReplaced) {
    LogListModel model(rows);
    int inserts = 0, resets = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    for (std::uint32_t r = 1; r <= 5; ++r) Append(Event(r, 3, 0, 3, "e"));
    EXPECT_EQ(model.rowCount(), 0) << "nothing reaches the view before the sync";
    EXPECT_TRUE(model.Sync());
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(model.rowCount(), 5);
    // A sync without changes returns false, so a caller can tell whether the view had anything to
    // take over.
    EXPECT_FALSE(model.Sync());

    // The five events leave the list, and those at 1, 2 and 3 return with the data at 3: four
    // rows. An event at the same time as the data is taken in as well, while 4 and 5 stay held.
    // Since listed rows were replaced, the model resets instead of inserting.
    Append(Data(3, {{11, 1.0f}}));  // the events go to the held store and partly come back
    EXPECT_TRUE(model.Sync());
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 4);
    rows.ClearRows();
    model.Sync();
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
}

}  // namespace
