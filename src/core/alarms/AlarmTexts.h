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
/// @return the moment's time in the user's short time format
QString ShortTimeText(LocalSeconds moment);
/// @return the moment's date in the user's short date format (no weekday)
QString ShortDateText(LocalSeconds moment);

/// What an item of the alarm list says: its time (the AM/PM designator apart, drawn smaller),
/// when it rings next or on which days, and its label on one line.
struct TAlarmItemTexts
{
    QString Time;
    QString AmPm;
    QString Info;
    QString Label;
};
/// @return the texts of the line's item at the moment now
TAlarmItemTexts AlarmItemTexts(const QString& line, LocalSeconds now, const Clock& clock);
/// @return the time format with the AM/PM designator placed where the locale's short time
/// format has it (before or after the time), or unchanged when that format has none there
QString AddAmPmMarker(const QString& format);
/// @return "yyyy-mm-ddThh:nn:ss" of the moment
QString IsoDateTimeText(LocalSeconds moment);
