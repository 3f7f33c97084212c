#pragma once

#include "alarms/AlarmLine.h"

// Texts of moments and weekdays in the user's locale (the default QLocale, which is the
// system's unless the program chose another).

/// @return the locale's first day of the week, 0 = Sunday ... 6 = Saturday
int LocaleFirstWeekday();
/// @return the weekday (1 = Sunday ... 7 = Saturday) shown at display position 1..7
int WeekdayAtPosition(int position);
/// @return "Every day", "Weekdays", "Weekends" or the short names of the line's weekdays in
/// the locale's order; empty when the line holds no days text
QString WeekdayDescription(const QString& line);
/// @return short date, short time and short weekday name of the moment
QString NextAlarmText(LocalSeconds moment);
/// @return the moment's time in the locale's short time format
QString ShortTimeText(LocalSeconds moment);
/// @return the time format with the AM/PM designator placed where the locale's short time
/// format has it (before or after the time), or unchanged when that format has none there
QString AddAmPmMarker(const QString& format);
/// @return "yyyy-mm-ddThh:nn:ss" of the moment
QString IsoDateTimeText(LocalSeconds moment);
