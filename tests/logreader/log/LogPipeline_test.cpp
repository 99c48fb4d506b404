// A stream of log bytes as the transmitter sends it, cut into frames, queued, converted, stored
// and listed: the road every record takes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logreader/FrameBuilder.h"
#include "logreader/log/DecodeRecord.h"
#include "logreader/log/FrameQueue.h"
#include "logreader/log/RecordClock.h"
#include "logreader/log/RecordStore.h"
#include "logreader/log/TimeHelpers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& stream, const LogFrame& f) {
    stream.insert(stream.end(), f.begin(), f.begin() + f[2]);
}

TEST(LogPipeline, AStreamOfMixedFramesListsInOrder) {
    Bytes stream = {0x00, 0x0B, 0x47};  // noise before the first frame
    Append(stream, testframes::Event(100, 3, 6, 3, "Fervelo 17.01.09"));
    // An older data frame of a type-126 log: mask bits 10 (PV) and 15 (DI/DO), tenths 5.
    Append(stream, testframes::Frame(kFrameTypeOld, kFrameKindData, 101, 0x50,
                                     {0x00, 0x84, 0x00, 0x00, 0x00, 0x00, 0x48, 0x41, 0x05}));
    // Two packed samples of PV, 100 units (half a second) apart.
    Append(stream, testframes::Frame(kFrameTypeCurrent, kFrameKindData, 102, 150,
                                     {0x81, 11, 100, 4, 2, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40}));
    LogFrame broken = testframes::Data(103, {{11, 9.0f}});
    broken[9] ^= 1;  // a wrong check byte: skipped
    Append(stream, broken);

    FrameQueue queue(64);
    for (std::size_t at = 0; at < stream.size();) {
        if (IsValidFrame(stream, at, stream.size())) {
            queue.StoreFrame(std::span(stream).subspan(at));
            at += stream[at + 2];
        } else {
            ++at;
        }
    }

    RecordStore store(16);
    LogFrame f;
    while (queue.TakeFrame(f))
        if (ConvertOldFrame(f, true)) store.Append(f);

    LogDecodeState state;
    state.FirmwareDate = 20170109;
    state.LogZoneOffset = CurrentUtcOffset();
    state.TimeOffset = recordclock::PcTimeOf({2017, 1, 9, 10, 0, 0}) - 100;
    std::vector<std::string> rows;
    for (long i = 0; i < store.RecordCount(); ++i) {
        ListRowText row;
        DecodeRecord(state, store.Record(i), row, false);
        rows.push_back(row.Date + " | " + row.Kind + " | " + row.Text);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "(2017-01-09  10:00:00) | Event | Info/Fervelo/HartMsg: Fervelo 17.01.09",
                        "(2017-01-09  10:00:01) | Data | PV=12.500000, NKDIO=5",
                        "(2017-01-09  10:00:02) | Data | PV=1.000000",
                        "(2017-01-09  10:00:03) | Data | PV=2.000000",
                    }));
    EXPECT_EQ(RecordTimeKey(store.Record(1)), 101'500);
    EXPECT_EQ(RecordTimeKey(store.Record(2)), 102'750);
    EXPECT_EQ(RecordTimeKey(store.Record(3)), 103'250);
    EXPECT_EQ(state.LoggedItemCount, 2);
}

}  // namespace
