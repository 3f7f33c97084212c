/*
 * Reads a QLocale's time and date formats into a TTimeFormat and keeps one shared copy that the
 * program's texts use. ReadTimeFormat derives a seconds-free short time, a weekday-free short
 * date, the AM/PM placement and texts, the hour width, Sunday-first day names and the day/month
 * order. CurrentFormat holds that copy, built from the default locale on first use; FormatSettings
 * returns a reference to it and SetFormatSettings overwrites it, so a later set changes what
 * earlier references see. HourText and AmPmText write hours according to a given format.
 */
#include "alarms/TimeFormat.h"

#include <QRegularExpression>
#include <QTime>

#include <array>

namespace {

// Qt's spellings of the AM/PM designator in a format.
constexpr std::array<QStringView, 4> Designators = {u"AP", u"ap", u"A", u"a"};

QTime TimeOf(TimeOfDay time)
{
    const auto seconds = int(time.count());
    // Hours wrap at 24, so a count of 25 hours gives 1:00.
    return QTime(seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
}

} // namespace

TTimeFormat ReadTimeFormat(const QLocale& locale)
{
    TTimeFormat format;
    // Alarms are set to the minute; a locale whose short format counts seconds (the C locale
    // does) would show a meaningless ":00" on every alarm.
    format.ShortTimeFormat = locale.timeFormat(QLocale::ShortFormat)
                                 .remove(QRegularExpression(QStringLiteral("[:.]s{1,2}")));
    format.ShortDateFormat = RemoveWeekday(locale.dateFormat(QLocale::ShortFormat));
    // The first designator found at the start before a space, or at the end after one, decides
    // both flags; a designator anywhere else leaves the format 24-hour.
    for (const QStringView designator : Designators) {
        const bool first = format.ShortTimeFormat.startsWith(designator.toString() + u' ');
        if (first || format.ShortTimeFormat.endsWith(u' ' + designator.toString())) {
            format.TwelveHour = true;
            format.AmPmFirst = first;
            break;
        }
    }
    if (format.TwelveHour) {
        // Formatting a morning and an evening time with "AP" yields the locale's own designator
        // texts.
        format.AmText = locale.toString(QTime(10, 0), QStringLiteral("AP"));
        format.PmText = locale.toString(QTime(23, 20), QStringLiteral("AP"));
    }
    // Case is ignored, so "HH:mm" also gives "hh".
    format.HourFormat = format.ShortTimeFormat.contains(QStringLiteral("hh:"), Qt::CaseInsensitive)
                            ? QStringLiteral("hh")
                            : QStringLiteral("h");
    // Qt counts Monday = 1 ... Sunday = 7.
    for (int day = 0; day < 7; ++day) {
        // Array index 0 asks Qt for day 7, Sunday, so both arrays run Sunday first.
        format.LongDayNames[std::size_t(day)] = locale.dayName(day == 0 ? 7 : day, QLocale::LongFormat);
        format.ShortDayNames[std::size_t(day)] = locale.dayName(day == 0 ? 7 : day, QLocale::ShortFormat);
    }
    const QString longDate = locale.dateFormat(QLocale::LongFormat);
    // The pattern finds a one- or two-letter day token but not a "dddd" weekday; with "dddd, MMMM
    // d, yyyy" the d lies after MMMM, giving false.
    const qsizetype dayAt = longDate.indexOf(QRegularExpression(QStringLiteral("(^|[^d])d{1,2}([^d]|$)")));
    const qsizetype monthAt = longDate.indexOf(QStringLiteral("MMM"));
    // Without either token the order stays day before month.
    format.DayBeforeMonth = dayAt < 0 || monthAt < 0 || dayAt < monthAt;
    return format;
}

namespace {

TTimeFormat& CurrentFormat()
{
    static TTimeFormat format = ReadTimeFormat(QLocale());
    return format;
}

} // namespace

const TTimeFormat& FormatSettings()
{
    return CurrentFormat();
}

void SetFormatSettings(const TTimeFormat& format)
{
    CurrentFormat() = format;
}

QString RemoveWeekday(QString dateFormat)
{
    if (!dateFormat.contains(QStringLiteral("ddd")))
        return dateFormat;
    static const QStringList Weekdays = {
        QStringLiteral("dddd-"), QStringLiteral("dddd."), QStringLiteral("dddd/"), QStringLiteral("dddd "),
        QStringLiteral("ddd-"),  QStringLiteral("ddd."),  QStringLiteral("ddd/"),  QStringLiteral("ddd "),
        QStringLiteral("-dddd"), QStringLiteral(".dddd"), QStringLiteral("/dddd"), QStringLiteral(" dddd"),
        QStringLiteral("-ddd"),  QStringLiteral(".ddd"),  QStringLiteral("/ddd"),  QStringLiteral(" ddd")};
    // The four-letter tokens come first, so "dddd " is removed whole instead of leaving a "d"
    // behind.
    for (const QString& weekday : Weekdays)
        dateFormat.remove(weekday);
    return dateFormat;
}

QString AmPmText(const TTimeFormat& format, TimeOfDay time)
{
    if (!format.TwelveHour)
        return QString();
    return time < std::chrono::hours(12) ? format.AmText : format.PmText;
}

QString HourText(const TTimeFormat& format, TimeOfDay time)
{
    int hour = TimeOf(time).hour();
    if (format.TwelveHour)
        hour = hour % 12 == 0 ? 12 : hour % 12;
    // With "hh" the hour 7 is written "07".
    const QString number = format.HourFormat == u"hh" ? QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'))
                                                      : QString::number(hour);
    if (!format.TwelveHour)
        return number;
    const QString designator = AmPmText(format, time);
    return format.AmPmFirst ? designator + u' ' + number : number + u' ' + designator;
}
