/*
 * Checks how runtimes and clock times turn into text and how log times are corrected for time
 * zones. Clock times are counted in seconds from the start of 1901 without regard to a zone,
 * runtimes for display in milliseconds. The zone checks set TZ for the length of a block, since
 * the current offset is read from the process settings.
 */
#include "logreader/log/TimeHelpers.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

TEST(TimeHelpers, FormatRuntime) {
    struct Case {
        std::int64_t key;
        int precision;
        const char* text;
    };
    // Digits are cut off, not rounded: 999 ms with one digit is .9. A negative key gets a sign
    // before the text of its magnitude. For INT64_MIN that magnitude does not fit the signed type,
    // so plain negation would overflow.
    const Case cases[] = {
        {90'061'234, 2, "00001-01:01:01.23"},
        {90'061'234, 1, "00001-01:01:01.2"},
        {90'061'234, 0, "00001-01:01:01"},
        {-1'500, 2, "-00000-00:00:01.50"},
        {-1'500, 0, "-00000-00:00:01"},
        {0, 2, "00000-00:00:00.00"},
        {999, 1, "00000-00:00:00.9"},
        {86'399'999, 2, "00000-23:59:59.99"},
        {8'640'000'000'000, 0, "100000-00:00:00"},  // more days than five digits
        {INT64_MIN, 2, "-106751991167-07:12:55.80"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatRuntime(c.key, c.precision).toStdString(), c.text) << c.key;
}

TEST(TimeHelpers, PcTimeCountsLocalSecondsFrom1901) {
    EXPECT_EQ(PcTimeOf(QDateTime(QDate(1901, 1, 1), QTime(0, 0))), 0);
    EXPECT_EQ(PcTimeOf(QDateTime(QDate(1970, 1, 1), QTime(0, 0))), kPcTimeOf1970);
    // This count is beyond a signed 32-bit number, so the seconds need 64 bits.
    EXPECT_EQ(PcTimeOf(QDateTime(QDate(2016, 11, 23), QTime(11, 31, 46))), 3'657'353'506);
    // Local time as it stands, whatever the zone.
    EXPECT_EQ(PcTimeOf(QDateTime(QDate(2016, 11, 23), QTime(11, 31, 46), QTimeZone(3600))), 3'657'353'506);
}

TEST(TimeHelpers, FormatDateTimeForms) {
    // The first flag adds parentheses, the second narrows the gap between date and time to one
    // blank. Negative counts lead back before 1901.
    EXPECT_EQ(FormatDateTime(3'657'353'506, false, false), "2016-11-23  11:31:46");
    EXPECT_EQ(FormatDateTime(3'657'353'506, false, true), "2016-11-23 11:31:46");
    EXPECT_EQ(FormatDateTime(3'657'353'506, true, false), "(2016-11-23  11:31:46)");
    EXPECT_EQ(FormatDateTime(3'657'353'506, true, true), "(2016-11-23 11:31:46)");
    EXPECT_EQ(FormatDateTime(0, false, false), "1901-01-01  00:00:00");
    EXPECT_EQ(FormatDateTime(-1, false, false), "1900-12-31  23:59:59");
    EXPECT_EQ(FormatDateTime(kPcTimeOf1970 + 951'782'400, false, true), "2000-02-29 00:00:00");
}

// Sets TZ for the life of the object and restores it.
class ZoneSetting {
public:
    explicit ZoneSetting(const char* zone) {
        // The old value is copied before setenv can change the storage that getenv points to. An
        // empty optional means TZ was not set, and the destructor then removes it.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library take over the new TZ before the next call that depends on it.
        tzset();
    }
    ~ZoneSetting() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

// In these zone strings a minus sign means east of UTC. EET-2 with summer time gives 7200 + 3600 =
// 10800, and EST5 gives -18000 + 3600 = -14400.
TEST(TimeHelpers, CurrentUtcOffsetFromTheZoneSettings) {
    {
        const ZoneSetting zone("UTC");
        EXPECT_EQ(CurrentUtcOffset(), 0);
    }
    {
        // The daylight flag counts whenever the zone has a summer time, in January too.
        const ZoneSetting zone("EET-2EEST,M3.5.0/3,M10.5.0/4");
        EXPECT_EQ(CurrentUtcOffset(), 10800);
    }
    {
        const ZoneSetting zone("EST5EDT,M3.2.0,M11.1.0");
        EXPECT_EQ(CurrentUtcOffset(), -14400);
    }
    {
        const ZoneSetting zone("JST-9");
        EXPECT_EQ(CurrentUtcOffset(), 32400);
    }
}

TEST(TimeHelpers, ZoneCorrections) {
    const std::int64_t t = 3'657'353'506;
    {
        const ZoneSetting zone("UTC");
        // Towards the runtime the log's offset is taken off and the current one added; towards
        // local time it is the reverse. In UTC the current part is 0. The value -1 marks an
        // unknown zone and is not used as an offset of one second.
        EXPECT_EQ(LocalTimeToRuntime(t, 7200), t - 7200);
        EXPECT_EQ(RuntimeToLocalTime(t, 7200), t + 7200);
        EXPECT_EQ(LocalTimeToRuntime(t, -1), t);
        EXPECT_EQ(RuntimeToLocalTime(t, -1), t);
    }
    {
        const ZoneSetting zone("EET-2EEST,M3.5.0/3,M10.5.0/4");
        EXPECT_EQ(LocalTimeToRuntime(t, 10800), t);
        EXPECT_EQ(RuntimeToLocalTime(t, 3600), t + 3600 - 10800);
        // An unknown zone of the log shifts by the current offset alone.
        EXPECT_EQ(LocalTimeToRuntime(t, -1), t + 10800);
        EXPECT_EQ(RuntimeToLocalTime(t, -1), t - 10800);
        // Both corrections cancel out, so a time survives the way there and back when the log's
        // offset is the same.
        EXPECT_EQ(RuntimeToLocalTime(LocalTimeToRuntime(t, -7200), -7200), t);
    }
}

}  // namespace
