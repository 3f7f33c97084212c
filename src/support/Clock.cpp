/*
 * Reads the system clock and converts between UTC and local wall time through the C library's time
 * zone rules. Now is built on NowUtc and Today on Now, so all three read the same source.
 */
#include "support/Clock.h"

#include <ctime>

using namespace std::chrono;

SysMilliseconds Clock::NowUtc() const
{
    return time_point_cast<milliseconds>(system_clock::now());
}

LocalSeconds Clock::Now() const
{
    return UtcToLocal(time_point_cast<seconds>(NowUtc()));
}

LocalSeconds Clock::Today() const
{
    return floor<days>(Now());
}

LocalSeconds UtcToLocal(sys_seconds utc)
{
    const std::time_t t = utc.time_since_epoch().count();
    std::tm tm{};
    localtime_r(&t, &tm);
    // The C library counts tm_year from 1900 and tm_mon from 0, hence the offsets.
    const auto date = year(tm.tm_year + 1900) / (tm.tm_mon + 1) / tm.tm_mday;
    return local_days(date) + hours(tm.tm_hour) + minutes(tm.tm_min) + seconds(tm.tm_sec);
}

sys_seconds LocalToUtc(LocalSeconds local)
{
    const auto day = floor<days>(local);
    const year_month_day ymd(day);
    const hh_mm_ss tod(local - day);
    std::tm tm{};
    tm.tm_year = int(ymd.year()) - 1900;
    tm.tm_mon = int(unsigned(ymd.month())) - 1;
    tm.tm_mday = int(unsigned(ymd.day()));
    tm.tm_hour = int(tod.hours().count());
    tm.tm_min = int(tod.minutes().count());
    tm.tm_sec = int(tod.seconds().count());
    // With -1, mktime itself decides whether daylight saving applies at that local time instead of
    // being told.
    tm.tm_isdst = -1;
    return sys_seconds(seconds(std::mktime(&tm)));
}
