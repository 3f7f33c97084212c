#include "alarms/AlarmTexts.h"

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
    // Qt counts Monday = 1 ... Sunday = 7.
    return QLocale().dayName(weekdayNumber == 1 ? 7 : weekdayNumber - 1, QLocale::ShortFormat);
}

} // namespace

int LocaleFirstWeekday()
{
    return int(QLocale().firstDayOfWeek()) % 7;
}

int WeekdayAtPosition(int position)
{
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
    return QLocale().toString(date, QLocale::ShortFormat) + u' ' + ShortTimeText(moment) + u' ' +
           QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat);
}

QString ShortTimeText(LocalSeconds moment)
{
    return QLocale().toString(TimeOf(moment), QLocale::ShortFormat);
}

QString AddAmPmMarker(const QString& format)
{
    // Qt spells the designator "AP", "ap", "A" or "a"; keep the user's spelling.
    const QString user = QLocale().timeFormat(QLocale::ShortFormat);
    static const QStringList Markers = {QStringLiteral("AP"), QStringLiteral("ap"),
                                        QStringLiteral("A"), QStringLiteral("a")};
    for (const QString& marker : Markers) {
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
    return DateOf(moment).toString(QStringLiteral("yyyy-MM-dd")) + u'T' +
           TimeOf(moment).toString(QStringLiteral("HH:mm:ss"));
}
