/*
 * Runs copies of the built program as child processes and checks how each start finds a running
 * copy through the instance socket that InstanceSocketPath derives from the binary's canonical
 * path. The helpers read that socket path, the copy's Log.txt, its visible main windows and a
 * file's permission bits. initTestCase points XDG_RUNTIME_DIR and XDG_CACHE_HOME at the test's own
 * temporary folders, so sockets land there unless a data row overrides them with TScopedVariable.
 * Tests wait with QTRY macros for the socket file, a log line or a settings value rather than for
 * fixed times, and end each instance still running with SIGTERM.
 */
#include "PortableProgram.h"
#include "ProcessSignal.h"
#include "SocketClient.h"
#include "TestSupport.h"
#include "XDisplay.h"
#include "app/Handoff.h"
#include "platform/InstanceChannelLinux.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QProcessEnvironment Offscreen()
{
    // Starts empty and holds only the platform variable; the test that needs a full environment
    // merges it into the system one instead.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

QString SocketOf(const QString& binary)
{
    // canonicalFilePath resolves links and gives an empty string for a missing file, so the binary
    // must already be in place when this is called.
    return InstanceSocketPath(QFileInfo(binary).canonicalFilePath());
}

QString LogText(const TPortableProgram& program)
{
    // The log is only looked at by tests that start the program with -DEBUG.
    return QString::fromUtf8(
        ReadFileBytes(QDir(program.Folder()).filePath(QStringLiteral("Log.txt"))));
}

QStringList MainWindows(TPortableProgram& program)
{
    // The pattern is a regular expression anchored at the end, so only windows whose title ends
    // with " - Dawnbell" and that belong to this process count.
    return VisibleWindows(program.Process().processId(), QStringLiteral(" - Dawnbell$"));
}

int FileMode(const QString& path)
{
    // Zero-initialised so nothing stale is read if stat fails.
    struct stat info
    {
    };
    // Masks to the permission, setuid, setgid and sticky bits, so a private folder reads as 0700
    // (448); a path that cannot be read gives -1, which fails any mode comparison.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// Real processes of the built program, each copy in its own portable folder: a second start
// hands its command to the running one and ends; copies started together end as one.
class TestInstanceE2E : public QObject
{
    Q_OBJECT

    QTemporaryDir fRuntime;
    // Both folders live as long as the test object, so the paths put into the environment in
    // initTestCase stay valid for every test.
    QTemporaryDir fCache;

    // Starts the program on the real display with its main window hidden, so that showing it
    // is something a message can be seen to do; waits until it listens for other starts.
    void StartHidden(TPortableProgram& program, const QStringList& arguments)
    {
        // Written before Start so the program reads it on startup: a UTF-8 byte order mark, CRLF
        // line ends and a hidden main form.
        WriteFileBytes(program.IniPath(), "\xEF\xBB\xBF[Main]\r\nTMainFormVisible=0\r\n");
        QVERIFY(program.Start(arguments));
        // The socket file appearing is the sign that this copy listens for later starts.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(SocketOf(program.Binary())), 15000);
        // Waiting for the tray icon as well makes sure the copy is fully up, so an empty window
        // list below means hidden rather than not yet drawn.
        QTRY_VERIFY_WITH_TIMEOUT(!TrayIconRect(QStringLiteral("dawnbell")).isEmpty(), 10000);
        QVERIFY(MainWindows(program).isEmpty());
    }

    // Static because it uses no fields; offscreen copies have no tray, so only the socket is
    // awaited.
    static void StartOffscreen(TPortableProgram& program, const QStringList& arguments = {})
    {
        QVERIFY(program.Start(arguments, Offscreen()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(SocketOf(program.Binary())), 15000);
    }

private slots:
    void initTestCase()
    {
        // A failure rather than a skip, since the display is part of the expected test setup.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL(
                "needs the X server with a tray host that scripts/test starts (DISPLAY is unset)");
        QVERIFY(fRuntime.isValid());
        QVERIFY(fCache.isValid());
        // InstanceSocketPath in this process reads these variables too, which is how SocketOf
        // predicts the path a started copy will use.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fRuntime.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(fCache.path()));
    }

    void plainSecondStartBringsTheFirstToTheFrontAndEnds()
    {
        TPortableProgram program;
        StartHidden(program, {});
        // RunToEnd waits for the second start to finish; exit 0 with no output means it handed its
        // command over.
        const TRun second = RunToEnd(program.Binary(), {});
        QVERIFY(second.Ended);
        QCOMPARE(second.ExitCode, 0);
        QCOMPARE(second.Output, QString());
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 10000);
        // The running copy records the now shown main form in its settings.
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormVisible")), QStringLiteral("1"));
        QVERIFY(program.Signal(SIGTERM));
    }

    void switchesWithoutActionLeaveTheFirstAlone_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("msg");
        // Each row pairs a switch, in varied case and with dash or slash, with the message number
        // the running copy is expected to log for it; -ICS carries its argument as data, hence the
        // copy-data message.
        QTest::addRow("start") << QStringList{"-START"} << int(WM_INSTANCE_START);
        QTest::addRow("stop") << QStringList{"/stop"} << int(WM_INSTANCE_STOP);
        QTest::addRow("reset") << QStringList{"-Reset"} << int(WM_INSTANCE_RESET);
        QTest::addRow("add timer") << QStringList{"-ADDTIMER"} << int(WM_INSTANCE_ADDTIMER);
        QTest::addRow("ics with its argument") << QStringList{"-ICS", "x"} << int(WM_COPYDATA);
    }
    void switchesWithoutActionLeaveTheFirstAlone()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, msg);
        TPortableProgram program;
        StartHidden(program, {QStringLiteral("-DEBUG")});
        const TRun second = RunToEnd(program.Binary(), arguments);
        QVERIFY(second.Ended);
        QCOMPARE(second.ExitCode, 0);
        QCOMPARE(second.Output, QString());
        // Once the running instance has logged the message, it has acted on it, if at all.
        QTRY_VERIFY_WITH_TIMEOUT(
            LogText(program).contains(QStringLiteral("Instance message %1 (").arg(msg)), 10000);
        QVERIFY(MainWindows(program).isEmpty());
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormVisible")), QStringLiteral("0"));
        QCOMPARE(program.Process().state(), QProcess::Running);
        QVERIFY(program.Signal(SIGTERM));
    }

    void closeSavesAndEndsTheRunningOne()
    {
        TPortableProgram program;
        StartHidden(program, {});
        // No saved position yet, so its appearance after -CLOSE shows that settings were written
        // on the way out.
        QVERIFY(program.IniValue(QStringLiteral("TMainFormLeft")).isNull());
        const TRun second = RunToEnd(program.Binary(), {QStringLiteral("-CLOSE")});
        QVERIFY(second.Ended);
        QCOMPARE(second.ExitCode, 0);
        // The running copy ends on its own; the test sends no signal here.
        QVERIFY(program.Process().waitForFinished(10000));
        QCOMPARE(program.Process().exitCode(), 0);
        QVERIFY(!program.IniValue(QStringLiteral("TMainFormLeft")).isNull());
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormVisible")), QStringLiteral("0"));
        // A clean end removes the socket file.
        QVERIFY(!QFile::exists(SocketOf(program.Binary())));
    }

    void closeWithNothingRunningWritesNothing_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addRow("dash, capitals") << "-CLOSE";
        QTest::addRow("slash, small letters") << "/close";
    }
    void closeWithNothingRunningWritesNothing()
    {
        QFETCH(QString, argument);
        TPortableProgram program;
        const TRun run = RunToEnd(program.Binary(), {argument});
        QVERIFY(run.Ended);
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(run.Output, QString());
        // The folder still holds only the binary: no settings, log or socket file were created.
        QCOMPARE(QDir(program.Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("dawnbell")});
    }

    void addAlarmWithNothingRunningStartsAndRunsTheAddCommand_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addRow("slash, capitals") << "/ADDALARM";
        QTest::addRow("dash, small letters") << "-addalarm";
        QTest::addRow("slash, mixed case") << "/AddAlarm";
    }
    void addAlarmWithNothingRunningStartsAndRunsTheAddCommand()
    {
        QFETCH(QString, argument);
        TPortableProgram program;
        // With nothing to hand to, this start becomes the running copy and still delivers the add
        // command as an instance message, logged with the same two handoff parameters the
        // foreign-message test shows as 2109 and 1973.
        StartOffscreen(program, {argument, QStringLiteral("-DEBUG")});
        QTRY_VERIFY_WITH_TIMEOUT(
            LogText(program).contains(QStringLiteral("Instance message 1524 (2109, 1973)")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(program.IniValue(QStringLiteral("TMainFormVisible")),
                                  QStringLiteral("1"), 10000);
        QCOMPARE(program.Process().state(), QProcess::Running);
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
    }

    void addAlarmIsHandedToTheRunningOne()
    {
        TPortableProgram program;
        StartOffscreen(program, {QStringLiteral("-DEBUG")});
        const TRun second = RunToEnd(program.Binary(), {QStringLiteral("-ADDALARM")});
        QVERIFY(second.Ended);
        QCOMPARE(second.ExitCode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            LogText(program).contains(QStringLiteral("Instance message 1524 (2109, 1973)")), 10000);
        QVERIFY(program.Signal(SIGTERM));
    }

    void copyInAnotherFolderRunsBeside()
    {
        TPortableProgram first;
        TPortableProgram copy;
        StartOffscreen(first);
        StartOffscreen(copy);
        // Each holds the channel of its own file, and the watchdog's first check leaves both be.
        QVERIFY(SocketOf(first.Binary()) != SocketOf(copy.Binary()));
        for (const TPortableProgram* program : {&first, &copy})
            QTRY_VERIFY_WITH_TIMEOUT(
                LogText(*program).contains(QStringLiteral("No other instance holds the channel")),
                15000);
        QCOMPARE(first.Process().state(), QProcess::Running);
        QCOMPARE(copy.Process().state(), QProcess::Running);
        // A start of either file reaches only that one.
        const TRun again = RunToEnd(copy.Binary(), {QStringLiteral("-CLOSE")});
        QVERIFY(again.Ended);
        QVERIFY(copy.Process().waitForFinished(10000));
        QCOMPARE(first.Process().state(), QProcess::Running);
        QVERIFY(first.Signal(SIGTERM));
    }

    void tenCopiesStartedTogetherEndAsOne()
    {
        TPortableProgram program;
        std::vector<std::unique_ptr<QProcess>> copies;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // insert with an environment merges it, adding the offscreen platform to the inherited
        // variables.
        environment.insert(Offscreen());
        for (int i = 0; i < 10; ++i) {
            copies.push_back(std::make_unique<QProcess>());
            copies.back()->setProcessEnvironment(environment);
            copies.back()->setProcessChannelMode(QProcess::MergedChannels);
            copies.back()->start(program.Binary(), {});
        }
        for (const auto& copy : copies)
            QVERIFY(copy->waitForStarted(10000));
        const auto running = [&] {
            return int(std::count_if(copies.begin(), copies.end(), [](const auto& copy) {
                return copy->state() != QProcess::NotRunning;
            }));
        };
        // All ten race for the socket; within 20 s every copy but one must have handed over and
        // ended.
        QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 20000);
        for (const auto& copy : copies) {
            // Only copies that have ended are checked; the survivor is still running and its
            // output is not read.
            if (copy->state() == QProcess::NotRunning) {
                QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
                QCOMPARE(copy->exitCode(), 0);
                QCOMPARE(QString::fromLocal8Bit(copy->readAll()), QString());
            }
        }
        // The one left holds the channel: a further start hands over to it and ends.
        const TRun again = RunToEnd(program.Binary(), {});
        QVERIFY(again.Ended);
        QCOMPARE(again.ExitCode, 0);
        // The handing start did not become a second survivor.
        QCOMPARE(running(), 1);

        // The settings file is whole: one section, each key once, every line complete.
        const QString text = program.IniText();
        // The last line must end with CRLF, otherwise a write could have been cut short.
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), QStringLiteral("[Main]"));
        // A key starts with a letter and is followed by letters or digits; the value runs to the
        // end of the line.
        const QRegularExpression entry(QStringLiteral("^([A-Za-z][A-Za-z0-9]*)=[^\r\n]*$"));
        QSet<QString> keys;
        // mid(1) skips the section header checked above; a repeated key fails, naming the
        // offending line.
        for (const QString& line : lines.mid(1)) {
            const QRegularExpressionMatch match = entry.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            QVERIFY2(!keys.contains(match.captured(1)), qPrintable(line));
            keys.insert(match.captured(1));
        }
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormVisible")), QStringLiteral("1"));

        for (const auto& copy : copies) {
            // Only copies for which the signal succeeds are waited on and must exit with 0.
            if (SignalProcess(*copy, SIGTERM)) {
                QVERIFY(copy->waitForFinished(10000));
                QCOMPARE(copy->exitCode(), 0);
            }
        }
    }

    void foreignMessagesAreIgnored()
    {
        TPortableProgram program;
        StartHidden(program, {QStringLiteral("-DEBUG")});
        const QString socket = SocketOf(program.Binary());
        // Two frames each with one handoff parameter wrong: lParam off by one, or wParam zero.
        const THandoffMessage wrongSecond{
            WM_INSTANCE_SHOW, HANDOFF_WPARAM, HANDOFF_LPARAM + 1, 0, {}};
        const THandoffMessage wrongFirst{WM_INSTANCE_SHOW, 0, HANDOFF_LPARAM, 0, {}};
        // Both are read and answered, then logged but not acted on, as the log waits below show.
        QCOMPARE(SendBytesAsUser(socket, EncodeHandoffFrame(wrongSecond, true), ::geteuid()),
                 TSocketReply::Answered);
        QCOMPARE(SendBytesAsUser(socket, EncodeHandoffFrame(wrongFirst, true), ::geteuid()),
                 TSocketReply::Answered);
        // A plain text line is not a frame, so the connection is closed without an answer.
        QCOMPARE(SendBytesAsUser(socket, QByteArray("SHOW 2109 1973\n"), ::geteuid()),
                 TSocketReply::Closed);
        QTRY_VERIFY_WITH_TIMEOUT(
            LogText(program).contains(QStringLiteral("Instance message 1425 (0, 1973)")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            LogText(program).contains(QStringLiteral("Instance message 1425 (2109, 1974)")), 10000);
        QVERIFY(MainWindows(program).isEmpty());
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormVisible")), QStringLiteral("0"));

        // The instance goes on listening and still answers a proper message.
        QCOMPARE(SendBytesAsUser(socket,
                                 EncodeHandoffFrame(PostedHandoffMessage(WM_INSTANCE_SHOW), true),
                                 ::geteuid()),
                 TSocketReply::Answered);
        // A correct frame on the same socket still shows the window.
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 10000);
        QVERIFY(program.Signal(SIGTERM));
    }

    void connectionFromAnotherUserIsRefused()
    {
        // Connecting as user 65534 needs the rights to switch users.
        if (::geteuid() != 0)
            QSKIP("needs root to connect as another user");
        TPortableProgram program;
        StartHidden(program, {QStringLiteral("-DEBUG")});
        const QString socket = SocketOf(program.Binary());
        // Open the folders and the socket to everyone: only the program's own check stands.
        for (const QString& path : {fRuntime.path(), QFileInfo(socket).path()})
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(socket).constData(), 0777) == 0);

        const QByteArray show = EncodeHandoffFrame(PostedHandoffMessage(WM_INSTANCE_SHOW), true);
        // The instance closes the connection from the other user without answering.
        QCOMPARE(SendBytesAsUser(socket, show, 65534), TSocketReply::Closed);
        QTRY_VERIFY_WITH_TIMEOUT(LogText(program).contains(
                                     QStringLiteral("Instance connection from user 65534 refused")),
                                 10000);
        // No message was logged, so the refusal came before the frame was read.
        QVERIFY(!LogText(program).contains(QStringLiteral("Instance message")));
        QVERIFY(MainWindows(program).isEmpty());
        QCOMPARE(program.IniValue(QStringLiteral("TMainFormVisible")), QStringLiteral("0"));
        QVERIFY(program.Signal(SIGTERM));
        // Restores the private mode of the runtime folder for the tests that follow.
        QVERIFY(::chmod(QFile::encodeName(fRuntime.path()).constData(), 0700) == 0);
    }

    void socketOfAKilledInstanceDoesNotBlockANewStart_data()
    {
        // Each row gives the two environment values and the folder the socket is expected in.
        QTest::addColumn<QByteArray>("runtimeFolder");
        QTest::addColumn<QByteArray>("cacheFolder");
        QTest::addColumn<QString>("folder");
        const QByteArray cache = QFile::encodeName(fCache.path());
        QTest::addRow("in the runtime folder")
            << QFile::encodeName(fRuntime.path()) << cache << fRuntime.filePath("dawnbell");
        QTest::addRow("in the cache folder when no runtime folder is set")
            << QByteArray() << cache << fCache.filePath("dawnbell");
        // A cache "folder" that is a file: nothing can be made in it, not even by root.
        QTest::addRow("under /tmp when neither is usable")
            << QByteArray() << QFile::encodeName(fCache.filePath("file"))
            << QStringLiteral("/tmp/dawnbell-%1").arg(::geteuid());
    }
    void socketOfAKilledInstanceDoesNotBlockANewStart()
    {
        QFETCH(QByteArray, runtimeFolder);
        QFETCH(QByteArray, cacheFolder);
        QFETCH(QString, folder);
        // Written for every row, so the third row's cache path already names a file.
        WriteFileBytes(fCache.filePath("file"), "not a folder");
        // Both variables are restored when the test ends, leaving later tests with the values from
        // initTestCase.
        const TScopedVariable runtime("XDG_RUNTIME_DIR", runtimeFolder);
        const TScopedVariable cache("XDG_CACHE_HOME", cacheFolder);
        TPortableProgram program;
        const QString socket = SocketOf(program.Binary());
        // The path is worked out before any start, and the folder already exists with mode 0700
        // when the next line checks it.
        QVERIFY2(socket.startsWith(folder + u'/'), qPrintable(socket));
        QCOMPARE(FileMode(folder), 0700);
        StartOffscreen(program);
        // SIGKILL gives no chance to clean up, so the socket file stays behind.
        QVERIFY(program.Signal(SIGKILL));
        QVERIFY(QFile::exists(socket));

        // A new start must get past the stale socket file left by the killed copy.
        QVERIFY(program.Start({}, Offscreen()));
        // The new start listens once a message is taken; an ignored one changes nothing.
        const QByteArray ignored =
            EncodeHandoffFrame(PostedHandoffMessage(WM_INSTANCE_START), true);
        // Retried until the new copy accepts; a start message, like those in the switches test,
        // changes nothing visible.
        QTRY_COMPARE_WITH_TIMEOUT(SendBytesAsUser(socket, ignored, ::geteuid()),
                                  TSocketReply::Answered, 15000);
        // A plain start now hands over to the new copy and ends, while the new copy keeps running.
        const TRun second = RunToEnd(program.Binary(), {});
        QVERIFY(second.Ended);
        QCOMPARE(second.ExitCode, 0);
        QCOMPARE(program.Process().state(), QProcess::Running);
        QVERIFY(program.Signal(SIGTERM));
        // After SIGTERM the new copy removes its socket file.
        QVERIFY(!QFile::exists(socket));
    }
};

// A GUI-less application object is enough for the test process; the display is only used by the
// started copies.
QTEST_GUILESS_MAIN(TestInstanceE2E)
#include "tst_instance_e2e.moc"
