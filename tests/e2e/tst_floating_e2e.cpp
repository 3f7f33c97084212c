#include "PortableProgram.h"
#include "TestSupport.h"
#include "XDisplay.h"
#include "alarms/AlarmLine.h"
#include "app/AppIniClass.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <csignal>

using namespace std::chrono;

namespace {

const QColor LightHotFill(0xE5, 0xF3, 0xFF);
const QColor LightAccentFill(0xFF, 0xEA, 0xBF);

QString Xdotool(const QStringList& arguments)
{
    return RunTool(QStringLiteral("xdotool"), arguments);
}

/// @return the window's place on the screen, from the X server
QRect WindowRect(const QString& window)
{
    const QString shell = Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    const auto number = [&shell](const char* name) {
        const auto match = QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(name))).match(shell);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return {number("X"), number("Y"), number("WIDTH"), number("HEIGHT")};
}

/// @return the window's pixels as the X server shows them
QImage Grab(const QString& window)
{
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), window, QStringLiteral("png:-")});
    if (!import.waitForFinished(10000))
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

QColor Background(const QImage& image)
{
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, 2);
}

/// @return how many rows of the image's inner part hold text: pixels far from the background
int TextRows(const QImage& image)
{
    const QColor background = Background(image);
    int first = -1;
    int last = -1;
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 18; x < image.width() - 18; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
                    std::abs(pixel.blue() - background.blue()) > 200) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

QString WindowState(const QString& window)
{
    return RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
}

void Press(const QPoint& at)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("mousedown"), QStringLiteral("1")});
}

void MoveTo(const QPoint& at)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

void Release()
{
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

/// Drags with the left button from one point to another in a few steps, as a hand would.
void DragBy(const QPoint& from, const QPoint& offset)
{
    Press(from);
    for (int step = 1; step <= 4; ++step)
        MoveTo(from + offset * step / 4);
    Release();
}

} // namespace

// The floating clock in the real program on a real X server: where it appears, how the mouse
// moves, resizes and clicks it, how it blinks for a ringing alarm, and that it keeps its place
// and its stay-on-top choice across a restart.
class TestFloatingE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPortableProgram> fProgram;

    void Prepare(const QStringList& alarms)
    {
        fProgram = std::make_unique<TPortableProgram>();
        TAppIni ini;
        ini.SetFileName(fProgram->IniPath());
        QVERIFY(ini.WriteBool(QStringLiteral("FirstStarted"), true));
        QVERIFY(ini.WriteBool(QStringLiteral("TMainFormVisible"), false));
        QVERIFY(ini.WriteBool(QStringLiteral("ShowFloatingWindow"), true));
        QVERIFY(ini.WriteBool(QStringLiteral("LightTheme"), true));
        QVERIFY(ini.WriteList(QStringLiteral("Alarms"), alarms));
    }

    QString ClockWindow()
    {
        const QStringList windows =
            VisibleWindows(fProgram->Process().processId(), QStringLiteral("^Dawnbell Clock$"));
        return windows.size() == 1 ? windows.first() : QString();
    }

    QStringList MainWindows()
    {
        return VisibleWindows(fProgram->Process().processId(), QStringLiteral(" - Dawnbell$"));
    }

    QStringList AlarmWindows()
    {
        QStringList windows = VisibleWindows(fProgram->Process().processId(), QStringLiteral("^Dawnbell$"));
        // The tray icon's window bears the program's name too; it is icon-sized.
        windows.removeIf([](const QString& window) { return WindowRect(window).width() < 100; });
        return windows;
    }

    int VisibleWindowCount()
    {
        return int(Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                            QString::number(fProgram->Process().processId())})
                       .split(u'\n', Qt::SkipEmptyParts)
                       .size());
    }

    /// Opens the clock's menu with a right click and waits for it.
    void OpenMenu(const QString& clock)
    {
        const int before = VisibleWindowCount();
        ClickAt(WindowRect(clock).center(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(VisibleWindowCount() > before, 10000);
    }

    /// Waits until the program has handled every input so far: its menu opens on a right
    /// click, then goes again.
    void SyncWithProgram(const QString& clock)
    {
        const int before = VisibleWindowCount();
        OpenMenu(clock);
        Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_COMPARE_WITH_TIMEOUT(VisibleWindowCount(), before, 10000);
    }

    QString WaitForClock()
    {
        QString clock;
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!(clock = ClockWindow()).isEmpty(), 20000); }();
        return clock;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs the X server that scripts/test starts (DISPLAY is unset)");
    }

    void cleanup()
    {
        if (fProgram && fProgram->Process().state() != QProcess::NotRunning)
            fProgram->Signal(SIGTERM);
        fProgram.reset();
    }

    void theMouseDragsResizesAndClicks()
    {
        Prepare({});
        QVERIFY(fProgram->Start());
        const QString clock = WaitForClock();
        QVERIFY(!clock.isEmpty());
        // First start: the lower right corner of the screen, on top of other windows, and not
        // in the taskbar.
        QTRY_COMPARE_WITH_TIMEOUT(WindowRect(clock), QRect(1280 - 140, 800 - 70, 140, 70), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(WindowState(clock).contains(QStringLiteral("_NET_WM_STATE_ABOVE")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            WindowState(clock).contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(Background(Grab(clock)), LightHotFill, 10000);

        // A drag moves the clock by the pointer's way, and the release that ends it is no click.
        DragBy(QPoint(1280 - 70, 800 - 35), QPoint(-300, -200));
        QTRY_COMPARE_WITH_TIMEOUT(WindowRect(clock), QRect(1280 - 140 - 300, 800 - 70 - 200, 140, 70), 10000);
        SyncWithProgram(clock);
        QVERIFY(MainWindows().isEmpty());
        // A click without a drag opens the main window.
        ClickAt(WindowRect(clock).center(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows().size(), 1, 10000);

        // The grip resizes the clock, and the text grows with it and shrinks again.
        const QRect before = WindowRect(clock);
        const int smallText = TextRows(Grab(clock));
        QVERIFY(smallText > 0);
        const QPoint grip = before.bottomRight() - QPoint(5, 5);
        MoveTo(before.center());
        DragBy(grip, QPoint(200, 100));
        QTRY_COMPARE_WITH_TIMEOUT(WindowRect(clock).size(), before.size() + QSize(200, 100), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(TextRows(Grab(clock)) > smallText * 3 / 2, 10000);
        MoveTo(WindowRect(clock).center());
        DragBy(WindowRect(clock).bottomRight() - QPoint(5, 5), QPoint(-600, -600));
        QTRY_COMPARE_WITH_TIMEOUT(WindowRect(clock).size(), QSize(70, 30), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(TextRows(Grab(clock)) < smallText, 10000);
        QCOMPARE(WindowRect(clock).topLeft(), before.topLeft());

        QVERIFY(fProgram->Signal(SIGTERM));
        QCOMPARE(fProgram->Process().exitCode(), 0);
        QCOMPARE(fProgram->Output(), QString());
    }

    void aRingingAlarmBlinksUntilTheClockIsClicked()
    {
        const Clock clock;
        const LocalSeconds due = clock.Now() + 5s;
        TAlarmRecord alarm;
        alarm.Date = floor<days>(due);
        alarm.Time = due - floor<days>(due);
        alarm.RepeatKind = rkOneTime;
        alarm.Label = QStringLiteral("Tea is ready");
        alarm.Sound.clear();
        alarm.VolumeOn = false;
        Prepare({EncodeAlarmLine(alarm)});
        QVERIFY(fProgram->Start());
        const QString window = WaitForClock();
        QVERIFY(!window.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!AlarmWindows().isEmpty(), 20000);

        // Both colours come and go while the alarm rings.
        QSet<QRgb> seen;
        QTRY_VERIFY_WITH_TIMEOUT((seen.insert(Background(Grab(window)).rgb()),
                                  seen.contains(LightHotFill.rgb()) && seen.contains(LightAccentFill.rgb())),
                                 15000);

        // A click answers the alarm: the notification goes, the blinking ends, and the main
        // window stays hidden.
        ClickAt(WindowRect(window).center(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(AlarmWindows().isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(Background(Grab(window)), LightHotFill, 10000);
        SyncWithProgram(window);
        QVERIFY(MainWindows().isEmpty());
        for (int grab = 0; grab < 3; ++grab)
            QCOMPARE(Background(Grab(window)), LightHotFill);

        QVERIFY(fProgram->Signal(SIGTERM));
        QCOMPARE(fProgram->Process().exitCode(), 0);
    }

    void placeAndStayOnTopSurviveARestart()
    {
        Prepare({});
        QVERIFY(fProgram->Start());
        QString clock = WaitForClock();
        QVERIFY(!clock.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(WindowRect(clock).topLeft(), QPoint(1280 - 140, 800 - 70), 10000);
        DragBy(QPoint(1280 - 70, 800 - 35), QPoint(-500, -400));
        const QRect moved(1280 - 140 - 500, 800 - 70 - 400, 140, 70);
        QTRY_COMPARE_WITH_TIMEOUT(WindowRect(clock), moved, 10000);

        // "Stay on top", the first item of the clock's menu, switched off.
        OpenMenu(clock);
        Xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(!(clock = ClockWindow()).isEmpty() &&
                                     !WindowState(clock).contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(fProgram->IniValue(QStringLiteral("FloatingOnTop")), QStringLiteral("0"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(fProgram->IniValue(QStringLiteral("TFloatingFormLeft")),
                                  QString::number(moved.left()), 10000);
        QVERIFY(fProgram->Signal(SIGTERM));

        QVERIFY(TPortableProgram::RestartIn(*fProgram));
        clock = WaitForClock();
        QVERIFY(!clock.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(WindowRect(clock), moved, 10000);
        QVERIFY(!WindowState(clock).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    }
};

QTEST_GUILESS_MAIN(TestFloatingE2E)
#include "tst_floating_e2e.moc"
