#pragma once

#include "alarms/WaitableTimer.h"

// Setting the two alarm timers. Timers run on real (UTC) moments while alarms are planned in
// wall-clock time; these helpers keep the two apart where daylight saving makes them differ.

/// Sets the timer to fire once at the local moment.
/// @return false when the timer could not be set; it keeps its previous due time
bool ArmTimer(WaitableTimer& timer, bool resume, LocalSeconds moment);
/// Cancels the timer the way the program always has: its due time moves a year ahead.
void ParkTimer(WaitableTimer& timer, LocalSeconds now);
/// @return the local moment ten real seconds before the alarm moment, at which the wake timer
/// is due (ten wall-clock seconds before would fall into the gap of a spring-forward night)
LocalSeconds WakeMoment(LocalSeconds alarmMoment);
/// @return whether the clock was set back (daylight saving ended) in the last hours, so that
/// wall-clock times just ahead of now may have been lived through already
bool ClockFellBackRecently(std::chrono::sys_seconds nowUtc);
/// @return whether the real moment of the local occurrence has already passed; true for the
/// repeated hour of a fall-back night when its first pass is over
bool OccurrencePassed(LocalSeconds occurrence, LocalSeconds now, std::chrono::sys_seconds nowUtc);
