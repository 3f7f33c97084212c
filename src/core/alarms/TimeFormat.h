#pragma once

#include "alarms/AlarmLine.h"

#include <QLocale>
#include <QString>

#include <array>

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
    /// The day names every date text uses, Sunday first; a language may give its own.
    std::array<QString, 7> LongDayNames;
    std::array<QString, 7> ShortDayNames;
    /// The long date order is day before month ("05 March" rather than "March 05").
    bool DayBeforeMonth = true;
};

/// @return the formats every time and date text of the program follows: the default
/// locale's until the main window sets them
const TTimeFormat& FormatSettings();
/// Makes the formats the ones every text follows from now on.
void SetFormatSettings(const TTimeFormat& format);

/// @return the formats of the locale
TTimeFormat ReadTimeFormat(const QLocale& locale);
/// @return the short date format with every weekday token and its separator removed
QString RemoveWeekday(QString dateFormat);
/// @return the hour of a time of day as the user writes it: "7 AM", "AM 7", "07" or "19"
QString HourText(const TTimeFormat& format, TimeOfDay time);
/// @return the designator of the time of day (AM or PM), or empty in a 24-hour format
QString AmPmText(const TTimeFormat& format, TimeOfDay time);
