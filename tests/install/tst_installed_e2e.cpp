#include "PortableProgram.h"
#include "TestSupport.h"
#include "XDisplay.h"
#include "alarms/AlarmLine.h"
#include "app/AlarmListStorage.h"
#include "app/AppIniClass.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

// The account the program runs as when the test runs as root: nobody, who owns nothing here.
constexpr uid_t NobodyId = 65534;

QString RunChecked(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("failed: ") + program + u' ' + arguments.join(u' ') + u'\n' +
               QString::fromLocal8Bit(process.readAll());
    return QString();
}

// Whether the process holds a timer of that clock that has expired (and was not read since).
bool HasExpiredTimer(qint64 pid, int clockId)
{
    const QString folder = QStringLiteral("/proc/%1/fdinfo/").arg(pid);
    for (const QString& fd : QDir(folder).entryList(QDir::Files)) {
        QFile info(folder + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(info.readAll());
        if (text.contains(QStringLiteral("\nclockid: %1\n").arg(clockId)) &&
            !text.contains(QStringLiteral("\nticks: 0\n")))
            return true;
    }
    return false;
}

} // namespace

/// The tree of the installed layout, installed into a prefix of its own, with a home folder for
/// the user who runs it.
class TInstalledProgram
{
public:
    TInstalledProgram()
    {
        // Everyone may pass through to the installed tree, as under /usr.
        QFile::setPermissions(fDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther);
        fProcess.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~TInstalledProgram()
    {
        if (fProcess.state() != QProcess::NotRunning) {
            fProcess.kill();
            fProcess.waitForFinished(5000);
        }
    }

    QString Prefix() const { return fDir.filePath(QStringLiteral("prefix")); }
    QString Home() const { return fDir.filePath(QStringLiteral("home")); }
    QString Binary() const { return Prefix() + QStringLiteral("/bin/dawnbell"); }
    QString IniPath() const { return Home() + QStringLiteral("/.config/Dawnbell/Data.ini"); }
    QString LogPath() const { return Home() + QStringLiteral("/.local/state/Dawnbell/Log.txt"); }
    QString WakeHelper() const
    {
        return Prefix() + QStringLiteral("/libexec/dawnbell/dawnbell-wake");
    }
    QString AutostartEntry() const
    {
        return Home() + QStringLiteral("/.config/autostart/Tockly.desktop");
    }
    static bool AsNobody() { return geteuid() == 0; }

    /// Installs the tree and makes the home folder (and the runtime folder) the user's.
    /// @return what went wrong, or nothing
    QString Install()
    {
        const QString installed =
            RunChecked(QStringLiteral("cmake"), {QStringLiteral("--install"),
                                                 qEnvironmentVariable("DAWNBELL_INSTALLED_TREE"),
                                                 QStringLiteral("--prefix"), Prefix()});
        if (!installed.isEmpty())
            return installed;
        QDir().mkpath(Home());
        QDir().mkpath(RuntimeFolder());
        QFile::setPermissions(RuntimeFolder(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return HandOver();
    }

    /// Gives whatever the test wrote in the home folder to the user.
    QString HandOver() const
    {
        if (!AsNobody())
            return QString();
        return RunChecked(
            QStringLiteral("chown"),
            {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(NobodyId), Home(), RuntimeFolder()});
    }

    bool Start(const QStringList& arguments, const QString& language)
    {
        // A login's environment: no XDG folders set, so the defaults under HOME count.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME",
                                 "XDG_CONFIG_DIRS", "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), Home());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeFolder());
        environment.insert(QStringLiteral("LANGUAGE"), language);
        // The test's sound server is out of this user's reach in any case; named plainly, the
        // start's warning about the sound output comes every time.
        environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent"));
        fProcess.setProcessEnvironment(environment);
        if (AsNobody())
            fProcess.start(QStringLiteral("setpriv"),
                           QStringList{QStringLiteral("--reuid=%1").arg(NobodyId),
                                       QStringLiteral("--regid=%1").arg(NobodyId),
                                       QStringLiteral("--clear-groups"), Binary()} +
                               arguments);
        else
            fProcess.start(Binary(), arguments);
        return fProcess.waitForStarted(10000);
    }

    /// Ends the program as a logout would.
    /// @return whether it ended cleanly without a word on its terminal
    QString Stop()
    {
        // setpriv execs the program: the process is the program itself.
        ::kill(pid_t(fProcess.processId()), SIGTERM);
        if (!fProcess.waitForFinished(15000))
            return QStringLiteral("did not end");
        const QString output = QString::fromLocal8Bit(fProcess.readAll());
        if (fProcess.exitStatus() != QProcess::NormalExit || fProcess.exitCode() != 0 ||
            !output.isEmpty())
            return QStringLiteral("exit code %1, said: %2").arg(fProcess.exitCode()).arg(output);
        return QString();
    }

    qint64 Pid() const { return fProcess.processId(); }

    std::map<QString, TAlarmRecord> SavedAlarms() const
    {
        TAppIni ini;
        ini.SetFileName(IniPath());
        std::map<QString, TAlarmRecord> alarms;
        for (const QString& line : ini.ReadList(QStringLiteral("Alarms")))
            alarms[ReadLineLabel(line)] = DecodeAlarmLine(line, Clock());
        return alarms;
    }

private:
    QString RuntimeFolder() const { return fDir.filePath(QStringLiteral("run")); }

    QTemporaryDir fDir;
    QProcess fProcess;
};

// The program as a package installs it: read-only data under the prefix, the user's settings
// and log in the user's own XDG folders.
class TestInstalledE2E : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs the X server that scripts/test starts (DISPLAY is unset)");
        if (qEnvironmentVariableIsEmpty("DAWNBELL_INSTALLED_TREE"))
            QFAIL("needs the tree of the installed layout (DAWNBELL_INSTALLED_TREE is unset)");
    }

    void theInstalledProgramKeepsItsAlarmsInTheUsersFolders()
    {
        TInstalledProgram program;
        const QString problem = program.Install();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        for (const QString& file :
             {QStringLiteral("/bin/dawnbell"), QStringLiteral("/share/dawnbell/Langs/de.txt"),
              QStringLiteral("/share/dawnbell/Sounds/Flute.mp3")})
            QVERIFY2(QFileInfo::exists(program.Prefix() + file), qPrintable(file));

        // The usage text names every switch and the user's settings file.
        QProcessEnvironment helpEnvironment = QProcessEnvironment::systemEnvironment();
        helpEnvironment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        helpEnvironment.insert(QStringLiteral("HOME"), program.Home());
        const TRun help = RunToEnd(program.Binary(), {QStringLiteral("--help")}, helpEnvironment);
        QVERIFY(help.Ended);
        QCOMPARE(help.ExitCode, 0);
        for (const char* text : {"-ADDALARM", "-CLOSE", "-DEBUG", "-UNINSTALL", "-autorun",
                                 "-ADDTIMER", "-START", "-STOP", "-RESET", "-ICS", "--help"})
            QVERIFY2(help.Output.contains(QLatin1String(text)), text);
        QVERIFY2(help.Output.contains(program.IniPath()), qPrintable(help.Output));

        // The first start writes its samples in German, each with its built-in sound: the
        // language files and the sounds were found under share/.
        QVERIFY(program.Start({}, QStringLiteral("de_AT")));
        QTRY_VERIFY_WITH_TIMEOUT(program.SavedAlarms().count(QStringLiteral("Guten Morgen!")),
                                 20000);

        QString stopped = program.Stop();
        QVERIFY2(stopped.isEmpty(), qPrintable(stopped));
        QStringList samples;
        {
            TAppIni ini;
            ini.SetFileName(program.IniPath());
            for (const QString& line : ini.ReadList(QStringLiteral("Alarms"))) {
                const TAlarmRecord alarm = DecodeAlarmLine(line, Clock());
                samples.append(alarm.Label + u'/' + alarm.Sound);
            }
        }
        samples.sort();
        QCOMPARE(samples, (QStringList{"Frohes neues Jahr!/Christmas", "Guten Morgen!/Flute",
                                       "Guten Morgen!/Piano", "Schlafenszeit/Twinkle"}));
        QVERIFY(!QFileInfo::exists(program.Prefix() + QStringLiteral("/bin/Data.ini")));
        // The settings folder is the user's alone.
        struct stat folder
        {
        };
        QCOMPARE(
            ::stat(QFile::encodeName(QFileInfo(program.IniPath()).path()).constData(), &folder), 0);
        QCOMPARE(folder.st_mode & 0777, mode_t(0700));
        QCOMPARE(folder.st_uid, TInstalledProgram::AsNobody() ? NobodyId : geteuid());

        // Samples off and one alarm of the user's an hour ahead.
        const sys_seconds due = ceil<seconds>(system_clock::now()) + hours(1);
        {
            TAppIni ini;
            ini.SetFileName(program.IniPath());
            QStringList lines;
            for (const QString& line : ini.ReadList(QStringLiteral("Alarms"))) {
                TAlarmRecord alarm = DecodeAlarmLine(line, Clock());
                alarm.Enabled = false;
                lines.append(EncodeAlarmLine(alarm));
            }
            TAlarmRecord tea;
            tea.RepeatKind = rkOneTime;
            tea.Date = floor<days>(UtcToLocal(due));
            tea.Time = UtcToLocal(due) - tea.Date;
            tea.Label = QStringLiteral("Tea");
            lines.append(EncodeAlarmLine(tea));
            QVERIFY(SaveAlarmList(&ini, lines));
        }
        QVERIFY(program.HandOver().isEmpty());

        // The second start reads the list back: its timer is set for the user's alarm, and the
        // samples stay as they were made (a start in English would make them anew in English).
        QVERIFY(program.Start({QStringLiteral("-DEBUG")}, QStringLiteral("en_US")));
        const auto armedForTea = [&] {
            const seconds left = duration_cast<seconds>(due - system_clock::now());
            for (const TArmedTimer& timer : ArmedTimers(program.Pid())) {
                if (timer.ClockId == CLOCK_REALTIME && timer.Remaining <= left &&
                    timer.Remaining > left - seconds(15))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(armedForTea(), 20000);

        // Options > Run at startup (Alt+O, R in the English menus) writes an entry that starts
        // the installed program.
        QStringList windows;
        QTRY_VERIFY_WITH_TIMEOUT(
            (windows = VisibleWindows(program.Pid(), QStringLiteral(" - Dawnbell$"))).size() == 1,
            15000);
        // The warning that there is no sound output, answered first: it holds the keyboard.
        const auto warnings = [&] {
            return VisibleWindows(program.Pid(), QStringLiteral("^Dawnbell [0-9.]+$"));
        };
        QStringList warning;
        QTRY_VERIFY_WITH_TIMEOUT(!(warning = warnings()).isEmpty(), 15000);
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), warning.first(),
                 QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(warnings().isEmpty(), 10000);
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.first()});
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300"),
                 QStringLiteral("alt+o"), QStringLiteral("r")});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(program.AutostartEntry()), 10000);
        QVERIFY2(ReadFileBytes(program.AutostartEntry())
                     .contains("\nExec=" + QFile::encodeName(program.Binary()) + " -autorun\n"),
                 ReadFileBytes(program.AutostartEntry()).constData());

        // The log goes to the state folder.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(program.LogPath()), 10000);
        stopped = program.Stop();
        QVERIFY2(stopped.isEmpty(), qPrintable(stopped));
        auto alarms = program.SavedAlarms();
        QCOMPARE(alarms.size(), size_t(4));
        QVERIFY(alarms.count(QStringLiteral("Guten Morgen!")));
        QVERIFY(alarms[QStringLiteral("Tea")].Enabled);
        QVERIFY(!QFileInfo::exists(program.Prefix() + QStringLiteral("/bin/Log.txt")));
    }

    void theWakeTimerComesFromTheHelper_data()
    {
        QTest::addColumn<bool>("capable");
        QTest::addRow("with the helper's capability the wake timer is on the wake clock") << true;
        QTest::addRow("without it the plain timer stands in, and the log says so") << false;
    }

    void theWakeTimerComesFromTheHelper()
    {
        QFETCH(bool, capable);
        if (!TInstalledProgram::AsNobody())
            QSKIP("needs root to give the helper its capability and to run as another user");
        TInstalledProgram program;
        const QString problem = program.Install();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The install step gave the helper its capability.
        QVERIFY2(RunTool(QStringLiteral("getcap"), {program.WakeHelper()})
                     .contains(QStringLiteral("cap_wake_alarm")),
                 qPrintable(program.WakeHelper()));
        if (!capable)
            QCOMPARE(QProcess::execute(QStringLiteral("setcap"),
                                       {QStringLiteral("-r"), program.WakeHelper()}),
                     0);

        // One alarm that may wake the computer: the wake timer is due ten seconds before it.
        const sys_seconds due = ceil<seconds>(system_clock::now()) + seconds(30);
        {
            QVERIFY(QDir().mkpath(QFileInfo(program.IniPath()).path()));
            TAppIni ini;
            ini.SetFileName(program.IniPath());
            QVERIFY(ini.WriteBool(QStringLiteral("FirstStarted"), true));
            QVERIFY(ini.WriteBool(QStringLiteral("TMainFormVisible"), false));
            TAlarmRecord alarm;
            alarm.RepeatKind = rkOneTime;
            alarm.Date = floor<days>(UtcToLocal(due));
            alarm.Time = UtcToLocal(due) - alarm.Date;
            alarm.Wakeup = true;
            alarm.Label = QStringLiteral("Wake");
            alarm.Sound.clear();
            alarm.VolumeOn = false;
            QVERIFY(SaveAlarmList(&ini, {EncodeAlarmLine(alarm)}));
        }
        QVERIFY(program.HandOver().isEmpty());
        QVERIFY(program.Start({QStringLiteral("-DEBUG")}, QStringLiteral("en_US")));

        const int wakeClock = capable ? CLOCK_REALTIME_ALARM : CLOCK_REALTIME;
        const auto wakeArmed = [&] {
            const seconds left = duration_cast<seconds>(due - system_clock::now()) - seconds(10);
            for (const TArmedTimer& timer : ArmedTimers(program.Pid())) {
                if (timer.ClockId == wakeClock && timer.Remaining <= left &&
                    timer.Remaining > left - seconds(15))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(wakeArmed(), 15000);
        if (capable) {
            // The timer the helper set, held by the unprivileged program, expires on time.
            QTRY_VERIFY_WITH_TIMEOUT(HasExpiredTimer(program.Pid(), CLOCK_REALTIME_ALARM), 30000);
            QVERIFY(system_clock::now() >= due - seconds(10));
        } else {
            for (const TArmedTimer& timer : ArmedTimers(program.Pid()))
                QVERIFY(timer.ClockId != CLOCK_REALTIME_ALARM);
        }
        // The alarm itself rings: the one-time alarm is off in the saved list.
        QTRY_VERIFY2_WITH_TIMEOUT(!program.SavedAlarms()[QStringLiteral("Wake")].Enabled,
                                  ReadFileBytes(program.LogPath()).constData(), 40000);
        QVERIFY(system_clock::now() >= due);
        const QString stopped = program.Stop();
        QVERIFY2(stopped.isEmpty(), qPrintable(stopped));

        const QString log = QString::fromUtf8(ReadFileBytes(program.LogPath()));
        QCOMPARE(log.contains(QStringLiteral("cannot wake the computer")), !capable);
        QCOMPARE(log.contains(QStringLiteral("The wake helper")), !capable);
    }
};

QTEST_GUILESS_MAIN(TestInstalledE2E)
#include "tst_installed_e2e.moc"
