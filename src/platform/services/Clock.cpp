/*
 * Reads the time from one replaceable source and converts it to and from calendar parts. The Now
 * methods each take a single reading and hand it to plain arithmetic on whole days and the
 * milliseconds within the day. Divisions that may meet negative values round down, so moments
 * before 1970 land in the right second and day.
 */
#include "platform/services/Clock.h"

#include <time.h>

#include <chrono>

namespace platform {

namespace {

std::shared_ptr<ClockSource>& Current() {
    static std::shared_ptr<ClockSource> source = std::make_shared<SystemClock>();
    return source;
}

// C++ division rounds toward zero, so -1 / 1000 is 0; here the remainder and the differing signs
// turn that into -1.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

int64_t SystemClock::UnixMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::LocalOffsetSeconds(int64_t unixMilliseconds) {
    time_t t = static_cast<time_t>(FloorDiv(unixMilliseconds, 1000));
    struct tm local {};
    // A time that cannot be converted is treated as having no offset from UTC.
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

int64_t ManualClock::UnixMilliseconds() {
    // Gives the time before the step: starting at 1000 with a step of 5, successive reads give
    // 1000, then 1005. Every read moves the clock.
    int64_t now = now_;
    now_ += step_;
    return now;
}

int64_t Clock::UtcNowMilliseconds() { return Current()->UnixMilliseconds(); }

int64_t Clock::UtcNowSeconds() { return FloorDiv(UtcNowMilliseconds(), 1000); }

DateTimeParts Clock::UtcNow() { return ToParts(UtcNowMilliseconds()); }

DateTimeParts Clock::LocalNow() {
    // Read once, so the offset belongs to the very moment shown and a stepping manual clock
    // advances only one step.
    int64_t now = UtcNowMilliseconds();
    return ToParts(now, Current()->LocalOffsetSeconds(now));
}

DateTimeParts Clock::ToParts(int64_t unixMilliseconds, int64_t offsetSeconds) {
    using namespace std::chrono;
    int64_t ms = unixMilliseconds + offsetSeconds * 1000;
    int64_t days = FloorDiv(ms, 86400000);
    // Never negative, thanks to the floored day. For -1 ms the day is -1 and this is 86399999,
    // which gives 23:59:59.999 on 31 December 1969.
    int64_t msOfDay = ms - days * 86400000;
    sys_days date{std::chrono::days{days}};
    year_month_day ymd{date};
    DateTimeParts p;
    p.year = static_cast<int>(ymd.year());
    p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    p.hour = static_cast<int>(msOfDay / 3600000);
    p.minute = static_cast<int>(msOfDay / 60000 % 60);
    p.second = static_cast<int>(msOfDay / 1000 % 60);
    p.millisecond = static_cast<int>(msOfDay % 1000);
    // 0 is Sunday and 6 is Saturday.
    p.dayOfWeek = static_cast<int>(weekday{date}.c_encoding());
    return p;
}

// Takes the parts as UTC and ignores dayOfWeek. Parts made with an offset give a result shifted by
// that offset, which the caller has to subtract.
int64_t Clock::ToUnixMilliseconds(const DateTimeParts& parts) {
    using namespace std::chrono;
    year_month_day ymd{year{parts.year}, month{static_cast<unsigned>(parts.month)},
                       day{static_cast<unsigned>(parts.day)}};
    int64_t days = sys_days{ymd}.time_since_epoch().count();
    return days * 86400000 + int64_t{parts.hour} * 3600000 + int64_t{parts.minute} * 60000 +
           int64_t{parts.second} * 1000 + parts.millisecond;
}

void Clock::SetSource(std::shared_ptr<ClockSource> source) {
    Current() = source ? std::move(source) : std::make_shared<SystemClock>();
}

std::shared_ptr<ManualClock> Clock::UseManual(int64_t unixMilliseconds, int64_t localOffsetSeconds) {
    auto clock = std::make_shared<ManualClock>(unixMilliseconds, localOffsetSeconds);
    // The source and the caller share this clock, so changes made through the returned pointer
    // show in later readings until another source is set.
    Current() = clock;
    return clock;
}

void Clock::Reset() { Current() = std::make_shared<SystemClock>(); }

}  // namespace platform
