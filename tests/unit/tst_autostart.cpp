/*
 * Tests the autostart module: whether autostart counts as on, given the user's entry and the
 * machine-wide entries; enabling, disabling and toggling the user's entry; quoting the executable
 * into the Exec line and splitting it back; and building the folders from XDG variables.
 * TAutostartFolders gives each test a TAutostartSetup whose folders all lie in one temporary
 * folder. Its Put and Read write and read entry files there before and after the module's
 * functions run on that setup. The sandboxed and failure tests check that nothing on disk changes
 * when a call reports false.
 */
#include "TestSupport.h"
#include "app/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

// Entries must name exactly this path, letter case included, to count as this executable's.
const QString Program = QStringLiteral("/opt/Dawnbell/dawnbell");

// The content of an entry file, or nothing when there is no file.
using TEntryFile = std::optional<QByteArray>;

// The extra text goes after the Exec line, so keys such as Hidden stay in the [Desktop Entry]
// group. Entry("x", "Hidden=true\n") ends "Exec=x\nHidden=true\n".
TEntryFile Entry(const QByteArray& exec, const QByteArray& more = {})
{
    return "[Desktop Entry]\nType=Application\nName=Dawnbell\nExec=" + exec + "\n" + more;
}

/// The user's folder and two machine-wide folders, all inside one temporary folder.
class TAutostartFolders
{
public:
    // Only paths are set here. No folder exists until Put or the module creates one, which lets
    // tests check that enabling creates the user folder.
    TAutostartFolders()
    {
        Setup.UserFolder = fDir.filePath(QStringLiteral("home/.config/autostart"));
        // The order matters: the first machine folder's entry hides the second's, as a row of
        // theEntryThatCountsDecides_data checks.
        Setup.SystemFolders = {fDir.filePath(QStringLiteral("xdg-site/autostart")),
                               fDir.filePath(QStringLiteral("etc/xdg/autostart"))};
        Setup.ExecutablePath = Program;
    }

    // The file name comes from AutostartEntryName, so these tests follow whatever name the module
    // writes.
    QString UserEntry() const { return Setup.UserFolder + u'/' + AutostartEntryName(); }
    QString SystemEntry(int index) const
    {
        return Setup.SystemFolders[index] + u'/' + AutostartEntryName();
    }

    // An empty optional means "no file", so the folder stays untouched, while an empty QByteArray
    // still writes an empty file. On a mkpath failure QVERIFY fails the test and returns from Put.
    void Put(const QString& fileName, const TEntryFile& content) const
    {
        if (!content)
            return;
        QVERIFY(QDir().mkpath(QFileInfo(fileName).path()));
        WriteFileBytes(fileName, *content);
    }
    // Returns nullopt for a missing file, so a missing file and an empty file compare differently.
    static TEntryFile Read(const QString& fileName)
    {
        if (!QFileInfo::exists(fileName))
            return std::nullopt;
        return ReadFileBytes(fileName);
    }

    // Public so that tests can change ExecutablePath or StorePackaged after construction.
    TAutostartSetup Setup;

private:
    // Removed with everything inside it when the object is destroyed.
    QTemporaryDir fDir;
};

// The freedesktop validator, where it is installed, has the last word on whether desktops
// accept the entry.
void VerifyValidEntry(const QString& fileName)
{
    // The validator is looked up on PATH. Without it the test only logs and the content checks
    // stand alone.
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        qInfo("desktop-file-validate is not installed: the entry is checked by its content only");
        return;
    }
    QProcess process;
    // With merged channels, warnings printed to stderr land in output. Any output, or a nonzero
    // exit code, fails the check, and the output is shown as the message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, {fileName});
    // Waits up to 30 seconds for the validator to finish.
    QVERIFY(process.waitForFinished(30000));
    const QByteArray output = process.readAll();
    QVERIFY2(process.exitCode() == 0 && output.isEmpty(), output.constData());
}

} // namespace

class TestAutostart : public QObject
{
    Q_OBJECT

private slots:
    void theEntryThatCountsDecides_data()
    {
        // The first three columns are the file contents placed in the user folder and the two
        // machine folders. "on" is the state expected before any change, and "onWithoutUserEntry"
        // is the state expected after disabling.
        QTest::addColumn<TEntryFile>("user");
        QTest::addColumn<TEntryFile>("firstMachine");
        QTest::addColumn<TEntryFile>("secondMachine");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("onWithoutUserEntry");

        const TEntryFile none;
        const TEntryFile ours = Entry("/opt/Dawnbell/dawnbell -autorun");
        const TEntryFile elsewhere = Entry("/home/old/Dawnbell/dawnbell -autorun");
        const TEntryFile hidden = Entry("/opt/Dawnbell/dawnbell -autorun", "Hidden=true\n");

        QTest::addRow("no entry anywhere") << none << none << none << false << false;
        QTest::addRow("the user's entry for this executable")
            << ours << none << none << true << false;
        // Blanks around '=' and a quoted plain path still count, so the reader trims and unquotes
        // before comparing.
        QTest::addRow("the user's entry with a needless quote and blanks around the equals sign")
            << TEntryFile("[Desktop Entry]\nExec = \"/opt/Dawnbell/dawnbell\"  -autorun\n") << none
            << none << true << false;
        QTest::addRow("the user's entry for an executable in another folder")
            << elsewhere << none << none << false << false;
        QTest::addRow("the user's entry without the autorun switch")
            << Entry("/opt/Dawnbell/dawnbell") << none << none << false << false;
        // The arguments must be exactly the path and -autorun, so one argument more is not this
        // program's entry.
        QTest::addRow("the user's entry with an argument more")
            << Entry("/opt/Dawnbell/dawnbell -autorun -DEBUG") << none << none << false << false;
        QTest::addRow("the path in another letter case")
            << Entry("/opt/dawnbell/dawnbell -autorun") << none << none << false << false;
        QTest::addRow("a hidden user entry") << hidden << none << none << false << false;
        QTest::addRow("Hidden=false changes nothing")
            << Entry("/opt/Dawnbell/dawnbell -autorun", "Hidden=false\n") << none << none << true
            << false;
        // A hidden user entry overrides the machine's entry; once it is removed, the machine's
        // entry turns autostart on.
        QTest::addRow("a hidden user entry turns the machine's entry off")
            << hidden << ours << none << false << true;
        // The user's file shadows the machine's by name alone, even when it names another
        // executable.
        QTest::addRow("the user's entry for another folder hides the machine's entry")
            << elsewhere << ours << none << false << true;
        QTest::addRow("only the machine's entry") << none << ours << none << true << true;
        QTest::addRow("the machine's entry in the second folder")
            << none << none << ours << true << true;
        // Only the first machine folder's entry is read, so its foreign Exec decides "off"
        // although the second folder holds ours.
        QTest::addRow("the first machine folder hides the second")
            << none << elsewhere << ours << false << false;
        QTest::addRow("Exec outside the main group")
            << TEntryFile("[Desktop Entry]\nType=Application\n[Desktop Action x]\n"
                          "Exec=/opt/Dawnbell/dawnbell -autorun\n")
            << none << none << false << false;
        // A byte-order mark in front of the group header makes the whole entry unreadable as ours.
        QTest::addRow("a byte-order mark, which launchers do not read")
            << TEntryFile("\xEF\xBB\xBF" + *ours) << none << none << false << false;
        QTest::addRow("an unclosed quote")
            << Entry("\"/opt/Dawnbell/dawnbell -autorun") << none << none << false << false;
        // An empty file still shadows the machine's entry until disabling removes it.
        QTest::addRow("an empty user entry")
            << TEntryFile(QByteArray()) << ours << none << false << true;
    }

    // Every state, whatever it was, ends on after enabling and as the machine decides after
    // disabling; the machine's entries are never touched.
    void theEntryThatCountsDecides()
    {
        QFETCH(TEntryFile, user);
        QFETCH(TEntryFile, firstMachine);
        QFETCH(TEntryFile, secondMachine);
        QFETCH(bool, on);
        QFETCH(bool, onWithoutUserEntry);

        const TAutostartFolders folders;
        folders.Put(folders.UserEntry(), user);
        folders.Put(folders.SystemEntry(0), firstMachine);
        folders.Put(folders.SystemEntry(1), secondMachine);

        QCOMPARE(IsAutostartOn(folders.Setup), on);

        // Enabling replaces whatever user entry was there, hidden or foreign, with exactly
        // AutostartEntryText(Program).
        QVERIFY(EnableAutostart(folders.Setup));
        QVERIFY(IsAutostartOn(folders.Setup));
        QCOMPARE(TAutostartFolders::Read(folders.UserEntry()),
                 TEntryFile(AutostartEntryText(Program)));

        // Disabling removes the user's file in every case, so the decision then falls to the
        // machine folders alone.
        QVERIFY(DisableAutostart(folders.Setup));
        QVERIFY(!QFileInfo::exists(folders.UserEntry()));
        QCOMPARE(IsAutostartOn(folders.Setup), onWithoutUserEntry);

        // Comparing with the row's original content shows that the machine's files were neither
        // written nor created.
        QCOMPARE(TAutostartFolders::Read(folders.SystemEntry(0)), firstMachine);
        QCOMPARE(TAutostartFolders::Read(folders.SystemEntry(1)), secondMachine);
    }

    void theEntryStartsTheExecutable_data()
    {
        QTest::addColumn<QString>("path");
        // execLine is the exact line expected in the file. The C++ escapes halve each backslash,
        // so "\\\\$" stands for two backslashes before the dollar sign in the file.
        QTest::addColumn<QString>("execLine");

        QTest::addRow("a plain path stays unquoted")
            << Program << QStringLiteral("Exec=/opt/Dawnbell/dawnbell -autorun");
        QTest::addRow("a blank makes it quoted")
            << QStringLiteral("/home/ann/My Programs/dawnbell")
            << QStringLiteral("Exec=\"/home/ann/My Programs/dawnbell\" -autorun");
        QTest::addRow("a dollar sign is escaped twice")
            << QStringLiteral("/opt/$HOME/dawnbell")
            << QStringLiteral("Exec=\"/opt/\\\\$HOME/dawnbell\" -autorun");
        // The file holds four backslashes for one: one level for the quoted argument and one for
        // the string value.
        QTest::addRow("a backslash becomes four")
            << QStringLiteral("/opt/a\\b/dawnbell")
            << QStringLiteral("Exec=\"/opt/a\\\\\\\\b/dawnbell\" -autorun");
        QTest::addRow("a double quote")
            << QStringLiteral("/opt/say \"hi\"/dawnbell")
            << QStringLiteral("Exec=\"/opt/say \\\\\"hi\\\\\"/dawnbell\" -autorun");
        // A percent sign is doubled so it is not read as a field code, and it alone does not force
        // quotes.
        QTest::addRow("a percent sign is no field code")
            << QStringLiteral("/opt/100%/dawnbell")
            << QStringLiteral("Exec=/opt/100%%/dawnbell -autorun");
        // Of these characters only the backquote gets backslashes, two in the file; the rest are
        // covered by the quotes.
        QTest::addRow("shell characters")
            << QStringLiteral("/opt/a;b&c|d'e(f)~g#h*i?j<k>l`m/dawnbell")
            << QStringLiteral("Exec=\"/opt/a;b&c|d'e(f)~g#h*i?j<k>l\\\\`m/dawnbell\" -autorun");
        // The tab is written as the two characters backslash and t inside quotes.
        QTest::addRow("a tab") << QStringLiteral("/opt/a\tb/dawnbell")
                               << QStringLiteral("Exec=\"/opt/a\\tb/dawnbell\" -autorun");
        QTest::addRow("letters beyond ASCII")
            << QStringLiteral("/opt/Wecker für Jürgen/dawnbell")
            << QStringLiteral("Exec=\"/opt/Wecker für Jürgen/dawnbell\" -autorun");
    }

    void theEntryStartsTheExecutable()
    {
        QFETCH(QString, path);
        QFETCH(QString, execLine);

        TAutostartFolders folders;
        folders.Setup.ExecutablePath = path;
        // The user folder does not exist yet, so enabling must create it.
        QVERIFY(!QFileInfo::exists(folders.Setup.UserFolder));
        QVERIFY(EnableAutostart(folders.Setup));

        const QByteArray written = ReadFileBytes(folders.UserEntry());
        QVERIFY(written.startsWith("[Desktop Entry]\n"));
        // Lines end with a bare newline only.
        QVERIFY(!written.contains('\r'));
        QVERIFY(written.split('\n').contains(execLine.toUtf8()));
        // mid(5) drops "Exec=". Splitting the raw value must undo every level of escaping and give
        // back the path and -autorun, so writing and reading agree.
        QCOMPARE(SplitExecArguments(execLine.mid(5)),
                 (QStringList{path, QStringLiteral("-autorun")}));
        QVERIFY(IsAutostartOn(folders.Setup));
        VerifyValidEntry(folders.UserEntry());

        // A folder the program made is the user's alone, as the desktop makes its own.
        QCOMPARE(QFileInfo(folders.Setup.UserFolder).permissions() & 0x0077, QFile::Permissions());

        // Another copy of the program is not this one.
        TAutostartSetup other = folders.Setup;
        // Appending "2" makes a different path, which must not count as this program.
        other.ExecutablePath = path + QStringLiteral("2");
        QVERIFY(!IsAutostartOn(other));
    }

    void handWrittenCommandsAreRead_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("arguments");

        const QStringList blank{QStringLiteral("/opt/a b/dawnbell"), QStringLiteral("-autorun")};
        QTest::addRow("double quotes") << QStringLiteral("\"/opt/a b/dawnbell\" -autorun") << blank;
        QTest::addRow("single quotes") << QStringLiteral("'/opt/a b/dawnbell' -autorun") << blank;
        // In the file this is one backslash doubled by the string-value escape, then a blank,
        // which together give a literal blank.
        QTest::addRow("an escaped blank")
            << QStringLiteral("/opt/a\\\\ b/dawnbell -autorun") << blank;
        // The string-value escape \s also gives a blank inside the quotes.
        QTest::addRow("the blank escape of string values")
            << QStringLiteral("\"/opt/a\\sb/dawnbell\" -autorun") << blank;
        // A quote escaped by a single backslash is still read as a quote.
        QTest::addRow("a quote escaped only once")
            << QStringLiteral("\"/opt/\\\"q\\\"/dawnbell\" -autorun")
            << QStringList{QStringLiteral("/opt/\"q\"/dawnbell"), QStringLiteral("-autorun")};
        QTest::addRow("runs of blanks")
            << QStringLiteral("  /opt/x   -autorun  ")
            << QStringList{QStringLiteral("/opt/x"), QStringLiteral("-autorun")};
        // An unclosed quote rejects the whole line, giving an empty list rather than partial
        // arguments.
        QTest::addRow("an unclosed double quote")
            << QStringLiteral("\"/opt/x -autorun") << QStringList();
        QTest::addRow("an unclosed single quote")
            << QStringLiteral("'/opt/x -autorun") << QStringList();
        // A null string also gives an empty list.
        QTest::addRow("nothing") << QString() << QStringList();
    }

    void handWrittenCommandsAreRead()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, arguments);
        QCOMPARE(SplitExecArguments(exec), arguments);
    }

    // The machine's entry cannot be removed by the program: the command leaves it on.
    void theCommandKeepsTheMachinesEntry()
    {
        const TAutostartFolders folders;
        const TEntryFile machine = Entry("/opt/Dawnbell/dawnbell -autorun");
        folders.Put(folders.SystemEntry(0), machine);

        // With only a machine entry, the command still toggles rather than opening the settings.
        QCOMPARE(AutostartCommandAction(folders.Setup), TAutostartAction::ToggleEntry);
        // The result is the state afterwards: still on, because the machine's entry is left as it
        // is and no user file is written.
        QVERIFY(ToggleAutostart(folders.Setup));
        QCOMPARE(TAutostartFolders::Read(folders.SystemEntry(0)), machine);
        QVERIFY(!QFileInfo::exists(folders.UserEntry()));
    }

    void theCommandSwitchesTheUsersEntry()
    {
        const TAutostartFolders folders;
        // From nothing, toggling writes the entry and reports on; toggling again removes it and
        // reports off.
        QVERIFY(ToggleAutostart(folders.Setup));
        QVERIFY(QFileInfo::exists(folders.UserEntry()));
        QVERIFY(!ToggleAutostart(folders.Setup));
        QVERIFY(!QFileInfo::exists(folders.UserEntry()));
    }

    void aSandboxedPackageLeavesTheFoldersAlone()
    {
        TAutostartFolders folders;
        const TEntryFile ours = Entry("/opt/Dawnbell/dawnbell -autorun");
        folders.Put(folders.UserEntry(), ours);
        // Marked as store-packaged, every call reports false and the file placed earlier must stay
        // byte for byte.
        folders.Setup.StorePackaged = true;

        QCOMPARE(AutostartCommandAction(folders.Setup), TAutostartAction::OpenStartupSettings);
        QVERIFY(!IsAutostartOn(folders.Setup));
        QVERIFY(!DisableAutostart(folders.Setup));
        QVERIFY(!EnableAutostart(folders.Setup));
        QCOMPARE(TAutostartFolders::Read(folders.UserEntry()), ours);
    }

    void failuresAreReportedAsFailures()
    {
        // Root may write everywhere, so the obstacles are things in the entry's place.
        TAutostartFolders folders;
        // A plain file where the user folder belongs makes enabling fail without leaving anything
        // that reads as on.
        folders.Put(folders.Setup.UserFolder, QByteArray("a file where the folder belongs"));
        QVERIFY(!EnableAutostart(folders.Setup));
        QVERIFY(!IsAutostartOn(folders.Setup));

        const TAutostartFolders blocked;
        // A folder in the entry file's own place makes both enabling and disabling fail, and the
        // folder must survive.
        QVERIFY(QDir().mkpath(blocked.UserEntry() + QStringLiteral("/inside")));
        QVERIFY(!EnableAutostart(blocked.Setup));
        QVERIFY(!DisableAutostart(blocked.Setup));
        QVERIFY(QFileInfo(blocked.UserEntry()).isDir());
    }

    void disablingWithoutAnEntryChangesNothing()
    {
        const TAutostartFolders folders;
        // With no entry, disabling succeeds and must not create the user folder.
        QVERIFY(DisableAutostart(folders.Setup));
        QVERIFY(!QFileInfo::exists(folders.Setup.UserFolder));
    }

    void theFoldersComeFromTheEnvironment_data()
    {
        // Empty byte arrays make qputenv set the variables to empty text.
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QByteArray>("configDirs");
        QTest::addColumn<QString>("userFolder");
        QTest::addColumn<QStringList>("systemFolders");

        QTest::addRow("nothing set")
            << QByteArray() << QByteArray() << QStringLiteral("/home/ann/.config/autostart")
            << QStringList{QStringLiteral("/etc/xdg/autostart")};
        QTest::addRow("both set") << QByteArray("/cfg/") << QByteArray("/site:/etc/xdg")
                                  << QStringLiteral("/cfg/autostart")
                                  << QStringList{QStringLiteral("/site/autostart"),
                                                 QStringLiteral("/etc/xdg/autostart")};
        // Empty and relative items in the list are dropped. The one absolute item left is used
        // without adding /etc/xdg, and the relative XDG_CONFIG_HOME falls back to HOME.
        QTest::addRow("relative folders are ignored")
            << QByteArray("cfg") << QByteArray("site::/etc/xdg-kde:rel/x")
            << QStringLiteral("/home/ann/.config/autostart")
            << QStringList{QStringLiteral("/etc/xdg-kde/autostart")};
    }

    void theFoldersComeFromTheEnvironment()
    {
        QFETCH(QByteArray, configHome);
        QFETCH(QByteArray, configDirs);
        QFETCH(QString, userFolder);
        QFETCH(QStringList, systemFolders);

        const QByteArray oldHome = qgetenv("HOME");
        // The function reads the process environment, so the variables are set before the call and
        // HOME is restored right after.
        qputenv("HOME", "/home/ann");
        qputenv("XDG_CONFIG_HOME", configHome);
        qputenv("XDG_CONFIG_DIRS", configDirs);
        const TAutostartSetup setup = AutostartSetupFromEnvironment(Program, false);
        qputenv("HOME", oldHome);
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");

        QCOMPARE(setup.UserFolder, userFolder);
        QCOMPARE(setup.SystemFolders, systemFolders);
        QCOMPARE(setup.ExecutablePath, Program);
        // With false as the second argument, the setup must not be marked as store-packaged.
        QVERIFY(!setup.StorePackaged);
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
