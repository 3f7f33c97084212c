#pragma once

#include "alarms/AlarmLine.h"

// When an alarm rings next. Every rule is a pure function of the alarm and a reference moment
// in local wall-clock time, and looks strictly forward: an occurrence exactly at the reference
// is not returned, so feeding a result back as the reference gives the following occurrence.

/// @return D + T when D is set and still ahead of the reference, else the next T after it
LocalSeconds NextTimeOfDay(TimeOfDay time, LocalSeconds date, LocalSeconds reference);
/// @return the first occurrence strictly after the reference, or {} for an unknown kind
LocalSeconds NextOccurrence(int kind, const TWeekDays& days, TimeOfDay time, LocalSeconds date,
                            LocalSeconds reference);
/// @return the date, the day moved back by up to three days where it does not exist in that
/// month (a month above 12 rolls into the next year once); {} when none of them exists
LocalSeconds SafeEncodeDate(int year, int month, int day);
/// @return the next occurrence of a stored alarm from now, every occurrence at or before its
/// skip moment passed over
LocalSeconds NextOccurrenceOfLine(const QString& line, const Clock& clock);
/// @return the same, with now given (one "now" for a whole list)
LocalSeconds NextOccurrenceOfLine(const QString& line, LocalSeconds now, const Clock& clock);
/// @return the next occurrence of the alarm from now, its skip moment not regarded
LocalSeconds NextOccurrenceFromNow(const TAlarmRecord& alarm, const Clock& clock);

/// @return the current local date and time, whole seconds
LocalSeconds NowToSecond(const Clock& clock);
/// @return the current local time of day, whole seconds
TimeOfDay TimeOfDayNow(const Clock& clock);
/// @return the current local time of day, seconds dropped
TimeOfDay TimeOfDayNowToMinute(const Clock& clock);
/// @return the current local date at midnight
LocalSeconds TodayDate(const Clock& clock);
/// @return hour x 60 + minute of the moment
int MinutesOfDay(LocalSeconds moment);
/// @return the time of day of a count of minutes, the hour capped at 23
TimeOfDay TimeFromMinutes(int minutesOfDay);

struct TSplitSeconds
{
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
};
/// @return the hours, minutes and seconds of a count of seconds
TSplitSeconds SplitSeconds(int seconds);
