/*
 * Runs the real program against temporary XDG folders that hold a user autostart entry and a
 * machine one with identical content. The data-driven test starts it with "-CLOSE" and checks that
 * only the uninstall switch, in either letter case and with "-" or "/", deletes the user entry. It
 * also checks that the machine entry stays byte for byte. The second test needs an X display and
 * checks that after the switch the program still opens its main window and exits with 0 on
 * SIGTERM.
 */
#include "PortableProgram.h"
#include "TestSupport.h"
#include "XDisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// "UNINSTALL" on the real program's command line: the user's autostart entry goes, the
// machine's stays, and the start goes on.
class TestAutostartE2E : public QObject
{
    Q_OBJECT

    struct TFolders
    {
        // The directory and both entries are deleted when the TFolders object goes out of scope at
        // the end of each test.
        QTemporaryDir Dir;
        QString UserEntry() const
        {
            return Dir.filePath(QStringLiteral("config/autostart/Tockly.desktop"));
        }
        QString MachineEntry() const
        {
            return Dir.filePath(QStringLiteral("xdg/autostart/Tockly.desktop"));
        }
        // Holds only the two XDG variables pointing into the temporary directory; what else the
        // program inherits depends on TPortableProgram::Start.
        QProcessEnvironment Environment() const
        {
            QProcessEnvironment environment;
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                               Dir.filePath(QStringLiteral("config")));
            environment.insert(QStringLiteral("XDG_CONFIG_DIRS"),
                               Dir.filePath(QStringLiteral("xdg")));
            return environment;
        }
        // A failing QVERIFY here returns only from this helper, not from the calling test.
        void PutEntries(const QString& binary) const
        {
            const QByteArray entry =
                "[Desktop Entry]\nType=Application\nName=Dawnbell\nExec=" + binary.toUtf8() +
                " -autorun\n";
            for (const QString& file : {UserEntry(), MachineEntry()}) {
                QVERIFY(QDir().mkpath(QFileInfo(file).path()));
                WriteFileBytes(file, entry);
            }
        }
    };

private slots:
    // The rows cover the switch in upper case, the switch in lower case with a slash, and a
    // control run without it, where the user entry must survive.
    void uninstallRemovesOnlyTheUsersEntry_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("userEntryLeft");

        QTest::addRow("uninstall")
            << QStringList{QStringLiteral("-UNINSTALL"), QStringLiteral("-CLOSE")} << false;
        QTest::addRow("in another letter case")
            << QStringList{QStringLiteral("/uninstall"), QStringLiteral("-CLOSE")} << false;
        QTest::addRow("without the switch") << QStringList{QStringLiteral("-CLOSE")} << true;
    }

    // With "CLOSE" and nothing running, the program ends before it opens a window.
    void uninstallRemovesOnlyTheUsersEntry()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, userEntryLeft);

        const TFolders folders;
        TPortableProgram program;
        folders.PutEntries(program.Binary());
        // The machine entry is read before the start so the comparison below proves it was not
        // rewritten.
        const QByteArray machineEntry = ReadFileBytes(folders.MachineEntry());

        QVERIFY(program.Start(arguments, folders.Environment()));
        QVERIFY(program.Process().waitForFinished(30000));
        QCOMPARE(program.Process().exitCode(), 0);
        QCOMPARE(QFileInfo::exists(folders.UserEntry()), userEntryLeft);
        QCOMPARE(ReadFileBytes(folders.MachineEntry()), machineEntry);
    }

    void theStartGoesOnAfterUninstall()
    {
        // QFAIL instead of a skip, so a run without the display cannot pass unnoticed.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs the X server that scripts/test starts (DISPLAY is unset)");
        const TFolders folders;
        TPortableProgram program;
        folders.PutEntries(program.Binary());

        QVERIFY(program.Start({QStringLiteral("-UNINSTALL")}, folders.Environment()));
        // Polls for up to 15 s for a visible window whose title ends in the program's suffix,
        // which shows the start went on after uninstalling.
        QTRY_VERIFY_WITH_TIMEOUT(
            !VisibleWindows(program.Process().processId(), QStringLiteral(" - Dawnbell$"))
                 .isEmpty(),
            15000);
        QVERIFY(!QFileInfo::exists(folders.UserEntry()));
        QVERIFY(QFileInfo::exists(folders.MachineEntry()));
        // Exit code 0 after SIGTERM checks that the program ends cleanly on that signal.
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
    }
};

// A GUI-less main suffices because the program under test runs as a separate process.
QTEST_GUILESS_MAIN(TestAutostartE2E)
#include "tst_autostart_e2e.moc"
