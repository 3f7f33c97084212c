/*
 * Checks the time, designator, info and label texts that AlarmItemTexts gives for encoded alarm
 * lines, with a clock held at fNow and British English formats. Each table row builds a line
 * through Line and names the texts expected. A second test switches to twelve-hour locales to see
 * the day-period designator split off from the time, then puts the British settings back.
 */
#include "TestSupport.h"
#include "alarms/AlarmTexts.h"
#include "alarms/TimeFormat.h"

#include <QTest>

using namespace std::chrono;

// What an item of the alarm list says, at a fixed moment: Tuesday 10 March 2026, 09:00, in
// British English (24 hours, day before month).
class TestAlarmItemTexts : public QObject
{
    Q_OBJECT

    TSettableClock fClock;
    const LocalSeconds fNow = LocalAt(2026, 3, 10, 9, 0);

    // Days holds one character per weekday, with '1' for on. From the rows, index 0 is Sunday, so
    // "0101000" gives Mon, Wed and "0111110" gives Weekdays.
    static QString Line(TRepeatKind kind, int hour, LocalSeconds date = {}, const QString& days = {},
                        LocalSeconds skip = {}, const QString& label = QStringLiteral("Work"))
    {
        TAlarmRecord alarm;
        alarm.RepeatKind = kind;
        alarm.Time = hours(hour);
        alarm.Date = date;
        for (int k = 0; k < days.size(); ++k)
            alarm.Days[std::size_t(k)] = days.at(k) == u'1';
        alarm.SkipDateTime = skip;
        alarm.Label = label;
        return EncodeAlarmLine(alarm);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // The format settings are global state, so they must follow every change of the default
        // locale.
        SetFormatSettings(ReadTimeFormat(QLocale()));
        fClock.SetLocal(fNow);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("label");
        const LocalSeconds today = LocalAt(2026, 3, 10);
        QTest::addRow("a one-time alarm later today") << Line(rkOneTime, 18, today) << "18:00" << "Today"
                                                      << "Work";
        QTest::addRow("a one-time alarm tomorrow") << Line(rkOneTime, 7, LocalAt(2026, 3, 11)) << "07:00"
                                                   << "Tomorrow" << "Work";
        // At 09:00 the daily 08:00 has already passed, so its next ring is tomorrow.
        QTest::addRow("a time passed today rings tomorrow") << Line(rkDaily, 8) << "08:00" << "Tomorrow"
                                                            << "Work";
        // Yearly rows keep only the day and month of a year-2000 date. 3 May is still ahead in
        // 2026, while 1 February has passed and falls in 2027, which is shown as a short date.
        QTest::addRow("later this year: day and month")
            << Line(rkYearly, 8, LocalAt(2000, 5, 3)) << "08:00" << "03 May" << "Work";
        QTest::addRow("next year: the short date")
            << Line(rkYearly, 8, LocalAt(2000, 2, 1)) << "08:00" << "01/02/2027" << "Work";
        // The monthly alarm takes only the day from its date, and the 20th of March is still ahead
        // on the 10th.
        QTest::addRow("monthly on the 20th") << Line(rkMonthly, 8, LocalAt(2026, 1, 20)) << "08:00"
                                             << "20 March" << "Work";
        QTest::addRow("weekly gives its days") << Line(rkWeekly, 8, {}, "0101000") << "08:00"
                                               << "Mon, Wed" << "Work";
        QTest::addRow("weekdays") << Line(rkWeekly, 8, {}, "0111110") << "08:00" << "Weekdays" << "Work";
        // A skip at today's 18:00 moves the next ring to tomorrow, and the skip itself is shown.
        QTest::addRow("a skip ahead shows the next ring after it and the skip")
            << Line(rkDaily, 18, {}, {}, LocalAt(2026, 3, 10, 18, 0)) << "18:00"
            << "Tomorrow; Skip next alarm 10/03/2026 18:00 Tue" << "Work";
        QTest::addRow("a skip in the past is not shown")
            << Line(rkDaily, 18, {}, {}, LocalAt(2026, 3, 9, 18, 0)) << "18:00" << "Today" << "Work";
        // The CRLF inside the label becomes one space.
        QTest::addRow("a label of two lines reads as one")
            << Line(rkDaily, 18, {}, {}, {}, QStringLiteral("Take\r\npills")) << "18:00" << "Today"
            << "Take pills";
    }
    void texts()
    {
        QFETCH(QString, line);
        QFETCH(QString, time);
        QFETCH(QString, info);
        QFETCH(QString, label);
        const TAlarmItemTexts texts = AlarmItemTexts(line, fNow, fClock);
        QCOMPARE(texts.Time, time);
        QCOMPARE(texts.AmPm, QString());
        QCOMPARE(texts.Info, info);
        QCOMPARE(texts.Label, label);
    }

    void theDesignatorStandsApartInTwelveHours_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("amPm");
        QTest::addRow("after the time") << QLocale(QLocale::English, QLocale::UnitedStates) << "6:00" << "PM";
        QTest::addRow("before the time") << QLocale(QLocale::Korean, QLocale::SouthKorea) << "6:00" << "오후";
    }
    void theDesignatorStandsApartInTwelveHours()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, time);
        QFETCH(QString, amPm);
        QLocale::setDefault(locale);
        SetFormatSettings(ReadTimeFormat(locale));
        const TAlarmItemTexts texts = AlarmItemTexts(Line(rkDaily, 18), fNow, fClock);
        // The British settings are restored before the comparisons, since a failing QCOMPARE
        // returns at once and would leave the next test with this row's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        SetFormatSettings(ReadTimeFormat(QLocale()));
        QCOMPARE(texts.Time, time);
        QCOMPARE(texts.AmPm, amPm);
    }
};

QTEST_GUILESS_MAIN(TestAlarmItemTexts)
#include "tst_alarmitemtexts.moc"
