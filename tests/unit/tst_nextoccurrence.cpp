/*
 * Tests the alarm scheduling helpers. It covers NextOccurrence's rule for each repeat kind, how
 * SafeEncodeDate clamps impossible dates, skip handling for encoded alarm lines, the date helpers
 * that read a clock, and the weekday order and texts that depend on the locale. Moments are built
 * with LocalAt and compared as text through Text, so a failure prints readable dates. The locale
 * tests set the default locale and then call SetFormatSettings(ReadTimeFormat(...)) so the cached
 * format follows it. cleanup puts the C locale back so that no test inherits another's locale.
 */
#include "TestSupport.h"
#include "alarms/AlarmTexts.h"
#include "alarms/NextOccurrence.h"
#include "alarms/TimeFormat.h"
#include "lang/VelLanguages.h"

#include <QLocale>
#include <QTest>

using namespace std::chrono;

// These registrations let QFETCH carry the two types in data columns.
Q_DECLARE_METATYPE(LocalSeconds)
Q_DECLARE_METATYPE(TWeekDays)

namespace {

// Reads seven '0'/'1' characters, and index k is set only when character k is '1'. The case names
// show index 0 as Sunday, 1 as Monday and 6 as Saturday. The text needs at least seven characters.
TWeekDays DaysOf(const char* text)
{
    TWeekDays days{};
    for (int k = 0; k < 7; ++k)
        days[k] = text[k] == '1';
    return days;
}

QString Text(LocalSeconds moment)
{
    // An empty LocalSeconds means "no occurrence", and it prints as "none" so it compares clearly
    // against a real moment.
    return moment == LocalSeconds{} ? QStringLiteral("none") : IsoDateTimeText(moment);
}

} // namespace

class TestNextOccurrence : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, which resets the locale that the weekday and
    // format tests change.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void rules_data()
    {
        // The kind column is a plain int so that a value outside the known kinds can be passed in.
        // The date column is the alarm's own date, and an empty value means it has none.
        QTest::addColumn<int>("kind");
        QTest::addColumn<TWeekDays>("days");
        QTest::addColumn<int>("minuteOfDay");
        QTest::addColumn<LocalSeconds>("date");
        QTest::addColumn<LocalSeconds>("reference");
        QTest::addColumn<LocalSeconds>("expected");
        const TWeekDays none{};
        // 7 * 60 = 420 minutes after midnight, which is 07:00.
        const int seven = 7 * 60;
        // 2026-03-09 is a Monday.
        QTest::addRow("daily at 07:00, one second before: today")
            << int(rkDaily) << none << seven << LocalSeconds{} << LocalAt(2026, 3, 9, 6, 59, 59)
            << LocalAt(2026, 3, 9, 7, 0);
        // A reference equal to the alarm time counts as already passed, so the result is always
        // strictly later than the reference.
        QTest::addRow("daily at 07:00, exactly at it: tomorrow")
            << int(rkDaily) << none << seven << LocalSeconds{} << LocalAt(2026, 3, 9, 7, 0)
            << LocalAt(2026, 3, 10, 7, 0);
        QTest::addRow("daily with a start date three days ahead waits for it")
            << int(rkDaily) << none << seven << LocalAt(2026, 3, 12) << LocalAt(2026, 3, 9, 6, 0)
            << LocalAt(2026, 3, 12, 7, 0);
        // A start date in the past does not hold the alarm back, so 06:00 on the 9th still rings
        // at 07:00 that day.
        QTest::addRow("daily with a start date in the past rings from today")
            << int(rkDaily) << none << seven << LocalAt(2026, 1, 1) << LocalAt(2026, 3, 9, 6, 0)
            << LocalAt(2026, 3, 9, 7, 0);
        QTest::addRow("daily across the year end")
            << int(rkDaily) << none << seven << LocalSeconds{} << LocalAt(2026, 12, 31, 8, 0)
            << LocalAt(2027, 1, 1, 7, 0);
        QTest::addRow("one-time on a future date")
            << int(rkOneTime) << none << seven << LocalAt(2026, 3, 20) << LocalAt(2026, 3, 9, 8, 0)
            << LocalAt(2026, 3, 20, 7, 0);
        // A one-time alarm whose date is already gone is not dropped. It moves to the next 07:00
        // after the reference.
        QTest::addRow("one-time whose date passed yesterday rings today while ahead")
            << int(rkOneTime) << none << seven << LocalAt(2026, 3, 8) << LocalAt(2026, 3, 9, 6, 0)
            << LocalAt(2026, 3, 9, 7, 0);
        QTest::addRow("one-time whose date passed yesterday rings tomorrow once today's passed")
            << int(rkOneTime) << none << seven << LocalAt(2026, 3, 8) << LocalAt(2026, 3, 9, 7, 0)
            << LocalAt(2026, 3, 10, 7, 0);
        QTest::addRow("one-time without a date")
            << int(rkOneTime) << none << seven << LocalSeconds{} << LocalAt(2026, 3, 9, 23, 0)
            << LocalAt(2026, 3, 10, 7, 0);
        QTest::addRow("weekly on Monday, Monday just before: today")
            << int(rkWeekly) << DaysOf("0100000") << 7 * 60 + 30 << LocalSeconds{}
            << LocalAt(2026, 3, 9, 7, 29, 59) << LocalAt(2026, 3, 9, 7, 30);
        QTest::addRow("weekly on Monday, Monday at the time: next Monday")
            << int(rkWeekly) << DaysOf("0100000") << 7 * 60 + 30 << LocalSeconds{}
            << LocalAt(2026, 3, 9, 7, 30) << LocalAt(2026, 3, 16, 7, 30);
        QTest::addRow("weekly on Monday, Sunday: the next day")
            << int(rkWeekly) << DaysOf("0100000") << 7 * 60 + 30 << LocalSeconds{}
            << LocalAt(2026, 3, 8, 22, 0) << LocalAt(2026, 3, 9, 7, 30);
        // 2026-03-10 is a Tuesday, so the first selected day is Friday the 13th. The past start
        // date has no effect.
        QTest::addRow("weekly on Friday and Saturday from Tuesday: Friday")
            << int(rkWeekly) << DaysOf("0000011") << seven << LocalAt(2026, 1, 1)
            << LocalAt(2026, 3, 10, 12, 0) << LocalAt(2026, 3, 13, 7, 0);
        // The start date of 1 May is not waited for here. Because 08:00 is past 07:00, the next
        // ring is 07:00 on the 10th.
        QTest::addRow("weekly on no weekday behaves like daily")
            << int(rkWeekly) << none << seven << LocalAt(2026, 5, 1) << LocalAt(2026, 3, 9, 8, 0)
            << LocalAt(2026, 3, 10, 7, 0);
        // The day of the month comes from the date (the 31st). April has only 30 days, so the day
        // is clamped to the 30th.
        QTest::addRow("monthly on the 31st in April rings on the 30th")
            << int(rkMonthly) << none << seven << LocalAt(2026, 1, 31) << LocalAt(2026, 4, 15)
            << LocalAt(2026, 4, 30, 7, 0);
        // The clamp applies to one month only. After the 30 April ring the next one is 31 May, not
        // 30 May.
        QTest::addRow("monthly on the 31st, at the April 30th alarm: 31 May")
            << int(rkMonthly) << none << seven << LocalAt(2026, 1, 31) << LocalAt(2026, 4, 30, 7, 0)
            << LocalAt(2026, 5, 31, 7, 0);
        // 2024 is a leap year, so a day of 30 clamps to 29 February, while in 2026 it clamps to
        // the 28th.
        QTest::addRow("monthly on the 30th in a leap February: the 29th")
            << int(rkMonthly) << none << seven << LocalAt(2023, 1, 30) << LocalAt(2024, 2, 3)
            << LocalAt(2024, 2, 29, 7, 0);
        QTest::addRow("monthly on the 30th in another February: the 28th")
            << int(rkMonthly) << none << seven << LocalAt(2023, 1, 30) << LocalAt(2026, 2, 3)
            << LocalAt(2026, 2, 28, 7, 0);
        QTest::addRow("monthly in December rolls into January")
            << int(rkMonthly) << none << seven << LocalAt(2026, 1, 15) << LocalAt(2026, 12, 20)
            << LocalAt(2027, 1, 15, 7, 0);
        QTest::addRow("monthly with a future date starts on it")
            << int(rkMonthly) << none << seven << LocalAt(2026, 6, 10) << LocalAt(2026, 3, 9)
            << LocalAt(2026, 6, 10, 7, 0);
        // The 29 February anchor clamps to the 28th in common years but comes back to the 29th in
        // the next leap year, 2028.
        QTest::addRow("yearly on 29 February from 1 March 2025: 28 February 2026")
            << int(rkYearly) << none << seven << LocalAt(2024, 2, 29) << LocalAt(2025, 3, 1)
            << LocalAt(2026, 2, 28, 7, 0);
        QTest::addRow("yearly on 29 February in a leap year: the 29th")
            << int(rkYearly) << none << seven << LocalAt(2024, 2, 29) << LocalAt(2027, 3, 1)
            << LocalAt(2028, 2, 29, 7, 0);
        QTest::addRow("yearly with a future date starts on it")
            << int(rkYearly) << none << seven << LocalAt(2030, 7, 4) << LocalAt(2026, 3, 9)
            << LocalAt(2030, 7, 4, 7, 0);
        // The reference is exactly the alarm moment, so the result is the same moment one year
        // later.
        QTest::addRow("yearly on New Year's Eve at 23:40")
            << int(rkYearly) << none << 23 * 60 + 40 << LocalAt(2000, 12, 31)
            << LocalAt(2026, 12, 31, 23, 40) << LocalAt(2027, 12, 31, 23, 40);
        // The month after December 9999 would be in year 10000, so no date can be built and the
        // result is empty.
        QTest::addRow("monthly past the last year a date can have yields none")
            << int(rkMonthly) << none << seven << LocalAt(9999, 1, 15) << LocalAt(9999, 12, 20)
            << LocalSeconds{};
        QTest::addRow("yearly past the last year a date can have yields none")
            << int(rkYearly) << none << seven << LocalAt(2000, 3, 1) << LocalAt(9999, 3, 2)
            << LocalSeconds{};
        // A kind of 5 matches none of the five repeat kinds in the rows above, and the result is
        // empty.
        QTest::addRow("a kind outside the five yields none")
            << 5 << none << seven << LocalSeconds{} << LocalAt(2026, 3, 9) << LocalSeconds{};
    }
    void rules()
    {
        QFETCH(int, kind);
        QFETCH(TWeekDays, days);
        QFETCH(int, minuteOfDay);
        QFETCH(LocalSeconds, date);
        QFETCH(LocalSeconds, reference);
        QFETCH(LocalSeconds, expected);
        // The minute column becomes a duration here, so the rows can state times such as 7 * 60 +
        // 30.
        const LocalSeconds next = NextOccurrence(kind, days, minutes(minuteOfDay), date, reference);
        QCOMPARE(Text(next), Text(expected));
    }

    void feedingTheResultBackWalksForward_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<TWeekDays>("days");
        QTest::addRow("daily") << int(rkDaily) << TWeekDays{};
        QTest::addRow("weekly on two days") << int(rkWeekly) << DaysOf("1000100");
        QTest::addRow("monthly") << int(rkMonthly) << TWeekDays{};
        QTest::addRow("yearly") << int(rkYearly) << TWeekDays{};
    }
    void feedingTheResultBackWalksForward()
    {
        QFETCH(int, kind);
        QFETCH(TWeekDays, days);
        // A time with seconds as well, which an edited file may hold.
        const TimeOfDay time = hours(6) + minutes(45) + seconds(30);
        LocalSeconds reference = LocalAt(2026, 1, 31, 6, 45, 10);
        // Each result is fed back as the next reference for 40 steps. The 31 January anchor makes
        // the monthly case pass through short months on the way.
        for (int step = 0; step < 40; ++step) {
            const LocalSeconds next =
                NextOccurrence(kind, days, time, LocalAt(2024, 1, 31), reference);
            QVERIFY2(next > reference,
                     qPrintable(Text(next) + QStringLiteral(" after ") + Text(reference)));
            // Subtracting midnight of the result leaves its time of day, which has to keep the
            // seconds exactly.
            QCOMPARE(next - floor<std::chrono::days>(next), time);
            reference = next;
        }
    }

    void weeklyWithSecondsNeverGoesBack()
    {
        // The reference 07:30:40 is in the alarm's minute but before :50. Seconds are compared, so
        // the alarm rings today and does not jump to next Monday.
        const LocalSeconds reference = LocalAt(2026, 3, 9, 7, 30, 40);
        const LocalSeconds next = NextOccurrence(
            rkWeekly, DaysOf("0100000"), hours(7) + minutes(30) + seconds(50), {}, reference);
        QCOMPARE(Text(next), Text(LocalAt(2026, 3, 9, 7, 30, 50)));
    }

    void safeEncodeDate_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<LocalSeconds>("expected");
        QTest::addRow("an existing day") << 2026 << 4 << 30 << LocalAt(2026, 4, 30);
        // A day past the month's end is clamped to the last day. A day of 35 or 0 gives the empty
        // value instead, and month 13 becomes January of the next year.
        QTest::addRow("31 April moves to the 30th") << 2026 << 4 << 31 << LocalAt(2026, 4, 30);
        QTest::addRow("31 February moves to the 28th") << 2026 << 2 << 31 << LocalAt(2026, 2, 28);
        QTest::addRow("31 February of a leap year moves to the 29th")
            << 2028 << 2 << 31 << LocalAt(2028, 2, 29);
        QTest::addRow("month 13 is January of the next year")
            << 2026 << 13 << 5 << LocalAt(2027, 1, 5);
        QTest::addRow("day 35 exists in no month") << 2026 << 1 << 35 << LocalSeconds{};
        QTest::addRow("day 0 does not exist") << 2026 << 1 << 0 << LocalSeconds{};
    }
    void safeEncodeDate()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(LocalSeconds, expected);
        QCOMPARE(Text(SafeEncodeDate(year, month, day)), Text(expected));
    }

    void skipsAndTheLine()
    {
        TSettableClock clock;
        // "Now" is 06:00, so today's 07:00 ring is still ahead.
        clock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        TAlarmRecord alarm;
        alarm.RepeatKind = rkDaily;
        alarm.Time = hours(7);
        alarm.SkipDateTime = LocalAt(2026, 3, 9, 7, 0);
        // The encoded line carries the skip of today's 07:00 ring, so the next ring is tomorrow.
        QCOMPARE(Text(NextOccurrenceOfLine(EncodeAlarmLine(alarm), clock)),
                 Text(LocalAt(2026, 3, 10, 7, 0)));
        // Working from the record, NextOccurrenceFromNow still returns today's 07:00 even though a
        // skip is set.
        QCOMPARE(Text(NextOccurrenceFromNow(alarm, clock)), Text(LocalAt(2026, 3, 9, 7, 0)));
        // A skip time that is already behind "now" no longer applies, so the line rings today
        // again.
        alarm.SkipDateTime = LocalAt(2026, 3, 9, 5, 59, 59);
        QCOMPARE(Text(NextOccurrenceOfLine(EncodeAlarmLine(alarm), clock)),
                 Text(LocalAt(2026, 3, 9, 7, 0)));
    }

    void dateHelpers()
    {
        TSettableClock clock;
        // The clock is set in UTC, at the local moment 06:05:07 plus 870 ms. Because NowToSecond
        // gives :07, the milliseconds are dropped rather than rounded.
        clock.SetUtc(SysMilliseconds(LocalToUtc(LocalAt(2026, 3, 9, 6, 5, 7))) + milliseconds(870));
        QCOMPARE(Text(NowToSecond(clock)), Text(LocalAt(2026, 3, 9, 6, 5, 7)));
        QCOMPARE(TimeOfDayNow(clock), hours(6) + minutes(5) + seconds(7));
        QCOMPARE(TimeOfDayNowToMinute(clock), hours(6) + minutes(5));
        QCOMPARE(Text(TodayDate(clock)), Text(LocalAt(2026, 3, 9)));
        QCOMPARE(MinutesOfDay(LocalAt(2026, 3, 9, 13, 14, 59)), 13 * 60 + 14);
        // 9999 minutes gives 23:39, not 9999 mod 1440 (22:39), so input past a day is not wrapped
        // around.
        QCOMPARE(TimeFromMinutes(9999), hours(23) + minutes(39));
        QCOMPARE(TimeFromMinutes(450), hours(7) + minutes(30));
        // 3*3600 + 25*60 + 9 = 12309 seconds, which splits into 3 h, 25 min and 9 s.
        const TSplitSeconds split = SplitSeconds(3 * 3600 + 25 * 60 + 9);
        QCOMPARE(split.Hours, 3);
        QCOMPARE(split.Minutes, 25);
        QCOMPARE(split.Seconds, 9);
    }

    void weekdayPositions_data()
    {
        QTest::addColumn<QLocale>("locale");
        // firstWeekday uses 0 for Sunday, 1 for Monday and 6 for Saturday. order lists
        // WeekdayAtPosition for positions 1 to 7, where 1 is Sunday and 7 is Saturday.
        QTest::addColumn<int>("firstWeekday");
        QTest::addColumn<QString>("order");
        QTest::addRow("the week starts on Sunday in the United States")
            << QLocale(QLocale::English, QLocale::UnitedStates) << 0 << "1234567";
        QTest::addRow("the week starts on Monday in Germany")
            << QLocale(QLocale::German, QLocale::Germany) << 1 << "2345671";
        QTest::addRow("the week starts on Saturday in Egypt")
            << QLocale(QLocale::Arabic, QLocale::Egypt) << 6 << "7123456";
    }
    void weekdayPositions()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, firstWeekday);
        QFETCH(QString, order);
        QLocale::setDefault(locale);
        // This has to follow setDefault, because the first weekday is read from the cached format
        // settings.
        SetFormatSettings(ReadTimeFormat(QLocale()));
        QCOMPARE(LocaleFirstWeekday(), firstWeekday);
        QString positions;
        for (int p = 1; p <= 7; ++p)
            positions += QString::number(WeekdayAtPosition(p));
        QCOMPARE(positions, order);
    }

    void weekdayDescriptions_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("description");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
        const QLocale egypt(QLocale::Arabic, QLocale::Egypt);
        QTest::addRow("every day") << us << "1111111"
                                   << "Every day";
        // The whole working week is named as one group even in a locale whose week starts on
        // Saturday.
        QTest::addRow("weekdays, whatever the first day") << egypt << "0111110"
                                                          << "Weekdays";
        QTest::addRow("weekends") << uk << "1000001"
                                  << "Weekends";
        QTest::addRow("Monday before Saturday when the week starts on Sunday") << us << "0100001"
                                                                               << "Mon, Sat";
        QTest::addRow("Monday before Saturday when the week starts on Monday") << uk << "0100001"
                                                                               << "Mon, Sat";
        QTest::addRow("Saturday first when the week starts on Saturday") << egypt << "0100001"
                                                                         << "Sat, Mon";
        QTest::addRow("Sunday last when the week starts on Monday") << uk << "1010000"
                                                                    << "Tue, Sun";
        QTest::addRow("no day selected") << us << "0000000"
                                         << "";
    }
    void weekdayDescriptions()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, days);
        QFETCH(QString, description);
        QLocale::setDefault(locale);
        SetFormatSettings(ReadTimeFormat(QLocale()));
        // The expected names are written in English; the locale gives its own.
        const QStringList english = {QStringLiteral("Mon"), QStringLiteral("Tue"),
                                     QStringLiteral("Wed"), QStringLiteral("Thu"),
                                     QStringLiteral("Fri"), QStringLiteral("Sat"),
                                     QStringLiteral("Sun")};
        // QLocale::dayName counts 1 as Monday, so the English list is indexed with day - 1.
        for (int day = 1; day <= 7; ++day)
            description.replace(english[day - 1], locale.dayName(day, QLocale::ShortFormat));
        // The seven day flags come after the first 17 characters of the line, so each row swaps in
        // only those flags.
        const QString line = QStringLiteral("00000000070000111") + days +
                             QStringLiteral("11110012<AlarmLabel></AlarmLabel>");
        QCOMPARE(WeekdayDescription(line), description);
    }

    void weekdaysJoinWithTheLanguagesListSeparator()
    {
        // The files quote the separator so that its spaces survive; the quotes are not shown.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        TVelLang& lang = Lang();
        // A small language file with a byte order mark and CRLF line endings sets item 0138 to " |
        // ".
        lang.AddItems(ParseLanguageFile("\xEF\xBB\xBF;\r\n0138=\" | \"\r\n"));
        lang.CacheCommonTexts();
        const QString description =
            WeekdayDescription(QStringLiteral("00000000070000111") + QStringLiteral("0100001") +
                               QStringLiteral("11110012<AlarmLabel></AlarmLabel>"));
        // Clearing and caching again removes the custom separator, so tests that run later see the
        // default texts.
        lang.Clear();
        lang.CacheCommonTexts();
        QCOMPARE(description, QLocale().dayName(1, QLocale::ShortFormat) + QStringLiteral(" | ") +
                                  QLocale().dayName(6, QLocale::ShortFormat));
    }

    void aLineWithoutDaysHasNoDescription()
    {
        // This line stops at 19 characters, before the seven day flags could end at character 24,
        // so there is no description.
        QCOMPARE(WeekdayDescription(QStringLiteral("0000000007000011101")), QString());
    }

    void momentTexts()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SetFormatSettings(ReadTimeFormat(QLocale()));
        const LocalSeconds moment = LocalAt(2026, 3, 9, 19, 5, 0);
        // In the US locale 19:05 is shown in 12-hour form, so the short time contains "7:05".
        QCOMPARE(ShortTimeText(moment), QLocale().toString(QTime(19, 5), QLocale::ShortFormat));
        QVERIFY(ShortTimeText(moment).contains(QStringLiteral("7:05")));
        // The next-alarm text is the short date, the short time and the weekday name, separated by
        // single spaces.
        QCOMPARE(NextAlarmText(moment),
                 QLocale().toString(QDate(2026, 3, 9), QLocale::ShortFormat) + u' ' +
                     ShortTimeText(moment) + QStringLiteral(" Mon"));
        // The ISO text does not depend on the locale and always includes the seconds.
        QCOMPARE(IsoDateTimeText(moment), QStringLiteral("2026-03-09T19:05:00"));
    }

    void amPmMarker_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        QTest::addRow("after the time in the United States")
            << QLocale(QLocale::English, QLocale::UnitedStates) << "hh:mm AP";
        QTest::addRow("none in Germany") << QLocale(QLocale::German, QLocale::Germany) << "hh:mm";
        QTest::addRow("before the time in Korea")
            << QLocale(QLocale::Korean, QLocale::SouthKorea) << "AP hh:mm";
    }
    void amPmMarker()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QLocale::setDefault(locale);
        SetFormatSettings(ReadTimeFormat(QLocale()));
        const QString userFormat = QLocale().timeFormat(QLocale::ShortFormat);
        // If the system's short format has no AM/PM marker, the test is skipped, unless the
        // expected result has no marker anyway.
        if (!userFormat.contains(u'A') && !userFormat.contains(u'a') && expected != u"hh:mm")
            QSKIP(qPrintable(QStringLiteral("this system's locale data has no designator: ") +
                             userFormat));
        // Both sides are upper-cased, so "AP" and "ap" count as the same marker.
        QCOMPARE(AddAmPmMarker(QStringLiteral("hh:mm")).toUpper(), expected.toUpper());
    }
};

QTEST_GUILESS_MAIN(TestNextOccurrence)
#include "tst_nextoccurrence.moc"
