// The notification window on a real X server without a window manager: it appears centred,
// above the window that was there before, takes the focus, and gives it back when closed. The
// test starts its own X server and session bus, so no other window or screen saver interferes.
#include "TestSupport.h"
#include "alarms/AlarmLine.h"
#include "firing/Wakeup.h"
#include "platform/DisplayLinux.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono;

namespace {
/// A server process that reports its address on a pipe (Xvfb -displayfd, dbus-daemon
/// --print-address); stopped by its process id.
class TServerProcess
{
public:
    /// Starts the program; "@FD" in an argument is replaced by the pipe's descriptor.
    explicit TServerProcess(std::vector<std::string> args)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        for (auto& arg : args)
            if (const auto at = arg.find("@FD"); at != std::string::npos)
                arg.replace(at, 3, std::to_string(pipeFds[1]));
        fPid = fork();
        if (fPid == 0) {
            close(pipeFds[0]);
            std::vector<char*> argv;
            for (auto& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        pollfd ready{pipeFds[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 15000) == 1 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
            Address += c;
        close(pipeFds[0]);
    }
    ~TServerProcess()
    {
        if (fPid <= 0)
            return;
        kill(fPid, SIGTERM);
        waitpid(fPid, nullptr, 0);
    }
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    std::string Address;

private:
    pid_t fPid = -1;
};

/// Keeps a temporary folder for inspection when the test that made it failed.
struct TKeepOnFailure
{
    QTemporaryDir& Dir;
    ~TKeepOnFailure()
    {
        if (QTest::currentTestFailed())
            Dir.setAutoRemove(false);
    }
};

/// Stands in for the desktop's screen saver and counts the activity reports it gets.
class TScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    int Reports = 0;

public slots:
    void SimulateUserActivity() { ++Reports; }
};

QString Line()
{
    TAlarmRecord alarm;
    alarm.Time = hours(7) + minutes(30);
    alarm.Label = QStringLiteral("Wake up");
    alarm.MonitorOn = true;
    alarm.VolumeOn = false;
    return EncodeAlarmLine(alarm);
}

class TestWakeupX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        fClock.SetLocal(LocalAt(2026, 12, 12, 7, 30));
        fDisplay = CreateDisplayServer();
    }

    void WindowAppearsAboveAndHandsTheFocusBack()
    {
        QWidget other;
        QPalette red = other.palette();
        red.setColor(QPalette::Window, Qt::red);
        other.setPalette(red);
        other.setAutoFillBackground(true);
        other.setGeometry(QGuiApplication::primaryScreen()->geometry());
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QTRY_COMPARE(fDisplay->ActiveWindow(), DisplayServer::WindowId(other.winId()));

        auto form = MakeForm<TWakeupForm>(fClock, *fDisplay);
        form->tmrMonitorOn->setInterval(10);
        form->ShowAlarm(Line());
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->PrevForegroundWindow, DisplayServer::WindowId(other.winId()));
        QTRY_COMPARE(fDisplay->ActiveWindow(), DisplayServer::WindowId(form->winId()));
        QTRY_COMPARE(form->focusWidget(), form->btnOK);

        const QRect work = form->screen()->availableGeometry();
        const QRect frame = form->frameGeometry();
        QVERIFY(work.contains(frame));
        QVERIFY(qAbs(frame.center().x() - work.center().x()) <= 1);
        QVERIFY(qAbs(frame.center().y() - work.center().y()) <= 1);

        // What the screen shows: the window's white face over the red one. The screenshot stays
        // in the temporary folder when the test fails.
        QTemporaryDir shots;
        const TKeepOnFailure keep(shots);
        QTRY_VERIFY(
            ScreenShows(form->mapToGlobal(QPoint(4, 4)), form->palette().color(QPalette::Base)));
        const QImage screen = form->screen()->grabWindow(0).toImage();
        const QString shot = shots.filePath(QStringLiteral("wakeup.png"));
        QVERIFY(screen.save(shot));
        qInfo("screenshot %s", qPrintable(shot));
        QCOMPARE(screen.pixelColor(form->mapToGlobal(QPoint(4, 4))),
                 form->palette().color(QPalette::Base));
        QCOMPARE(screen.pixelColor(frame.topLeft() - QPoint(10, 10)), QColor(Qt::red));
        const QPoint okCentre = form->btnOK->mapToGlobal(form->btnOK->rect().center());
        QVERIFY(screen.pixelColor(okCentre) != QColor(Qt::red));
        if (qEnvironmentVariableIsSet("DAWNBELL_KEEP_SCREENSHOT"))
            shots.setAutoRemove(false);

        // The screen saver heard of the alarm at once and on five ticks after.
        QTRY_COMPARE(fScreenSaver.Reports, 6);

        form->btnOK->click();
        QVERIFY(!form->isVisible());
        QTRY_COMPARE(fDisplay->ActiveWindow(), DisplayServer::WindowId(other.winId()));
    }

    void ClickOnTheDesktopAlertEndsTheAlarm()
    {
        auto form = MakeForm<TWakeupForm>(fClock, *fDisplay);
        int soundStops = 0;
        form->Hooks.StopSound = [&soundStops] { ++soundStops; };
        TAlarmRecord alarm = DecodeAlarmLine(Line(), fClock);
        alarm.ShowMessage = false;
        alarm.MonitorOn = false;
        form->ShowAlarm(EncodeAlarmLine(alarm));
        QVERIFY(!form->isVisible());
        QCOMPARE(form->VelAlert->Alerts().size(), std::size_t(1));
        TDesktopAlertWindow* alert = form->VelAlert->Alerts().front();
        QVERIFY(QTest::qWaitForWindowExposed(alert));

        const QRect work = alert->screen()->availableGeometry();
        const QRect place = alert->frameGeometry();
        QVERIFY(work.contains(place));
        QVERIFY(work.right() - place.right() < 50);
        QVERIFY(work.bottom() - place.bottom() < 50);

        // A real pointer click through the X server, as the user gives it.
        const QPoint target = alert->lblText->mapToGlobal(alert->lblText->rect().center());
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("mousemove"), QString::number(target.x()),
                                    QString::number(target.y()), QStringLiteral("click"),
                                    QStringLiteral("1")}),
                 0);
        QTRY_VERIFY(!form->AlarmActive);
        QCOMPARE(soundStops, 1);
        QVERIFY(form->VelAlert->Alerts().empty());
    }

    void ActivatingAWindowThatIsGoneDoesNothing()
    {
        QWidget keeper;
        keeper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&keeper));
        keeper.activateWindow();
        QTRY_COMPARE(fDisplay->ActiveWindow(), DisplayServer::WindowId(keeper.winId()));

        auto gone = std::make_unique<QWidget>();
        gone->show();
        QVERIFY(QTest::qWaitForWindowExposed(gone.get()));
        const auto id = DisplayServer::WindowId(gone->winId());
        gone.reset();
        // The X error of the vanished window must neither end the program nor move the focus.
        fDisplay->ActivateWindow(id);
        fDisplay->ActivateWindow(0);
        QCOMPARE(fDisplay->ActiveWindow(), DisplayServer::WindowId(keeper.winId()));
    }

public:
    bool RegisterScreenSaver()
    {
        auto bus = QDBusConnection::sessionBus();
        return bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")) &&
               bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &fScreenSaver,
                                  QDBusConnection::ExportAllSlots);
    }

private:
    static bool ScreenShows(QPoint place, const QColor& colour)
    {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return screen.pixelColor(place) == colour;
    }

    TSettableClock fClock;
    std::unique_ptr<DisplayServer> fDisplay;
    TScreenSaver fScreenSaver;
};
} // namespace

int main(int argc, char** argv)
{
    TServerProcess x(
        {"Xvfb", "-displayfd", "@FD", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    TServerProcess bus({"dbus-daemon", "--session", "--nofork", "--print-address=@FD"});
    if (x.Address.empty() || bus.Address.empty()) {
        fprintf(stderr, "could not start Xvfb or dbus-daemon\n");
        return 1;
    }
    setenv("DISPLAY", (":" + x.Address).c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    TestWakeupX11 test;
    if (!test.RegisterScreenSaver()) {
        fprintf(stderr, "could not stand in for the screen saver\n");
        return 1;
    }
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wakeup_x11.moc"
