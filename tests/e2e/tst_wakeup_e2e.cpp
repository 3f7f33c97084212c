#include "PortableProgram.h"
#include "TestSupport.h"
#include "XDisplay.h"
#include "alarms/AlarmLine.h"
#include "app/AppIniClass.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <csignal>

using namespace std::chrono;

// The real program rings a real alarm: its timer fires, the notification window appears on the
// X server with the alarm's label, and Enter answers it.
class TestWakeupE2E : public QObject
{
    Q_OBJECT

    static QSize WindowSize(const QString& window)
    {
        const QString info = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        const auto number = [&info](const char* name) {
            const auto match =
                QRegularExpression(QStringLiteral("%1: +(\\d+)").arg(QLatin1String(name)))
                    .match(info);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        return {number("Width"), number("Height")};
    }

    static QStringList AlarmWindows(TPortableProgram& program)
    {
        // The tray icon's window bears the program's name too; it is icon-sized.
        QStringList windows =
            VisibleWindows(program.Process().processId(), QStringLiteral("^Dawnbell$"));
        windows.removeIf([](const QString& window) { return WindowSize(window).width() < 100; });
        return windows;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs the X server that scripts/test starts (DISPLAY is unset)");
    }

    void aDueAlarmShowsTheWindowAndEnterAnswersIt()
    {
        TPortableProgram program;
        const Clock clock;
        const LocalSeconds due = clock.Now() + 4s;
        TAlarmRecord alarm;
        alarm.Date = floor<days>(due);
        alarm.Time = due - floor<days>(due);
        alarm.RepeatKind = rkOneTime;
        alarm.Label = QStringLiteral("Tea is ready");
        alarm.Sound.clear();
        alarm.VolumeOn = false;
        {
            TAppIni ini;
            ini.SetFileName(program.IniPath());
            QVERIFY(ini.WriteBool(QStringLiteral("FirstStarted"), true));
            QVERIFY(ini.WriteBool(QStringLiteral("TMainFormVisible"), false));
            QVERIFY(ini.WriteList(QStringLiteral("Alarms"), {EncodeAlarmLine(alarm)}));
        }
        QVERIFY(program.Start());

        QStringList windows;
        QTRY_VERIFY_WITH_TIMEOUT(!(windows = AlarmWindows(program)).isEmpty(), 20000);
        QVERIFY2(clock.Now() >= due,
                 qPrintable(
                     QStringLiteral("the alarm came %1 s early").arg((due - clock.Now()).count())));
        QCOMPARE(WindowSize(windows.first()), QSize(537, 24 + 240 + 57));
        // The one-time alarm has rung: it is switched off in the saved list.
        QTRY_VERIFY_WITH_TIMEOUT(
            !DecodeAlarmLine(program.IniValue(QStringLiteral("AlarmsList0")), clock).Enabled, 5000);

        // The window took the keyboard, so a plain key press answers it. (A key sent to the window
        // itself would leave Return held down in the server once the window is gone.)
        QTRY_COMPARE(
            RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed(),
            windows.first());
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(AlarmWindows(program).isEmpty(), 5000);

        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
        QCOMPARE(program.Output(), QString());
    }

    // Two one-time alarms set for the same second: both are presented in the one window, and
    // both have rung, so both end switched off.
    void alarmsOfTheSameSecondShareTheWindow()
    {
        TPortableProgram program;
        const Clock clock;
        const LocalSeconds due = clock.Now() + 4s;
        QStringList lines;
        for (const QString& label : {QStringLiteral("Wake up"), QStringLiteral("Medication")}) {
            TAlarmRecord alarm;
            alarm.Date = floor<days>(due);
            alarm.Time = due - floor<days>(due);
            alarm.RepeatKind = rkOneTime;
            alarm.Label = label;
            alarm.Sound.clear();
            alarm.VolumeOn = false;
            lines << EncodeAlarmLine(alarm);
        }
        {
            TAppIni ini;
            ini.SetFileName(program.IniPath());
            QVERIFY(ini.WriteBool(QStringLiteral("FirstStarted"), true));
            QVERIFY(ini.WriteBool(QStringLiteral("TMainFormVisible"), false));
            QVERIFY(ini.WriteList(QStringLiteral("Alarms"), lines));
        }
        QVERIFY(program.Start({QStringLiteral("-DEBUG")}));

        QStringList windows;
        QTRY_VERIFY_WITH_TIMEOUT(!(windows = AlarmWindows(program)).isEmpty(), 20000);
        const auto disabled = [&](const char* key) {
            return !DecodeAlarmLine(program.IniValue(QLatin1String(key)), clock).Enabled;
        };
        QTRY_VERIFY_WITH_TIMEOUT(disabled("AlarmsList0") && disabled("AlarmsList1"), 5000);
        QCOMPARE(AlarmWindows(program), windows);
        QCOMPARE(windows.size(), 1);

        const QString log = QString::fromUtf8(
            ReadFileBytes(QDir(program.Folder()).filePath(QStringLiteral("Log.txt"))));
        QStringList presented;
        QStringList times;
        for (const auto& match :
             QRegularExpression(QStringLiteral("Alarm presented: (.*) - (.*)")).globalMatch(log)) {
            times << match.captured(1);
            presented << match.captured(2).trimmed();
        }
        // The list keeps the order the file gave, and so does the window.
        QCOMPARE(presented, QStringList({QStringLiteral("Wake up"), QStringLiteral("Medication")}));
        QCOMPARE(times.constFirst(), times.constLast());

        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWakeupE2E)
#include "tst_wakeup_e2e.moc"
