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

bool OccurrencePassed(LocalSeconds occurrence, LocalSeconds now, sys_seconds nowUtc)
{
    // No time zone moves its clock by more than a few hours, so an occurrence further ahead
    // in wall-clock time is ahead in real time too; this spares the conversion for nearly all.
    if (occurrence - now > hours(3))
        return false;
    return LocalToUtc(occurrence) <= nowUtc;
}
