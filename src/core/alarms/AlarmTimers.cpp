#include "alarms/AlarmTimers.h"

using namespace std::chrono;

bool ArmTimer(WaitableTimer& timer, bool resume, LocalSeconds moment)
{
    return timer.Arm(moment, resume);
}

void ParkTimer(WaitableTimer& timer, LocalSeconds now)
{
    ArmTimer(timer, false, now + days(365));
}

LocalSeconds WakeMoment(LocalSeconds alarmMoment)
{
    return UtcToLocal(LocalToUtc(alarmMoment) - seconds(10));
}

namespace {

// No time zone moves its clock by more than a few hours.
constexpr hours LargestClockShift{3};

seconds UtcOffsetAt(sys_seconds utc)
{
    return UtcToLocal(utc).time_since_epoch() - utc.time_since_epoch();
}

} // namespace

bool ClockFellBackRecently(sys_seconds nowUtc)
{
    return UtcOffsetAt(nowUtc - LargestClockShift) > UtcOffsetAt(nowUtc);
}

bool OccurrencePassed(LocalSeconds occurrence, LocalSeconds now, sys_seconds nowUtc)
{
    // An occurrence further ahead in wall-clock time than any clock shift is ahead in real
    // time too.
    if (occurrence - now > LargestClockShift)
        return false;
    return LocalToUtc(occurrence) <= nowUtc;
}
