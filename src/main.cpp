#include "app/AppFrame.h"
#include "app/Handoff.h"
#include "firing/Wakeup.h"
#include "platform/Display.h"
#include "platform/InstanceChannel.h"
#include "support/Clock.h"
#include "support/VelLib.h"
#include "support/VelLibLog.h"
#include "ui/Main.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {

// Qt's own diagnostics are for support cases: they go to the DEBUG log, never to the user's
// terminal.
void LogQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        WriteLog(QStringLiteral("Qt: ") + message);
}

} // namespace

int main(int argc, char** argv)
{
    // The log starts before the application object, so that nothing Qt says while it starts
    // reaches the terminal.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString executablePath = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    TAppFrame frame;
    frame.Initialize(executablePath.section(u'/', 0, -2));
    InitLog(frame.ExeFolder, FindCmdLineSwitch(arguments, QStringLiteral("DEBUG")));
    qInstallMessageHandler(LogQtMessage);
    ReadHandoffSwitches(frame, arguments);

    // A second start hands its command to the running instance and ends before it opens
    // anything of its own, as does "CLOSE" when nothing runs.
    const std::unique_ptr<InstanceChannel> instanceChannel = CreateInstanceChannel(executablePath);
    if (FindRunningInstances(frame, *instanceChannel, false) || frame.Closing)
        return 0;

    QApplication app(argc, argv);
    Q_INIT_RESOURCE(dawnbell);
    QApplication::setApplicationName(QStringLiteral("Dawnbell"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON.svg")));

    const QScreen* screen = QGuiApplication::primaryScreen();
    LogSystemInfo(screen ? screen->size() : QSize());

    Clock clock;
    // Made after the main window but declared before it, so that they outlive the scheduler
    // that fires into them.
    std::unique_ptr<DisplayServer> display;
    std::unique_ptr<TWakeupForm> wakeupForm;
    TMainForm mainForm(frame, clock, instanceChannel.get());
    display = CreateDisplayServer();
    wakeupForm = MakeForm<TWakeupForm>(clock, *display);
    mainForm.SetWakeupForm(wakeupForm.get());
    mainForm.StartUp();
    if (frame.Handoff.AddAlarm) {
        // Posted, so that the editor opens once the event loop runs.
        QMetaObject::invokeMethod(
            &mainForm, [&mainForm] { mainForm.aeMainMessage(PostedHandoffMessage(WM_INSTANCE_ADDALARM)); },
            Qt::QueuedConnection);
    }
    // Without a tray to come back from, a hidden window would leave the user no way in.
    if (frame.AppIni.ReadBool(QStringLiteral("TMainFormVisible"), true) ||
        !QSystemTrayIcon::isSystemTrayAvailable())
        mainForm.show();
    return QApplication::exec();
}
