#pragma once

#include <chrono>

/// Moments are whole seconds of local wall-clock time; 0 (the epoch) means "none".
using LocalSeconds = std::chrono::local_seconds;
using SysMilliseconds = std::chrono::sys_time<std::chrono::milliseconds>;

/// The one source of "now". The program uses the system clock; tests install a settable one.
class Clock
{
public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;

    /// @return the current moment in UTC with millisecond resolution
    virtual SysMilliseconds NowUtc() const;

    /// @return the current local wall-clock time, whole seconds
    LocalSeconds Now() const;
    /// @return the current local date at midnight
    LocalSeconds Today() const;
};

/// @return the local wall-clock time of a UTC moment, per the C library's time zone
LocalSeconds UtcToLocal(std::chrono::sys_seconds utc);
/// @return the UTC moment of a local wall-clock time: of a time that occurs twice (the clock
/// falls back) the first; of a time the clock skips the moment it jumps past it
std::chrono::sys_seconds LocalToUtc(LocalSeconds local);
