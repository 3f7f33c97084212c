/*
 * Runs the real program against its real timers. Alarms are written into the program's INI before
 * start, and the program is observed from outside the process. One case makes timer creation fail
 * through an LD_PRELOAD library and expects a message box, exit code 1 and a log line. One reads
 * the process's armed timers and their clocks. One waits for a due one-time alarm to be switched
 * off in the saved list. The helpers build alarm lines from a moment and decode the saved list
 * back by label.
 */
#include "PortableProgram.h"
#include "XDisplay.h"
#include "alarms/AlarmLine.h"
#include "app/AlarmListStorage.h"
#include "app/AppIniClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <ctime>
#include <unistd.h>

using namespace std::chrono;

namespace {

// Splits a local moment into its day and the time since that day's midnight, the way the record
// stores them. For example, 07:30:15 gives Date at that day's midnight and Time 27015 seconds.
// Wakeup is set on every alarm made here.
QString AlarmLineAt(LocalSeconds moment, TRepeatKind kind, const QString& label)
{
    TAlarmRecord alarm;
    alarm.RepeatKind = kind;
    alarm.Date = floor<days>(moment);
    alarm.Time = moment - alarm.Date;
    alarm.Wakeup = true;
    alarm.Label = label;
    return EncodeAlarmLine(alarm);
}

// The alarm list as the program last saved it, by label.
std::map<QString, TAlarmRecord> SavedAlarms(const QString& iniPath)
{
    // Reads the list through the program's own INI class and line decoder, so the test sees what
    // the program would load.
    TAppIni ini;
    ini.SetFileName(iniPath);
    const Clock clock;
    std::map<QString, TAlarmRecord> alarms;
    // Keyed by label: of two alarms with the same label, only the later line is kept.
    for (const QString& line : ini.ReadList(QStringLiteral("Alarms")))
        alarms[ReadLineLabel(line)] = DecodeAlarmLine(line, clock);
    return alarms;
}

} // namespace

// The real program's timers under real conditions.
class TestSchedulerE2E : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs the X server that scripts/test starts (DISPLAY is unset)");
    }

    void refusedTimersEndTheProgramWithAMessage()
    {
        TPortableProgram program;
        QProcessEnvironment refuse;
        // DAWNBELL_NO_TIMERFD names the preload library; the expected log line shows timer
        // creation failing with "Too many open files".
        refuse.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DAWNBELL_NO_TIMERFD));
        QVERIFY(program.Start({QStringLiteral("-DEBUG")}, refuse));
        QStringList boxes;
        // A window titled "Dawnbell " followed by more text is the message box. No window ending
        // in " - Dawnbell" may be visible, so the failure comes before the main window is shown.
        QTRY_VERIFY_WITH_TIMEOUT(
            !(boxes = VisibleWindows(program.Process().processId(), QStringLiteral("^Dawnbell ")))
                 .isEmpty(),
            15000);
        QVERIFY(VisibleWindows(program.Process().processId(), QStringLiteral(" - Dawnbell$"))
                    .isEmpty());
        // A real key press on the focused box; keys sent to a window directly leave the keyboard
        // of the X server in a state that confuses later tests.
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), boxes.first(),
                 QStringLiteral("key"), QStringLiteral("Return")});
        // Confirming the box must end the program, with exit code 1, within 10 seconds.
        QVERIFY(program.Process().waitForFinished(10000));
        QCOMPARE(program.Process().exitCode(), 1);

        // Joins what the process printed with Log.txt, written under -DEBUG, so the message counts
        // wherever it went.
        const QString log =
            QString::fromUtf8(program.Process().readAll()) + QString::fromUtf8([&] {
                QFile file(QDir(program.Folder()).filePath(QStringLiteral("Log.txt")));
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }());
        QVERIFY2(
            log.contains(QStringLiteral("Creating timer Dawnbell failed: Too many open files")),
            qPrintable(log));
        // No FirstStarted key is saved by the failed start.
        QVERIFY(program.IniValue(QStringLiteral("FirstStarted")).isNull());
    }

    void theWakeTimerIsSetBeforeTheAlarm_data()
    {
        QTest::addColumn<bool>("asNobody");
        QTest::addColumn<int>("wakeClock");
        // CLOCK_REALTIME_ALARM needs the wake-alarm privilege, so the expected clock depends on
        // the user. A non-root run has only the plain-timer row; root runs both rows, the second
        // dropped to the nobody user.
        if (geteuid() != 0) {
            QTest::addRow("this user gets a plain timer") << false << int(CLOCK_REALTIME);
            return;
        }
        QTest::addRow("root gets a timer that wakes the computer")
            << false << int(CLOCK_REALTIME_ALARM);
        QTest::addRow("an unprivileged user gets a plain timer") << true << int(CLOCK_REALTIME);
    }

    void theWakeTimerIsSetBeforeTheAlarm()
    {
        QFETCH(bool, asNobody);
        QFETCH(int, wakeClock);
        TPortableProgram program;
        // One hour ahead, rounded up to a whole second so that the saved alarm, which holds
        // seconds, matches due exactly.
        const sys_seconds due = ceil<seconds>(system_clock::now()) + hours(1);
        {
            TAppIni ini;
            ini.SetFileName(program.IniPath());
            // With FirstStarted set, no sample alarms are added, so this alarm is the only one.
            QVERIFY(ini.WriteBool(QStringLiteral("FirstStarted"), true));
            QVERIFY(SaveAlarmList(
                &ini, {AlarmLineAt(UtcToLocal(due), rkOneTime, QStringLiteral("Wake me"))}));
        }
        if (asNobody) {
            // The owner keeps full access and others get read and execute, so the nobody user can
            // enter the folder and read its files.
            QFile::setPermissions(program.Folder(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ReadOther |
                                                        QFile::ExeOther);
            program.RunAsNobody();
        }
        QVERIFY(program.Start());

        // The alarm timer at the alarm, the wake timer ten seconds before it; both within a
        // few seconds of what is left until then (the program needs a moment to start).
        const auto near = [](seconds remaining, seconds expected) {
            // A timer counts if its remaining time is at most the expected time and less than 15
            // seconds short of it. For example, an expected 3590 s accepts 3576 to 3590 s.
            return remaining <= expected && remaining > expected - seconds(15);
        };
        const auto found = [&] {
            // left is measured again on each try. The wake timer is sought ten seconds earlier, on
            // the clock of this row.
            const seconds left = duration_cast<seconds>(due - system_clock::now());
            bool alarm = false;
            bool wake = false;
            for (const TArmedTimer& timer : ArmedTimers(program.Process().processId())) {
                alarm = alarm || (timer.ClockId == CLOCK_REALTIME && near(timer.Remaining, left));
                wake = wake ||
                       (timer.ClockId == wakeClock && near(timer.Remaining, left - seconds(10)));
            }
            return alarm && wake;
        };
        // Retries for up to 15 seconds while the program starts and arms both timers.
        QTRY_VERIFY_WITH_TIMEOUT(found(), 15000);
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
        QCOMPARE(program.Output(), QString());
    }

    void aDueAlarmRingsInTheRunningProgram()
    {
        TPortableProgram program;
        // Far enough ahead for the program to start and arm its timer first.
        const sys_seconds due = ceil<seconds>(system_clock::now()) + seconds(6);
        {
            TAppIni ini;
            ini.SetFileName(program.IniPath());
            QVERIFY(ini.WriteBool(QStringLiteral("FirstStarted"), true));
            QVERIFY(SaveAlarmList(
                &ini, {AlarmLineAt(UtcToLocal(due), rkDaily, QStringLiteral("Daily")),
                       AlarmLineAt(UtcToLocal(due), rkOneTime, QStringLiteral("Once"))}));
        }
        QVERIFY(program.Start());
        // The saved Once alarm turning disabled is the sign that it rang.
        QTRY_VERIFY_WITH_TIMEOUT(!SavedAlarms(program.IniPath())[QStringLiteral("Once")].Enabled,
                                 15000);
        // The INI's modification time, in milliseconds, must not come before the due second.
        const auto savedAt = QFileInfo(program.IniPath()).lastModified().toMSecsSinceEpoch();
        QVERIFY2(savedAt >= duration_cast<milliseconds>(due.time_since_epoch()).count(),
                 "the alarm rang early");

        // The one-time alarm rang and is off; the daily one due at the same second stays on.
        auto alarms = SavedAlarms(program.IniPath());
        // Both alarms are still saved. The daily one is still enabled, and its SkipDateTime is the
        // default value.
        QCOMPARE(alarms.size(), size_t(2));
        QVERIFY(alarms[QStringLiteral("Daily")].Enabled);
        QCOMPARE(alarms[QStringLiteral("Daily")].SkipDateTime, LocalSeconds{});
        // The program keeps running after ringing, then ends with code 0 and prints nothing.
        QVERIFY(program.Process().state() == QProcess::Running);
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
        QCOMPARE(program.Output(), QString());
    }
};

QTEST_GUILESS_MAIN(TestSchedulerE2E)
#include "tst_scheduler_e2e.moc"
