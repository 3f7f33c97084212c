// The program's entry and its one composition root: every object that talks to the system is
// made here, once, and handed to the windows as the interface they know.
#include "ui/Main.h"

#include "alarms/Scheduler.h"
#include "app/AppFrame.h"
#include "app/AppPaths.h"
#include "app/Autostart.h"
#include "app/Handoff.h"
#include "firing/Wakeup.h"
#include "forms/VelApplication.h"
#include "forms/VelMessage.h"
#include "lang/VelLanguages.h"
#include "platform/AudioStreamLinux.h"
#include "platform/BeepLinux.h"
#include "platform/ClockWatch.h"
#include "platform/DesktopLinux.h"
#include "platform/DisplayLinux.h"
#include "platform/InstanceChannelLinux.h"
#include "platform/Power.h"
#include "platform/ResumeWatch.h"
#include "platform/SessionEnd.h"
#include "platform/SystemVolumeLinux.h"
#include "platform/WaitableTimerLinux.h"
#include "support/Clock.h"
#include "support/VelLib.h"
#include "support/VelLibLog.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QScreen>
#include <QSystemTrayIcon>
#include <cstdio>
#include <malloc.h>

namespace {

// Fixed when the program is built: a portable folder or an installed tree.
constexpr TLayout BuiltLayout = DAWNBELL_INSTALLED_LAYOUT ? TLayout::Installed : TLayout::Portable;

// Qt's own diagnostics are for support cases: they go to the DEBUG log, never to the user's
// terminal.
void LogQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        WriteLog(QStringLiteral("Qt: ") + message);
    // Qt aborts after a fatal message; the user must not be left without a word.
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s: %s\n", qPrintable(ProductName()),
                     qPrintable(message.section(u'\n', 0, 0)));
}

} // namespace

int main(int argc, char** argv)
{
    // Every alarm sound runs on threads of its own (decoding, the sound server's connection),
    // and the C library gives each new thread a heap area of its own that keeps what was freed
    // in it: the resident size grew with every alarm fired while the live heap did not. Two
    // areas are plenty for a program that is idle nearly always.
    mallopt(M_ARENA_MAX, 2);
    // The log starts before the application object, so that nothing Qt says while it starts
    // reaches the terminal.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString executablePath = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    TAppFrame frame;
    frame.Initialize(
        LocateAppFiles(BuiltLayout, executablePath, QProcessEnvironment::systemEnvironment()));
    if (HelpRequested(arguments)) {
        std::fputs(qPrintable(CommandLineHelp(frame)), stdout);
        return 0;
    }
    const bool debugLogging = FindCmdLineSwitch(arguments, QStringLiteral("DEBUG"));
    // A portable folder is the user's to prepare; the XDG folders are the program's to make.
    if (debugLogging && BuiltLayout == TLayout::Installed)
        MakePrivateFolder(frame.Paths.LogFolder);
    InitLog(frame.Paths.LogFolder, debugLogging);
    qInstallMessageHandler(LogQtMessage);
    ReadHandoffSwitches(frame, arguments);
    if (frame.Handoff.Uninstall)
        DisableAutostart(
            AutostartSetupFromEnvironment(executablePath, DesktopLinux().StorePackaged()));

    // A second start hands its command to the running instance and ends before it opens
    // anything of its own, as does "CLOSE" when nothing runs.
    const std::unique_ptr<InstanceChannel> instances = CreateInstanceChannel(executablePath);
    // Without a meeting point a start can neither reach a running copy nor be reached by the
    // next one: the user hears of it, and "CLOSE", which cannot have closed anything, fails.
    const QString handoffProblem = instances->Unavailable();
    if (!handoffProblem.isEmpty())
        std::fprintf(stderr, "%s: starts of this program cannot reach each other: %s\n",
                     qPrintable(ProductName()), qPrintable(handoffProblem));
    if (FindRunningInstances(frame, *instances, false))
        return 0;
    if (frame.Closing)
        return handoffProblem.isEmpty() ? 0 : 1;
    if (BuiltLayout == TLayout::Installed && !MakePrivateFolder(frame.Paths.SettingsFolder))
        WriteLog(QStringLiteral("Cannot make the settings folder ") + frame.Paths.SettingsFolder);

    // Without a display Qt would abort with its message in the log, which is off as a rule.
    if (const QString problem = DisplayUnavailable(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(ProductName()), qPrintable(problem));
        return 1;
    }

    TVelApplication app(argc, argv);
    // Dialogs of its own, made when needed: the handler may still run while the other locals
    // are destroyed, and only the settings outlive the application object.
    app.SetExceptionHandler([&frame](const QString& message) {
        TVelDialogs exceptionDialogs(&frame.AppIni);
        aeMainException(message, exceptionDialogs);
    });
    Q_INIT_RESOURCE(dawnbell);
    QApplication::setApplicationName(ProductName());
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON.svg")));

    const QScreen* screen = QGuiApplication::primaryScreen();
    LogSystemInfo(screen ? screen->size() : QSize());

    // Before any window and any message: every text the user sees comes from the table.
    SelectStartLanguage(Lang(), frame.Paths.LangsDir, frame.AppIni,
                        QLocale::system().uiLanguages());

    // Without its timers the program cannot ring: the only failure that ends the start.
    const std::unique_ptr<WaitableTimer> alarmTimer = CreateWaitableTimer(ProductName());
    const std::unique_ptr<WaitableTimer> wakeTimer =
        CreateWaitableTimer(ProductName() + QStringLiteral(" Wakeup"), frame.Paths.WakeHelper);
    if (!alarmTimer || !wakeTimer) {
        ShowSystemError(Lang().Translate(37, QStringLiteral("Timer is not created!")));
        return 1;
    }

    const Clock clock;
    GstAudioOutput audio;
    PulseSystemVolume volume;
    DesktopLinux desktop;
    const std::unique_ptr<DisplayServer> display = CreateDisplayServer();
    TVelDialogs dialogs(&frame.AppIni);
    const bool wakeClockAccepted = ProbeWakeTimers(frame.Paths.WakeHelper);
    const TPlatform platform{
        .SystemClock = clock,
        .Audio = audio,
        .OpenToneOutput = &OpenToneOutput,
        .Volume = volume,
        .AlarmTimer = *alarmTimer,
        .WakeTimer = *wakeTimer,
        // Probed at every start: whether this user may wake the computer can change between runs.
        .WakeTimersSupported = wakeClockAccepted,
        .WakeTimersAllowed = QueryWakeTimersAllowed(wakeClockAccepted),
        .Screen = *display,
        .Shell = desktop,
        .Dialogs = dialogs,
        .Instances = instances.get(),
        .Autostart = AutostartSetupFromEnvironment(executablePath, desktop.StorePackaged()),
    };

    // Made after the main window but declared before it, so that it outlives the scheduler
    // that fires into it.
    std::unique_ptr<TWakeupForm> wakeupForm;
    TMainForm mainForm(frame, platform);
    wakeupForm = MakeForm<TWakeupForm>(clock, *display);
    mainForm.SetWakeupForm(wakeupForm.get());

    TClockWatch clockWatch;
    QObject::connect(&clockWatch, &TClockWatch::SystemTimeChanged, mainForm.Scheduler(),
                     &TScheduler::SystemTimeChanged);
    TResumeWatch resumeWatch(QDBusConnection::systemBus());
    QObject::connect(&resumeWatch, &TResumeWatch::Resumed, mainForm.Scheduler(),
                     &TScheduler::ResumedFromSleep);
    SessionEndWatch sessionEnd;
    QObject::connect(&sessionEnd, &SessionEndWatch::QueryEndSession, &mainForm,
                     &TMainForm::SessionQueryEnd);
    QObject::connect(&sessionEnd, &SessionEndWatch::EndSession, &mainForm, &TMainForm::SessionEnd);

    mainForm.StartUp();
    if (frame.Handoff.AddAlarm) {
        // Posted, so that the editor opens once the event loop runs.
        QMetaObject::invokeMethod(
            &mainForm,
            [&mainForm] { mainForm.aeMainMessage(PostedHandoffMessage(WM_INSTANCE_ADDALARM)); },
            Qt::QueuedConnection);
    }
    // Without a tray to come back from, a hidden window would leave the user no way in.
    if (frame.AppIni.Read(Setting::TMainFormVisible) || !QSystemTrayIcon::isSystemTrayAvailable())
        mainForm.show();
    return QApplication::exec();
}
