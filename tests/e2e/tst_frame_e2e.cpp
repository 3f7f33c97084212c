/*
 * Runs the built program as a child process on the test X server, steers it with xdotool, xprop,
 * xwininfo and import, and checks the exit code, terminal output, log and INI values it leaves in
 * its own folder. Each test makes its own TPortableProgram, starts it and waits for its main
 * window, found by title pattern and process id. It then ends the program with a signal or the
 * Exit command before checking what was saved. Several tests call RestartIn on the same program so
 * that a second start reads what the first one wrote. The no-display rows instead run the binary
 * to its end with a trimmed environment.
 */
#include "PortableProgram.h"
#include "TestSupport.h"
#include "XDisplay.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <unistd.h>

// The real program on a real X server with a tray host: start-up, the tray icon, showing and
// hiding, the lazy placement save, and the orderly end on a signal or the Exit command.
class TestFrameE2E : public QObject
{
    Q_OBJECT

    static QString MainWindowTitle() { return QStringLiteral(" - Dawnbell$"); }

    // Only windows of this program's process whose title ends in " - Dawnbell" count, so other
    // windows on the display never match.
    static QStringList MainWindows(TPortableProgram& program)
    {
        return VisibleWindows(program.Process().processId(), MainWindowTitle());
    }

private slots:
    // Fails the whole case rather than skipping, since every test here needs the display.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL(
                "needs the X server with a tray host that scripts/test starts (DISPLAY is unset)");
    }

    void startShowsWindowAndTrayIconWithoutWarnings()
    {
        TPortableProgram program;
        QVERIFY(program.Start());
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!TrayIconRect(QStringLiteral("dawnbell")).isEmpty(), 10000);
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormVisible")), QStringLiteral("1"));
        // An exit code of 0 after SIGTERM shows that the program ends in order on the signal.
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
        // Nothing may reach the terminal during an ordinary start and end.
        QCOMPARE(program.Output(), QString());
        // Qt's warnings go to the log, which the program keeps when started with -DEBUG.
        QVERIFY(ReadFileBytes(QDir(program.Folder()).filePath(QStringLiteral("Log.txt")))
                    .contains("Version: "));
        QCOMPARE(program.UnexpectedLogWarnings(), QStringList());
    }

    void movedWindowIsSavedLazilyAndOnTermination()
    {
        TPortableProgram program;
        QVERIFY(program.Start());
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        const QString window = MainWindows(program).first();
        // The X server moves the window to 210,160; the program saves the place lazily, so the
        // check polls for up to 10 s.
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), window,
                                            QStringLiteral("210"), QStringLiteral("160")});
        QTRY_COMPARE_WITH_TIMEOUT(program.IniValue(QStringLiteral("TMainFormLeft")),
                                  QStringLiteral("210"), 10000);
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormTop")), QStringLiteral("160"));

        // SIGTERM follows the resize at once, with no wait, so the width and height read below can
        // only come from the save made at termination.
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), window,
                                            QStringLiteral("500"), QStringLiteral("380")});
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
        // The end saves at once, without waiting for the lazy save.
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormWidth")), QStringLiteral("500"));
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormHeight")), QStringLiteral("380"));
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormVisible")), QStringLiteral("1"));

        TPortableProgram::RestartIn(program);
        // The second start must restore both the saved place and the saved size, read back from
        // xdotool's text.
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        const QString geometry =
            RunTool(QStringLiteral("xdotool"),
                    {QStringLiteral("getwindowgeometry"), MainWindows(program).first()});
        QVERIFY2(geometry.contains(QStringLiteral("Position: 210,160")), qPrintable(geometry));
        QVERIFY2(geometry.contains(QStringLiteral("Geometry: 500x380")), qPrintable(geometry));
        QVERIFY(program.Signal(SIGINT));
    }

    void trayTogglesTheWindowAndHiddenStaysHiddenAcrossARestart()
    {
        TPortableProgram program;
        QVERIFY(program.Start());
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        QRect icon;
        QTRY_VERIFY_WITH_TIMEOUT(!(icon = TrayIconRect(QStringLiteral("dawnbell"))).isEmpty(),
                                 10000);
        // A left click on the tray icon hides the shown window, and the hidden state is written at
        // once.
        ClickAt(icon.center(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 0, 10000);
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormVisible")), QStringLiteral("0"));
        // SIGHUP also ends the program, and the saved hidden state stays at 0.
        QVERIFY(program.Signal(SIGHUP));
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormVisible")), QStringLiteral("0"));

        TPortableProgram::RestartIn(program);
        QTRY_VERIFY_WITH_TIMEOUT(!(icon = TrayIconRect(QStringLiteral("dawnbell"))).isEmpty(),
                                 15000);
        // After the restart only the tray icon comes up; the main window stays hidden until the
        // icon is clicked.
        QVERIFY(MainWindows(program).isEmpty());
        ClickAt(icon.center(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 10000);
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormVisible")), QStringLiteral("1"));

        // Exit from the tray menu: the last item of the menu.
        ClickAt(icon.center(), 3);
        // The open tray menu is one more visible window of the process, so more than one visible
        // window means the menu is up and ready for keys.
        QTRY_VERIFY_WITH_TIMEOUT(
            VisibleWindows(program.Process().processId(), QStringLiteral(".*")).size() > 1, 10000);
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
        // Exit ends the program by itself, so the test waits for it instead of sending a signal.
        QVERIFY(program.Process().waitForFinished(10000));
        QCOMPARE(program.Process().exitCode(), 0);
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormVisible")), QStringLiteral("1"));
        // The Exit path saves the placement as well, so the left edge is present.
        QVERIFY(!program.IniValue(QStringLiteral("TMainFormLeft")).isNull());
    }

    // Without any sound output the program warns at start; ticked "Don't show again", the
    // warning stays away from then on.
    void aWarningTickedNotToShowAgainStaysAwayAfterARestart()
    {
        TPortableProgram program;
        QProcessEnvironment silent;
        // PULSE_SERVER points at a socket path that does not exist, so the program finds no sound
        // output and warns.
        silent.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nowhere/pulse/native"));
        const auto messages = [&program] {
            // Warning windows have a title that starts with "Dawnbell" followed by a space and a
            // digit.
            return VisibleWindows(program.Process().processId(), QStringLiteral("^Dawnbell \\d"));
        };
        QVERIFY(program.Start({}, silent));
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(messages().size(), 1, 10000);
        // From OK to the check box, tick it, and answer.
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), messages().first(),
                 QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("space"),
                 QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(messages().isEmpty(), 10000);
        // The ticked warning is recorded in the INI as one excepted message.
        QVERIFY(program.IniValue(QStringLiteral("ExceptMessageListCount")) == QStringLiteral("1"));
        QVERIFY(program.Signal(SIGTERM));

        // The second start uses -DEBUG, so that the log is written and the test can wait on its
        // line.
        QVERIFY(program.Start({QStringLiteral("-DEBUG")}, silent));
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        // The check that would warn has run once the log says it did.
        QTRY_VERIFY_WITH_TIMEOUT(
            ReadFileBytes(QDir(program.Folder()).filePath(QStringLiteral("Log.txt")))
                .contains("Message Form Create"),
            10000);
        // Checked only after the log line appears, so an empty list means the warning was passed
        // over, not that it is still to come.
        QVERIFY(messages().isEmpty());
        QVERIFY(program.Signal(SIGTERM));
    }

    void theFirstStartIsCentredOnTheScreen()
    {
        TPortableProgram program;
        QVERIFY(program.Start());
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        const QString geometry = RunTool(QStringLiteral("xwininfo"),
                                         {QStringLiteral("-id"), MainWindows(program).first()});
        // A field missing from xwininfo's text gives -1 and so a centre far from the screen's
        // centre.
        const auto number = [&geometry](const char* name) {
            const auto match =
                QRegularExpression(QStringLiteral("%1: +(-?\\d+)").arg(QLatin1String(name)))
                    .match(geometry);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        // The centre is the absolute upper-left corner plus half the size; a 400 x 300 window at
        // 440,250 gives 640,400.
        const QPoint centre(number("Absolute upper-left X") + number("Width") / 2,
                            number("Absolute upper-left Y") + number("Height") / 2);
        // The screen is 1280 x 800; the tray host takes a little at the top.
        QVERIFY2(qAbs(centre.x() - 640) <= 20 && qAbs(centre.y() - 400) <= 40,
                 qPrintable(geometry));
        QVERIFY(program.Signal(SIGTERM));
    }

    void stayOnTopReachesTheXServer()
    {
        TPortableProgram program;
        // The INI is written by hand before the start, with a [Main] section and CRLF line ends.
        WriteFileBytes(program.IniPath(), "[Main]\r\nStayOnTop=1\r\n");
        QVERIFY(program.Start());
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        // The window comes up first; its state follows in separate requests.
        const QString window = MainWindows(program).first();
        QString state;
        // Polls until both atoms are present, and prints the last xprop text if they are not.
        QTRY_VERIFY2_WITH_TIMEOUT(
            (state = RunTool(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")}))
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")) &&
                state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")),
            qPrintable(state), 10000);
        QVERIFY(program.Signal(SIGTERM));
    }

    // Night Mode chosen from the Options menu with the keyboard, and the next start is dark.
    void nightModeIsKeptAcrossARestart()
    {
        TPortableProgram program;
        QVERIFY(program.Start());
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        const auto windowColour = [&program] {
            // value(0) yields an empty window id when no main window is visible, and the image
            // then fails to load.
            const QString window = MainWindows(program).value(0);
            const QString file = QDir(program.Folder()).filePath(QStringLiteral("window.png"));
            RunTool(QStringLiteral("import"), {QStringLiteral("-window"), window, file});
            const QImage image(file);
            // The bottom panel, left of its frame: the window's own colour.
            return image.isNull() ? QColor() : image.pixelColor(2, image.height() - 3);
        };
        // Above 128 counts as light before the switch; after it, below 100 counts as dark.
        QTRY_VERIFY_WITH_TIMEOUT(windowColour().lightness() > 128, 10000);
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                            MainWindows(program).first(), QStringLiteral("key"),
                                            QStringLiteral("alt+o"), QStringLiteral("n")});
        // The choice is saved at once, before any restart.
        QTRY_COMPARE_WITH_TIMEOUT(program.IniValue(QStringLiteral("LightTheme")),
                                  QStringLiteral("0"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(windowColour().lightness() < 100, 10000);
        QVERIFY(program.Signal(SIGTERM));

        TPortableProgram::RestartIn(program);
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(windowColour().lightness() < 100, 10000);
        QVERIFY(program.Signal(SIGTERM));
    }

    // Without a display there is no window to tell the user anything in: the terminal hears
    // one line and the start fails, before anything is written. A hand-off needs no display.
    void withoutADisplayTheStartSaysSoAndFails_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addRow("no display named") << QString() << QStringList() << 1
                                          << "Dawnbell: no display to show the program on (DISPLAY "
                                             "and WAYLAND_DISPLAY are unset)\n";
        QTest::addRow("a display that does not answer")
            << ":254" << QStringList() << 1 << "Dawnbell: the display :254 cannot be opened\n";
        QTest::addRow("CLOSE with nothing running needs none")
            << QString() << QStringList{QStringLiteral("-CLOSE")} << 0 << QString();
    }
    void withoutADisplayTheStartSaysSoAndFails()
    {
        QFETCH(QString, display);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        // Starts from the test's own environment, removes every variable that chooses a display,
        // and sets DISPLAY only for rows that name one.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        TPortableProgram program;
        // RunToEnd waits for the binary to finish instead of going through Start.
        const TRun run = RunToEnd(program.Binary(), arguments, environment);
        QVERIFY(run.Ended);
        QCOMPARE(run.ExitCode, exitCode);
        QCOMPARE(run.Output, output);
        // Afterwards the folder holds only the program binary, which shows that nothing was
        // written.
        QCOMPARE(QDir(program.Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("dawnbell")});
    }

    // A platform the user chose is Qt's to open; when Qt gives up, its reason reaches the
    // terminal as one line.
    void aFatalErrorOfQtReachesTheTerminal()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The xcb platform is forced with no DISPLAY, so Qt itself fails to open it.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        TPortableProgram program;
        const TRun run = RunToEnd(program.Binary(), {}, environment);
        // Qt's fatal error does not end the run normally, so Ended is false, but the output is
        // still a single line that begins with the program's name.
        QVERIFY(!run.Ended);
        QVERIFY2(run.Output.startsWith(QStringLiteral("Dawnbell: ")), qPrintable(run.Output));
        QCOMPARE(run.Output.count(u'\n'), 1);
        QVERIFY(run.Output.endsWith(u'\n'));
    }

    void unwritableFolderRunsOnDefaultsWithoutComplaint()
    {
        // Root is needed because RunAsNobody starts the program as another user.
        if (geteuid() != 0)
            QSKIP("needs root to run the program as another user");
        TPortableProgram program;
        // The owner keeps full rights; others may read and enter the folder but not write, so the
        // program cannot create its INI there.
        QFile::setPermissions(program.Folder(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::ExeOther);
        program.RunAsNobody();
        QVERIFY(program.Start());
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
        // The program runs on its defaults and leaves no INI file behind.
        QVERIFY(!QFile::exists(program.IniPath()));
        QCOMPARE(program.Output(), QString());
    }
};

QTEST_GUILESS_MAIN(TestFrameE2E)
#include "tst_frame_e2e.moc"
