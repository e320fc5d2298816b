/*
 * Checks how Clock turns millisecond counts into calendar parts and how it reports the present.
 * The conversions are tested on fixed moments, against a table and against Python's datetime. The
 * remaining tests read the time, either from a manual clock they install or from the system. The
 * installed clock is shared by the whole process, so the fixture puts the default back after each
 * test. Moments are milliseconds since 1970, offsets are seconds, and weekdays count from Sunday
 * as 0.
 */
#include "platform/services/Clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <sstream>

#include "support/TestSupport.h"

namespace {

using platform::Clock;
using platform::DateTimeParts;

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { Clock::Reset(); }
};

DateTimeParts Parts(int y, int mo, int d, int h, int mi, int s, int ms, int dow) {
    return DateTimeParts{y, mo, d, h, mi, s, ms, dow};
}

TEST_F(ClockTest, UnixMomentsBreakIntoCalendarParts) {
    struct Case {
        int64_t ms;
        int64_t offset;
        DateTimeParts parts;
    };
    // Row by row: -1 is the last millisecond of 1969, so division must round down, not toward
    // zero. 951782400000 is the leap day of 2000, a century year that has one. 2147483648000 is
    // one second past the largest signed 32-bit count. The offset rows show that a shift can
    // change the day and the weekday too.
    const std::vector<Case> cases = {
        {0, 0, Parts(1970, 1, 1, 0, 0, 0, 0, 4)},
        {-1, 0, Parts(1969, 12, 31, 23, 59, 59, 999, 3)},
        {951782400000, 0, Parts(2000, 2, 29, 0, 0, 0, 0, 2)},
        {2147483648000, 0, Parts(2038, 1, 19, 3, 14, 8, 0, 2)},
        {1700000000123, 0, Parts(2023, 11, 14, 22, 13, 20, 123, 2)},
        {0, -3600, Parts(1969, 12, 31, 23, 0, 0, 0, 3)},
        {1700000000123, 9 * 3600, Parts(2023, 11, 15, 7, 13, 20, 123, 3)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(Clock::ToParts(c.ms, c.offset), c.parts);
        // The parts carry no offset, so only rows in UTC can be turned back into the same moment.
        if (c.offset == 0) {
            EXPECT_EQ(Clock::ToUnixMilliseconds(c.parts), c.ms);
        }
    }
}

TEST_F(ClockTest, CalendarAgreesWithPython) {
    std::ostringstream input;
    std::vector<int64_t> moments;
    // The span runs from 1811 to 2191. The step is no whole number of days, so the time of day
    // varies along with the date.
    for (int64_t ms = -5000000000000; ms < 7000000000000; ms += 123456789012) moments.push_back(ms);
    for (int64_t ms : moments) input << ms << '\n';
    // Python's isoweekday gives Sunday as 7, and % 7 makes it the 0 used here. The datetimes carry
    // no zone, so the host's zone plays no part.
    auto result = testsupport::Run(
        {testsupport::kPython, "-c",
         "import sys, datetime\n"
         "epoch = datetime.datetime(1970, 1, 1)\n"
         "for line in sys.stdin.read().split():\n"
         "    t = epoch + datetime.timedelta(milliseconds=int(line))\n"
         "    print(t.year, t.month, t.day, t.hour, t.minute, t.second, t.microsecond // 1000,"
         " t.isoweekday() % 7)\n"},
        input.str());
    ASSERT_EQ(result.exitCode, 0);
    std::istringstream lines(result.out);
    for (int64_t ms : moments) {
        DateTimeParts expected;
        lines >> expected.year >> expected.month >> expected.day >> expected.hour >> expected.minute >>
            expected.second >> expected.millisecond >> expected.dayOfWeek;
        // Stops at missing or malformed output instead of comparing parts that were never read.
        ASSERT_TRUE(lines) << ms;
        EXPECT_EQ(Clock::ToParts(ms), expected) << ms;
    }
}

TEST_F(ClockTest, AManualClockIsFixedAndMovesOnlyWhenTold) {
    auto clock = Clock::UseManual(1700000000123, 2 * 3600);
    EXPECT_EQ(Clock::UtcNowMilliseconds(), 1700000000123);
    EXPECT_EQ(Clock::UtcNowSeconds(), 1700000000);
    EXPECT_EQ(Clock::UtcNow(), Parts(2023, 11, 14, 22, 13, 20, 123, 2));
    // Two hours on from 22:13 passes midnight, so the day and weekday move as well.
    EXPECT_EQ(Clock::LocalNow(), Parts(2023, 11, 15, 0, 13, 20, 123, 3));

    // 1700000000123 + 1877 is 1700000002000, exactly on a second.
    clock->Advance(1877);
    EXPECT_EQ(Clock::UtcNowSeconds(), 1700000002);

    clock->Set(-1500);
    EXPECT_EQ(Clock::UtcNowSeconds(), -2) << "seconds round toward minus infinity";

    clock->Set(0);
    // A read answers first and steps afterwards, so the first one still gives 0.
    clock->SetStepPerRead(250);
    EXPECT_EQ(Clock::UtcNowMilliseconds(), 0);
    EXPECT_EQ(Clock::UtcNowMilliseconds(), 250);
    EXPECT_EQ(Clock::UtcNowMilliseconds(), 500);
}

TEST_F(ClockTest, TheSystemClockIsTheDefault) {
    // Gives Reset something to undo: a clock left at 0 would fail the lower bound below.
    Clock::UseManual(0);
    Clock::Reset();
    time_t before = time(nullptr);
    int64_t now = Clock::UtcNowSeconds();
    time_t after = time(nullptr);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);

    int64_t ms = Clock::UtcNowMilliseconds();
    time_t t = static_cast<time_t>(ms / 1000);
    struct tm local {};
    ASSERT_TRUE(localtime_r(&t, &local));
    // The offset is the one in force at this very moment, so summer time is accounted for.
    DateTimeParts expected = Clock::ToParts(ms, local.tm_gmtoff);
    EXPECT_EQ(expected.year, local.tm_year + 1900);
    EXPECT_EQ(expected.month, local.tm_mon + 1);
    EXPECT_EQ(expected.day, local.tm_mday);
    EXPECT_EQ(expected.hour, local.tm_hour);
    EXPECT_EQ(expected.dayOfWeek, local.tm_wday);
    DateTimeParts reported = Clock::LocalNow();
    EXPECT_EQ(reported.year, expected.year);
    EXPECT_EQ(reported.day, expected.day);
}

}  // namespace
