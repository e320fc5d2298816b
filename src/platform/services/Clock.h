#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// A calendar moment broken into parts. month 1..12, day 1..31, dayOfWeek 0 = Sunday .. 6 = Saturday.
struct DateTimeParts {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 4;  // 1970-01-01 was a Thursday

    bool operator==(const DateTimeParts&) const = default;
};

// Where the wall clock comes from. The real one reads the system clock and time zone; tests install a
// ManualClock so that times and dates are exact.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual int64_t UnixMilliseconds() = 0;
    // Seconds to add to UTC to get local time at that moment (negative west of Greenwich).
    virtual int64_t LocalOffsetSeconds(int64_t unixMilliseconds) = 0;
};

class SystemClock : public ClockSource {
public:
    int64_t UnixMilliseconds() override;
    int64_t LocalOffsetSeconds(int64_t unixMilliseconds) override;
};

// A clock that only moves when told to: fixed at a moment, advanced by hand, or stepped by a fixed amount
// after every reading. Its local time is UTC plus a fixed offset.
class ManualClock : public ClockSource {
public:
    explicit ManualClock(int64_t unixMilliseconds = 0, int64_t localOffsetSeconds = 0)
        : now_(unixMilliseconds), offset_(localOffsetSeconds) {}

    int64_t UnixMilliseconds() override;
    int64_t LocalOffsetSeconds(int64_t) override { return offset_; }

    void Set(int64_t unixMilliseconds) { now_ = unixMilliseconds; }
    void Advance(int64_t milliseconds) { now_ += milliseconds; }
    void SetStepPerRead(int64_t milliseconds) { step_ = milliseconds; }
    void SetLocalOffsetSeconds(int64_t seconds) { offset_ = seconds; }

private:
    int64_t now_;
    int64_t offset_;
    int64_t step_ = 0;
};

// The engine's wall clock. Everything that needs "now" asks here, so tests can fix it.
class Clock {
public:
    static int64_t UtcNowSeconds();       // Unix seconds, rounded toward minus infinity
    static int64_t UtcNowMilliseconds();  // Unix milliseconds
    static DateTimeParts UtcNow();
    static DateTimeParts LocalNow();

    // Pure conversions (no clock read): a Unix moment in milliseconds to parts, UTC or shifted by an offset.
    static DateTimeParts ToParts(int64_t unixMilliseconds, int64_t offsetSeconds = 0);
    // Parts (taken as UTC) back to Unix milliseconds; dayOfWeek is ignored.
    static int64_t ToUnixMilliseconds(const DateTimeParts& parts);

    // Installs a source (none: back to the system clock). The clock keeps it alive.
    static void SetSource(std::shared_ptr<ClockSource> source);
    // Installs a new ManualClock at the given moment and returns it for the test to move.
    static std::shared_ptr<ManualClock> UseManual(int64_t unixMilliseconds, int64_t localOffsetSeconds = 0);
    static void Reset();  // the system clock again
};

}  // namespace platform
