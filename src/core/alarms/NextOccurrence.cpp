#include "alarms/NextOccurrence.h"

using namespace std::chrono;

namespace {

// Lines of older versions may hold a monthly or yearly alarm without a date; the day count
// they were written with started on 30 December 1899, so that is the day such an alarm keeps.
constexpr year_month_day NoDateCalendarDay{year(1899), month(12), day(30)};

LocalSeconds DateOf(LocalSeconds moment)
{
    return floor<days>(moment);
}

year_month_day CalendarDayOf(LocalSeconds date)
{
    return date == LocalSeconds{} ? NoDateCalendarDay : year_month_day(floor<days>(date));
}

LocalSeconds NextWeekly(const TWeekDays& weekDays, TimeOfDay time, LocalSeconds reference)
{
    const local_days today = floor<days>(reference);
    for (int i = 0; i <= 7; ++i) {
        const local_days day = today + days(i);
        if (!weekDays[weekday(day).c_encoding()])
            continue;
        // Compared to the second rather than the minute, so that a time carrying seconds
        // never yields a moment before the reference.
        if (i > 0 || reference < day + time)
            return day + time;
    }
    return NextTimeOfDay(time, today, reference);
}

/// @return the date at the time of day; none when there is no date (past the last year a
/// date can have), rather than a moment at the start of the calendar that would ring at once
LocalSeconds OnDate(LocalSeconds date, TimeOfDay time)
{
    return date == LocalSeconds{} ? LocalSeconds{} : date + time;
}

/// @return r, or D + T when r is not later than that (a first day still to come)
LocalSeconds NotBeforeStart(LocalSeconds candidate, TimeOfDay time, LocalSeconds date)
{
    if (date != LocalSeconds{} && candidate <= date + time)
        return date + time;
    return candidate;
}

LocalSeconds NextMonthly(TimeOfDay time, LocalSeconds date, LocalSeconds reference)
{
    const year_month_day now(floor<days>(reference));
    const int y = int(now.year());
    const int m = int(unsigned(now.month()));
    const int d = int(unsigned(CalendarDayOf(date).day()));
    const LocalSeconds thisMonth = SafeEncodeDate(y, m, d);
    if (thisMonth == LocalSeconds{})
        return {};
    const LocalSeconds r = NotBeforeStart(thisMonth + time, time, date);
    if (reference < r)
        return r;
    return OnDate(SafeEncodeDate(y, m + 1, d), time);
}

LocalSeconds NextYearly(TimeOfDay time, LocalSeconds date, LocalSeconds reference)
{
    const year_month_day start = CalendarDayOf(date);
    const int y = int(year_month_day(floor<days>(reference)).year());
    const int m = int(unsigned(start.month()));
    const int d = int(unsigned(start.day()));
    const LocalSeconds thisYear = SafeEncodeDate(y, m, d);
    if (thisYear == LocalSeconds{})
        return {};
    const LocalSeconds r = NotBeforeStart(thisYear + time, time, date);
    if (reference < r)
        return r;
    return OnDate(SafeEncodeDate(y + 1, m, d), time);
}

} // namespace

LocalSeconds NextTimeOfDay(TimeOfDay time, LocalSeconds date, LocalSeconds reference)
{
    if (date != LocalSeconds{} && reference < DateOf(date) + time)
        return DateOf(date) + time;
    const LocalSeconds r = DateOf(reference) + time;
    return reference < r ? r : r + days(1);
}

LocalSeconds NextOccurrence(int kind, const TWeekDays& weekDays, TimeOfDay time, LocalSeconds date,
                            LocalSeconds reference)
{
    switch (kind) {
    case rkOneTime:
        return NextTimeOfDay(time, date, reference);
    case rkDaily:
        return NextTimeOfDay(time, std::max(DateOf(date), DateOf(reference)), reference);
    case rkWeekly:
        return NextWeekly(weekDays, time, reference);
    case rkMonthly:
        return NextMonthly(time, date, reference);
    case rkYearly:
        return NextYearly(time, date, reference);
    default:
        return {};
    }
}

LocalSeconds SafeEncodeDate(int yearNumber, int monthNumber, int dayNumber)
{
    if (monthNumber > 12) {
        monthNumber -= 12;
        yearNumber += 1;
    }
    if (yearNumber < 1 || yearNumber > 9999 || monthNumber < 1 || monthNumber > 12)
        return {};
    for (int back = 0; back <= 3; ++back) {
        const int d = dayNumber - back;
        if (d < 1)
            break;
        const year_month_day date{year(yearNumber), month(unsigned(monthNumber)), day(unsigned(d))};
        if (date.ok())
            return local_days(date);
    }
    return {};
}

LocalSeconds NextOccurrenceOfLine(const QString& line, const Clock& clock)
{
    return NextOccurrenceOfLine(line, NowToSecond(clock), clock);
}

LocalSeconds NextOccurrenceOfLine(const QString& line, LocalSeconds now, const Clock& clock)
{
    const LocalSeconds skip = ReadLineSkipDateTime(line, clock);
    return NextOccurrence(ReadLineRepeatKind(line), ReadLineDays(line), ReadLineTime(line, clock),
                          ReadLineDate(line, clock), skip > now ? skip : now);
}

LocalSeconds NextOccurrenceFromNow(const TAlarmRecord& alarm, const Clock& clock)
{
    return NextOccurrence(alarm.RepeatKind, alarm.Days, alarm.Time, alarm.Date, NowToSecond(clock));
}

LocalSeconds NowToSecond(const Clock& clock)
{
    return clock.Now();
}

TimeOfDay TimeOfDayNow(const Clock& clock)
{
    const LocalSeconds now = clock.Now();
    return now - DateOf(now);
}

TimeOfDay TimeOfDayNowToMinute(const Clock& clock)
{
    return floor<minutes>(TimeOfDayNow(clock));
}

LocalSeconds TodayDate(const Clock& clock)
{
    return clock.Today();
}

int MinutesOfDay(LocalSeconds moment)
{
    return int(floor<minutes>(moment - DateOf(moment)).count());
}

TimeOfDay TimeFromMinutes(int minutesOfDay)
{
    minutesOfDay = std::max(minutesOfDay, 0);
    return hours(std::min(minutesOfDay / 60, 23)) + minutes(minutesOfDay % 60);
}

TSplitSeconds SplitSeconds(int seconds)
{
    return {seconds / 3600, (seconds % 3600) / 60, seconds % 60};
}
