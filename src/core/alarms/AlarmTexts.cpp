/*
 * Turns alarm lines and local moments into the texts of the alarm list, using the default QLocale
 * and the shared TTimeFormat from FormatSettings. Moments are split into QDate and QTime through
 * std::chrono calendar types before Qt formats them. Weekdays are numbered 1 = Sunday ... 7 =
 * Saturday throughout, matching the Sunday-first name arrays, and WeekdayAtPosition maps that
 * numbering onto the locale's display order. AlarmItemTexts gathers one item's time, designator,
 * next-ring or weekday info, any pending skip and a one-line label.
 */
#include "alarms/AlarmTexts.h"

#include "alarms/NextOccurrence.h"
#include "alarms/TimeFormat.h"
#include "lang/VelLanguages.h"

#include <QDate>
#include <QLocale>
#include <QTime>

using namespace std::chrono;

namespace {

QDate DateOf(LocalSeconds moment)
{
    const year_month_day date(floor<days>(moment));
    return QDate(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
}

QTime TimeOf(LocalSeconds moment)
{
    const hh_mm_ss clock(moment - floor<days>(moment));
    return QTime(int(clock.hours().count()), int(clock.minutes().count()),
                 int(clock.seconds().count()));
}

/// @return the short name of a weekday numbered 1 = Sunday ... 7 = Saturday
QString ShortDayName(int weekdayNumber)
{
    // Index 0 of ShortDayNames is Sunday, so weekday 1 reads index 0 and weekday 7 reads index 6.
    return FormatSettings().ShortDayNames[std::size_t(weekdayNumber - 1)];
}

} // namespace

int LocaleFirstWeekday()
{
    // Qt numbers Monday 1 ... Sunday 7; the remainder turns Sunday into 0 and leaves the other
    // days as they are.
    return int(QLocale().firstDayOfWeek()) % 7;
}

int WeekdayAtPosition(int position)
{
    // With Monday first (1), position 1 gives (1 + 0) % 7 + 1 = 2, Monday, and position 7 gives (1
    // + 6) % 7 + 1 = 1, Sunday.
    return ((LocaleFirstWeekday() + position - 1) % 7) + 1;
}

QString WeekdayDescription(const QString& line)
{
    const QString days = ReadLineDaysText(line);
    if (days.size() != 7)
        return QString();
    if (days == u"1111111")
        return Lang().Translate(29, QStringLiteral("Every day"));
    if (days == u"0111110")
        return Lang().Translate(30, QStringLiteral("Weekdays"));
    if (days == u"1000001")
        return Lang().Translate(31, QStringLiteral("Weekends"));
    QString description;
    for (int position = 1; position <= 7; ++position) {
        const int weekdayNumber = WeekdayAtPosition(position);
        // The days text is indexed Sunday first, whatever order the names are listed in, so
        // "0111110" above is Monday to Friday.
        if (days.at(weekdayNumber - 1) == u'0')
            continue;
        if (!description.isEmpty())
            description += Lang().ListSeparator;
        description += ShortDayName(weekdayNumber);
    }
    return description;
}

QString NextAlarmText(LocalSeconds moment)
{
    const QDate date = DateOf(moment);
    // Qt's Sunday 7 becomes 7 % 7 + 1 = 1 and Monday 1 becomes 2, the Sunday-first numbering
    // ShortDayName expects.
    return ShortDateText(moment) + u' ' + ShortTimeText(moment) + u' ' +
           ShortDayName(date.dayOfWeek() % 7 + 1);
}

QString ShortTimeText(LocalSeconds moment)
{
    return QLocale().toString(TimeOf(moment), FormatSettings().ShortTimeFormat);
}

QString ShortDateText(LocalSeconds moment)
{
    return QLocale().toString(DateOf(moment), FormatSettings().ShortDateFormat);
}

TAlarmItemTexts AlarmItemTexts(const QString& line, LocalSeconds now, const Clock& clock)
{
    TAlarmItemTexts texts;
    const TimeOfDay time = ReadLineTime(line, clock);
    // Only the time of day matters here, so the moment can sit on the epoch's first day.
    texts.Time = ShortTimeText(LocalSeconds(time));
    const TTimeFormat& format = FormatSettings();
    if (format.TwelveHour) {
        texts.AmPm = AmPmText(format, time);
        const qsizetype length = texts.AmPm.size();
        // The designator is cut from the side the format puts it on, by the length of AmPm: "7:30
        // PM" with "PM" keeps left(5) = "7:30 ", trimmed to "7:30".
        texts.Time = (format.AmPmFirst ? texts.Time.mid(length) : texts.Time.left(texts.Time.size() - length))
                         .trimmed();
    }
    const TRepeatKind kind = ReadLineRepeatKind(line);
    if (kind == rkWeekly) {
        texts.Info = WeekdayDescription(line);
    } else if (kind <= rkYearly) {
        const LocalSeconds next = NextOccurrenceOfLine(line, now, clock);
        const LocalSeconds today = floor<days>(now);
        const LocalSeconds day = floor<days>(next);
        // {} means there is no further occurrence, so no info is shown.
        if (next == LocalSeconds{})
            texts.Info.clear();
        else if (day == today)
            texts.Info = Lang().Translate(98, QStringLiteral("Today"));
        else if (day == today + days(1))
            texts.Info = Lang().Translate(170, QStringLiteral("Tomorrow"));
        else if (year_month_day(floor<days>(day)).year() == year_month_day(floor<days>(today)).year())
            texts.Info = QLocale().toString(DateOf(day), format.DayBeforeMonth ? QStringLiteral("dd MMMM")
                                                                               : QStringLiteral("MMMM dd"));
        else
            texts.Info = ShortDateText(day);
    }
    const LocalSeconds skip = ReadLineSkipDateTime(line, clock);
    // A skip is shown only while it is still ahead of now, after any other info and a semicolon.
    if (skip != LocalSeconds{} && skip > now) {
        if (!texts.Info.isEmpty())
            texts.Info += QStringLiteral("; ");
        texts.Info += Lang().Translate(134, QStringLiteral("Skip next alarm")) + u' ' + NextAlarmText(skip);
    }
    // Line breaks become spaces so that the label stays on the item's single line.
    texts.Label = ReadLineLabel(line).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return texts;
}

QString AddAmPmMarker(const QString& format)
{
    // Qt spells the designator "AP", "ap", "A" or "a"; keep the user's spelling.
    const QString user = QLocale().timeFormat(QLocale::ShortFormat);
    static const QStringList Markers = {QStringLiteral("AP"), QStringLiteral("ap"),
                                        QStringLiteral("A"), QStringLiteral("a")};
    for (const QString& marker : Markers) {
        // The start is tried before the end; the first spelling found there, with its space, is
        // put on the same side of format.
        if (user.startsWith(marker + u' '))
            return marker + u' ' + format;
    }
    for (const QString& marker : Markers) {
        if (user.endsWith(u' ' + marker))
            return format + u' ' + marker;
    }
    return format;
}

QString IsoDateTimeText(LocalSeconds moment)
{
    // A fixed pattern of numbers only, so the text does not follow the user's locale.
    return DateOf(moment).toString(QStringLiteral("yyyy-MM-dd")) + u'T' +
           TimeOf(moment).toString(QStringLiteral("HH:mm:ss"));
}
