/*
 * Checks what ReadTimeFormat reads from a given QLocale (the 12-hour flag, which side the
 * designator goes on, the designator text and the short time format), how HourText writes an hour
 * in that format, and how RemoveWeekday takes the weekday out of a date format. Each check is a
 * pair of slots: the _data slot adds one row per case, and the slot of the same name reads that
 * row through QFETCH.
 */
#include "alarms/TimeFormat.h"

#include <QTest>

using namespace std::chrono;

// The user's time and date formats as the list, the editor and the time picker read them.
class TestTimeFormat : public QObject
{
    Q_OBJECT

private slots:
    void formatsOfLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<bool>("amPmFirst");
        QTest::addColumn<QString>("am");
        QTest::addColumn<QString>("hourOf7");
        QTest::addColumn<QString>("hourOf19");
        QTest::addRow("American English writes the designator after the time")
            << "en_US" << true << false << "AM" << "7 AM" << "7 PM";
        QTest::addRow("Korean writes it before the time") << "ko_KR" << true << true << "오전" << "오전 7"
                                                          << "오후 7";
        QTest::addRow("German counts 24 hours with two digits") << "de_DE" << false << false << ""
                                                                << "07" << "19";
        QTest::addRow("Japanese counts 24 hours with one digit") << "ja_JP" << false << false << ""
                                                                 << "7" << "19";
    }
    void formatsOfLocales()
    {
        QFETCH(QString, locale);
        QFETCH(bool, twelveHour);
        QFETCH(bool, amPmFirst);
        QFETCH(QString, am);
        QFETCH(QString, hourOf7);
        QFETCH(QString, hourOf19);
        // The locale is passed in directly, so the rows depend neither on the machine's locale nor
        // on QLocale's default.
        const TTimeFormat format = ReadTimeFormat(QLocale(locale));
        QCOMPARE(format.TwelveHour, twelveHour);
        QCOMPARE(format.AmPmFirst, amPmFirst);
        QCOMPARE(format.AmText, am);
        // Half past seven is passed so the rows show that HourText drops the minutes: en_US gives
        // '7 AM', not '7:30 AM'.
        QCOMPARE(HourText(format, hours(7) + minutes(30)), hourOf7);
        QCOMPARE(HourText(format, hours(19)), hourOf19);
        // Midnight: a 12-hour format writes 12 with the designator on its side, so '12 AM' for
        // en_US and '오전 12' for ko_KR; a 24-hour format writes '00' when HourFormat is 'hh'
        // (de_DE) and '0' otherwise (ja_JP).
        QCOMPARE(HourText(format, hours(0)), twelveHour ? (amPmFirst ? am + " 12" : "12 " + am)
                                                        : format.HourFormat == "hh" ? "00" : "0");
    }

    // The list and the next-alarms panel show alarm times to the minute; some locales (the C
    // locale among them) give a short time format with seconds.
    void theShortTimeFormatHasNoSeconds_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("noon");
        QTest::addRow("the C locale") << "C" << "12:00";
        QTest::addRow("American English") << "en_US" << "12:00 PM";
        QTest::addRow("Finnish with dots") << "fi_FI" << "12.00";
    }
    void theShortTimeFormatHasNoSeconds()
    {
        QFETCH(QString, locale);
        QFETCH(QString, noon);
        // The comparison below formats 12:00:30, so a seconds field left in the format would show
        // up as ':30' and fail.
        const TTimeFormat format = ReadTimeFormat(QLocale(locale));
        QVERIFY2(!format.ShortTimeFormat.contains(u's'), qPrintable(format.ShortTimeFormat));
        // Newer locale data puts a narrow no-break space before the designator.
        QCOMPARE(QLocale(locale).toString(QTime(12, 0, 30), format.ShortTimeFormat).replace(QChar(0x202f), u' '),
                 noon);
    }

    void theWeekdayLeavesAShortDateFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("corrected");
        QTest::addRow("before the date with a blank") << "ddd dd.MM.yyyy" << "dd.MM.yyyy";
        QTest::addRow("the long name after the date") << "dd/MM/yyyy dddd" << "dd/MM/yyyy";
        QTest::addRow("with a dash") << "dddd-dd-MM" << "dd-MM";
        QTest::addRow("a format without one stays") << "dd.MM.yy" << "dd.MM.yy";
    }
    void theWeekdayLeavesAShortDateFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, corrected);
        // The weekday goes together with the blank or dash that joins it, whether it stands before
        // or after the date.
        QCOMPARE(RemoveWeekday(format), corrected);
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, so these tests need no GUI application.
QTEST_GUILESS_MAIN(TestTimeFormat)
#include "tst_timeformat.moc"
