/*
 * Drives the program's sound paths from outside. pactl sets and reads the volume of the sink named
 * test, X tools find and answer windows, and TMonitorRecording captures what the sink played. The
 * start-up case points PULSE_SERVER either at the script's server or at a socket path that doesn't
 * exist, then reads Log.txt written under -DEBUG. The alarm case writes a due alarm into the INI,
 * waits for its window, checks the volume while ringing and after answering, then analyses the
 * recording. The helpers are static and share no state.
 */
#include "PortableProgram.h"
#include "SoundRecording.h"
#include "TestSupport.h"
#include "XDisplay.h"
#include "alarms/AlarmLine.h"
#include "app/AppIniClass.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <csignal>

using namespace std::chrono;

// The real program: its start-up check of the audio output (silent on a working output, a
// warning over the main window when no sound can be played at all), and a due alarm that makes
// itself heard, recorded from the sound server's null sink.
class TestSoundE2E : public QObject
{
    Q_OBJECT

    static QString Log(const TPortableProgram& program)
    {
        // Returns empty while the log doesn't exist yet, so callers that poll simply retry.
        QFile file(program.Folder() + QStringLiteral("/Log.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static QString Pactl(const QStringList& arguments)
    {
        // pactl gets up to 5 seconds; only its standard output is returned, which may be empty if
        // it failed.
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), arguments);
        pactl.waitForFinished(5000);
        return QString::fromUtf8(pactl.readAllStandardOutput());
    }
    static int ServerVolume()
    {
        // Takes the first run of digits directly before a percent sign; for example, "/  85% /"
        // gives 85. -1 means none was found, which no expected level equals.
        const auto match =
            QRegularExpression(QStringLiteral("(\\d+)%"))
                .match(Pactl({QStringLiteral("get-sink-volume"), QStringLiteral("test")}));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    static QStringList AlarmWindows(TPortableProgram& program)
    {
        // The tray icon's window bears the program's name too; it is icon-sized.
        QStringList windows =
            VisibleWindows(program.Process().processId(), QStringLiteral("^Dawnbell$"));
        // Drops windows narrower than 100 pixels or whose width xwininfo doesn't report, which
        // removes the tray icon's window.
        windows.removeIf([](const QString& window) {
            const QString info =
                RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
            const auto width = QRegularExpression(QStringLiteral("Width: +(\\d+)")).match(info);
            return !width.hasMatch() || width.captured(1).toInt() < 100;
        });
        return windows;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs the X server that scripts/test starts (DISPLAY is unset)");
    }

    void startUpWarnsOnlyWithoutAnOutput_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("warns");
        // The first row keeps the script's server; the second names a socket path that doesn't
        // exist.
        QTest::addRow("the sound server answers") << qEnvironmentVariable("PULSE_SERVER") << false;
        QTest::addRow("no sound server and no device")
            << QStringLiteral("unix:/nowhere/pulse/native") << true;
    }
    void startUpWarnsOnlyWithoutAnOutput()
    {
        QFETCH(QString, server);
        QFETCH(bool, warns);
        TPortableProgram program;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PULSE_SERVER"), server);
        // -DEBUG is passed so the log lines below can be awaited.
        QVERIFY(program.Start({QStringLiteral("-DEBUG")}, environment));
        const qint64 pid = program.Process().processId();
        // The main window must be shown first, so the warning is checked over it.
        QTRY_COMPARE_WITH_TIMEOUT(VisibleWindows(pid, QStringLiteral(" - Dawnbell$")).size(), 1,
                                  15000);
        // The message dialog's title is the program's name and version.
        const QString messageTitle = QStringLiteral("^Dawnbell \\d");
        // A warning means the dialog-creation log line and exactly one visible window titled with
        // the name and a version number.
        if (warns) {
            QTRY_VERIFY_WITH_TIMEOUT(Log(program).contains(QStringLiteral("Message Form Create")),
                                     10000);
            QTRY_COMPARE_WITH_TIMEOUT(VisibleWindows(pid, messageTitle).size(), 1, 10000);
        } else {
            // Without a warning, the check's own log line is awaited first, so the absence of a
            // dialog is tested only after the check has finished.
            QTRY_VERIFY_WITH_TIMEOUT(Log(program).contains(QStringLiteral("Sound devices checked")),
                                     10000);
            QVERIFY2(!Log(program).contains(QStringLiteral("Message Form Create")),
                     qPrintable(Log(program)));
            QCOMPARE(VisibleWindows(pid, messageTitle), QStringList());
        }
        QVERIFY(program.Signal(SIGTERM));
    }

    void aDueAlarmMakesItselfHeard_data()
    {
        QTest::addColumn<QString>("sound");
        QTest::addColumn<bool>("beeps");
        // "Bells" is a built-in sound name; the missing file must fall back to the beep that the
        // tone check below looks for.
        QTest::addRow("a built-in sound plays") << "Bells" << false;
        QTest::addRow("a missing file beeps") << "/nowhere/gone.mp3" << true;
    }
    void aDueAlarmMakesItselfHeard()
    {
        QFETCH(QString, sound);
        QFETCH(bool, beeps);
        TPortableProgram program;
        // All shipped mp3 files are copied into Sounds so that a built-in name can be found.
        QDir().mkpath(program.Folder() + QStringLiteral("/Sounds"));
        const QDir sounds(qEnvironmentVariable("DAWNBELL_PORTABLE_DIR") +
                          QStringLiteral("/Sounds"));
        for (const QString& file : sounds.entryList({QStringLiteral("*.mp3")}, QDir::Files))
            QVERIFY(QFile::copy(sounds.filePath(file),
                                program.Folder() + QStringLiteral("/Sounds/") + file));
        // The test sink starts at 70% and unmuted; this is the user's level the program must
        // restore.
        Pactl({QStringLiteral("set-sink-volume"), QStringLiteral("test"), QStringLiteral("70%")});
        Pactl({QStringLiteral("set-sink-mute"), QStringLiteral("test"), QStringLiteral("0")});

        const Clock clock;
        // Six seconds ahead leaves time to start and arm the timer. Date and Time are split as in
        // the other end-to-end alarms.
        const LocalSeconds due = clock.Now() + 6s;
        TAlarmRecord alarm;
        alarm.Date = floor<days>(due);
        alarm.Time = due - floor<days>(due);
        alarm.Label = QStringLiteral("Rise and shine");
        alarm.Sound = sound;
        // The alarm loops its sound at volume 85 with volume control on, and has monitor and
        // wake-up off.
        alarm.SoundLoop = true;
        alarm.VolumeOn = true;
        alarm.Volume = 85;
        alarm.MonitorOn = false;
        alarm.Wakeup = false;
        {
            TAppIni ini;
            ini.SetFileName(program.IniPath());
            QVERIFY(ini.WriteBool(QStringLiteral("FirstStarted"), true));
            // Written straight to the INI: no first-start samples, and the main window starts
            // hidden.
            QVERIFY(ini.WriteBool(QStringLiteral("TMainFormVisible"), false));
            QVERIFY(ini.WriteList(QStringLiteral("Alarms"), {EncodeAlarmLine(alarm)}));
        }
        // Recording starts before the program, so the whole alarm is captured.
        TMonitorRecording recording(program.Folder() + QStringLiteral("/alarm.rec.wav"));
        QVERIFY(recording.Start());
        QVERIFY(program.Start());

        QStringList windows;
        // Up to 20 seconds: six until the alarm is due, plus start-up.
        QTRY_VERIFY_WITH_TIMEOUT(!(windows = AlarmWindows(program)).isEmpty(), 20000);
        // While it rings, the output is at the alarm's level.
        QTRY_COMPARE_WITH_TIMEOUT(ServerVolume(), 85, 3000);
        // Records 2.5 seconds of ringing; the alarm window must then hold the X focus, since
        // Return goes to the focused window.
        QTest::qWait(2500);
        QTRY_COMPARE(
            RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed(),
            windows.first());
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(AlarmWindows(program).isEmpty(), 5000);
        // Answered: the user's level is back.
        QTRY_COMPARE_WITH_TIMEOUT(ServerVolume(), 70, 3000);
        // Recording stops only after the volume is back, then the program is signalled.
        recording.Stop();
        QVERIFY(program.Signal(SIGTERM));

        // The recording is taken at 8000 Hz. A peak above 0.1 shows that something was heard in
        // both rows.
        const std::vector<float> samples = recording.Samples(8000);
        const TSoundStats stats = recording.Stats();
        QVERIFY2(stats.Maximum > 0.1, qPrintable(QString::number(stats.Maximum)));
        if (beeps) {
            // The level at 1000 Hz serves as the baseline. 659 Hz and 523 Hz must each be over ten
            // times as strong for the beep row.
            const double away = ToneAmplitude(samples, 8000, 1000);
            for (const int frequency : {659, 523})
                QVERIFY2(ToneAmplitude(samples, 8000, frequency) > 10 * away,
                         qPrintable(QStringLiteral("%1 Hz: %2 against %3")
                                        .arg(frequency)
                                        .arg(ToneAmplitude(samples, 8000, frequency))
                                        .arg(away)));
        }
    }
};

QTEST_GUILESS_MAIN(TestSoundE2E)
#include "tst_sound_e2e.moc"
