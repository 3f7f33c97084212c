#include "PortableProgram.h"
#include "SoundRecording.h"
#include "XDisplay.h"
#include "alarms/AlarmLine.h"
#include "alarms/AlarmTexts.h"
#include "alarms/NextOccurrence.h"
#include "app/AlarmListStorage.h"
#include "app/AppIniClass.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>

using namespace std::chrono;

// A user sets an alarm with the keyboard alone in the real program, and it rings as set.
class TestEditorE2E : public QObject
{
    Q_OBJECT

    static QStringList Windows(TPortableProgram& program, const QString& title)
    {
        return VisibleWindows(program.Process().processId(), title);
    }

    static void Keys(const QStringList& keys)
    {
        RunTool(
            QStringLiteral("xdotool"),
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} +
                keys);
    }

    static void Type(const QString& text)
    {
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
    }

    // A program with an empty list and the built-in sounds.
    static void PrepareEmptyList(TPortableProgram& program)
    {
        const QDir sounds(qEnvironmentVariable("DAWNBELL_PORTABLE_DIR") +
                          QStringLiteral("/Sounds"));
        QDir().mkpath(program.Folder() + QStringLiteral("/Sounds"));
        for (const QString& file : sounds.entryList(QDir::Files))
            QVERIFY(QFile::copy(sounds.filePath(file),
                                program.Folder() + QStringLiteral("/Sounds/") + file));
        TAppIni ini;
        ini.SetFileName(program.IniPath());
        QVERIFY(ini.WriteBool(QStringLiteral("FirstStarted"), true));
        QVERIFY(SaveAlarmList(&ini, {}));
    }

    // A left click at a point of a window, given in its own pixels.
    static void ClickAt(const QString& window, int x, int y)
    {
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                            window, QString::number(x), QString::number(y),
                                            QStringLiteral("click"), QStringLiteral("1")});
    }

    static QStringList SavedLines(const QString& iniPath)
    {
        TAppIni ini;
        ini.SetFileName(iniPath);
        return ini.ReadList(QStringLiteral("Alarms"));
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL(
                "needs the X server with a tray host that scripts/test starts (DISPLAY is unset)");
    }

    void anAlarmTypedIntoTheEditorRingsAtItsMinute()
    {
        TPortableProgram program;
        PrepareEmptyList(program);
        QVERIFY(program.Start());
        QStringList main;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(main = Windows(program, QStringLiteral(" - Dawnbell$"))).isEmpty(), 15000);

        // The next whole minute that leaves time to type.
        const Clock clock;
        LocalSeconds due = ceil<minutes>(clock.Now() + 15s);
        if (floor<days>(due) != floor<days>(clock.Now()))
            QSKIP("the minute ahead is tomorrow: the date field would need changing too");
        const QTime time = QTime::fromMSecsSinceStartOfDay(
            int(duration_cast<milliseconds>(due - floor<days>(due)).count()));

        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), main.first(),
                 QStringLiteral("key"), QStringLiteral("ctrl+n")});
        QTRY_VERIFY_WITH_TIMEOUT(!Windows(program, QStringLiteral("^Alarm - ")).isEmpty(), 10000);
        // The time field has the focus with its hours chosen; typing fills hours, then minutes.
        Type(time.toString(QStringLiteral("HHmm")));
        // On through the minutes' end, the picker button and the date's three parts to the label.
        Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
              QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
        Type(QStringLiteral("Tea is ready"));
        Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
        Type(QStringLiteral("Piano"));
        Keys({QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(Windows(program, QStringLiteral("^Alarm - ")).isEmpty(), 10000);

        // Stored at once, as the editor showed it.
        QStringList lines;
        QTRY_COMPARE_WITH_TIMEOUT((lines = SavedLines(program.IniPath())).size(), 1, 5000);
        const TAlarmRecord alarm = DecodeAlarmLine(lines.first(), clock);
        QCOMPARE(alarm.RepeatKind, rkOneTime);
        QVERIFY(alarm.Enabled);
        // A date the user left alone is kept open: the alarm comes when the clock next shows it.
        QVERIFY2(NextOccurrenceFromNow(alarm, clock) == due,
                 qPrintable(lines.first() + QStringLiteral(" for ") + time.toString()));
        QCOMPARE(alarm.Label, QStringLiteral("Tea is ready"));
        QCOMPARE(alarm.Sound, QStringLiteral("Piano"));

        TMonitorRecording recording(program.Folder() + QStringLiteral("/alarm.rec.wav"));
        QVERIFY(recording.Start());
        QTRY_VERIFY_WITH_TIMEOUT(clock.Now() >= due, 90000);
        QTRY_VERIFY_WITH_TIMEOUT(!Windows(program, QStringLiteral("^Dawnbell$")).isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !DecodeAlarmLine(SavedLines(program.IniPath()).value(0), clock).Enabled, 5000);
        QTest::qWait(2000);
        recording.Stop();
        const TSoundStats stats = recording.Stats();
        QVERIFY2(stats.Maximum > 0.05, qPrintable(QString::number(stats.Maximum)));
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
    }

    // A daily alarm changed to weekly on today's weekday alone still rings today, and its next
    // time is a week on: tomorrow is skipped.
    void aDailyAlarmMadeWeeklyRingsTodayAndSkipsTomorrow()
    {
        const Clock clock;
        const LocalSeconds due = ceil<minutes>(clock.Now() + 40s);
        if (floor<days>(due) != floor<days>(clock.Now()))
            QSKIP("the minute ahead is tomorrow");
        TPortableProgram program;
        PrepareEmptyList(program);
        TAlarmRecord daily;
        daily.RepeatKind = rkDaily;
        daily.Time = due - floor<days>(due);
        daily.Label = QStringLiteral("Stretch");
        daily.Sound = QStringLiteral("Piano");
        daily.Wakeup = false;
        daily.MonitorOn = false;
        TAppIni ini;
        ini.SetFileName(program.IniPath());
        QVERIFY(SaveAlarmList(&ini, {EncodeAlarmLine(daily)}));
        QVERIFY(program.Start());
        QStringList main;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(main = Windows(program, QStringLiteral(" - Dawnbell$"))).isEmpty(), 15000);

        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), main.first(),
                 QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("Return")});
        QStringList editor;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(editor = Windows(program, QStringLiteral("^Alarm - "))).isEmpty(), 10000);
        // The dialog's own layout at scale 1: "Weekly" is the third choice of the repeat group,
        // the weekday boxes stand one under the other in the locale's order.
        ClickAt(editor.first(), 40, 102);
        const int today = QDate::currentDate().dayOfWeek() % 7;
        const int box = (today - LocaleFirstWeekday() + 7) % 7;
        ClickAt(editor.first(), 184, 112 + 19 * box);
        Keys({QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(Windows(program, QStringLiteral("^Alarm - ")).isEmpty(), 10000);

        TAlarmRecord weekly;
        QTRY_VERIFY_WITH_TIMEOUT(
            (weekly = DecodeAlarmLine(SavedLines(program.IniPath()).value(0), clock)).RepeatKind ==
                rkWeekly,
            5000);
        TWeekDays onlyToday{};
        onlyToday[std::size_t(today)] = true;
        QCOMPARE(weekly.Days, onlyToday);
        QCOMPARE(NextOccurrenceFromNow(weekly, clock), due);

        QTRY_VERIFY_WITH_TIMEOUT(clock.Now() >= due, 90000);
        QTRY_VERIFY_WITH_TIMEOUT(!Windows(program, QStringLiteral("^Dawnbell$")).isEmpty(), 15000);
        weekly = DecodeAlarmLine(SavedLines(program.IniPath()).value(0), clock);
        QVERIFY(weekly.Enabled);
        QCOMPARE(NextOccurrenceFromNow(weekly, clock), due + days(7));
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
    }

    // A second start with /ADDALARM hands over to the running copy, which opens its editor.
    void addAlarmFromTheCommandLineOpensTheEditor()
    {
        TPortableProgram program;
        PrepareEmptyList(program);
        QVERIFY(program.Start());
        QTRY_VERIFY_WITH_TIMEOUT(!Windows(program, QStringLiteral(" - Dawnbell$")).isEmpty(),
                                 15000);
        const TRun second = RunToEnd(program.Binary(), {QStringLiteral("/ADDALARM")});
        QVERIFY(second.Ended);
        QCOMPARE(second.ExitCode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Windows(program, QStringLiteral("^Alarm - ")).isEmpty(), 10000);
        // Nothing is added until the user says OK.
        QCOMPARE(SavedLines(program.IniPath()).size(), 0);
        Keys({QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(Windows(program, QStringLiteral("^Alarm - ")).isEmpty(), 10000);
        QCOMPARE(SavedLines(program.IniPath()).size(), 0);
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEditorE2E)
#include "tst_editor_e2e.moc"
