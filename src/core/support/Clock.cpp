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
    const auto date = year(tm.tm_year + 1900) / (tm.tm_mon + 1) / tm.tm_mday;
    return local_days(date) + hours(tm.tm_hour) + minutes(tm.tm_min) + seconds(tm.tm_sec);
}

namespace {

std::time_t MakeTime(LocalSeconds local, int isDaylightSaving)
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
    tm.tm_isdst = isDaylightSaving;
    return std::mktime(&tm);
}

} // namespace

sys_seconds LocalToUtc(LocalSeconds local)
{
    // mktime with tm_isdst = -1 picks either moment of an hour that occurs twice, depending on
    // earlier calls; try both readings and keep the ones that really show this wall-clock time.
    const sys_seconds standard(seconds(MakeTime(local, 0)));
    const sys_seconds daylight(seconds(MakeTime(local, 1)));
    const bool standardFits = UtcToLocal(standard) == local;
    const bool daylightFits = UtcToLocal(daylight) == local;
    if (standardFits && daylightFits)
        return std::min(standard, daylight);
    if (standardFits)
        return standard;
    if (daylightFits)
        return daylight;
    // The clock skips this time: the moment it jumps past it is the first real moment whose
    // wall-clock time is not earlier. The jump lies between the two readings.
    sys_seconds low = std::min(standard, daylight);
    sys_seconds high = std::max(standard, daylight);
    if (low == high || UtcToLocal(low) >= local || UtcToLocal(high) < local)
        return sys_seconds(seconds(MakeTime(local, -1)));
    while (high - low > seconds(1)) {
        const sys_seconds middle = low + (high - low) / 2;
        if (UtcToLocal(middle) < local)
            low = middle;
        else
            high = middle;
    }
    return high;
}
