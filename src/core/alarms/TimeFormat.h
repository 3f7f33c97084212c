#pragma once

#include "alarms/AlarmLine.h"

#include <QLocale>
#include <QString>

/// The user's way of writing times and dates, as the alarm list, the editor and the time
/// picker follow it. Read from the locale at start and whenever the desktop's formats change.
struct TTimeFormat
{
    /// The short time format shows an AM/PM designator, before the time or after it.
    bool TwelveHour = false;
    bool AmPmFirst = false;
    QString AmText;
    QString PmText;
    /// "hh" when the short time format writes hours with two digits, else "h".
    QString HourFormat = QStringLiteral("h");
    QString ShortTimeFormat;
    /// The short date format without a weekday (a list of dates does not need one).
    QString ShortDateFormat;
};

/// @return the formats of the locale
TTimeFormat ReadTimeFormat(const QLocale& locale);
/// @return the short date format with every weekday token and its separator removed
QString RemoveWeekday(QString dateFormat);
/// @return the hour of a time of day as the user writes it: "7 AM", "AM 7", "07" or "19"
QString HourText(const TTimeFormat& format, TimeOfDay time);
/// @return the designator of the time of day (AM or PM), or empty in a 24-hour format
QString AmPmText(const TTimeFormat& format, TimeOfDay time);
