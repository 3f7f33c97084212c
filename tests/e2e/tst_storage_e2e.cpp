/*
 * Starts the real program in its own folder with a prepared Data.ini and checks what it leaves on
 * disk and shows on screen. The cases cover a full disk, a hostile file and a folder where the
 * file should be. SettingsWith builds the file text from encoded daily alarms, and StoredAlarms
 * reads the list back with the program's own ini class. Windows are told apart by title: the main
 * window by its ending, and message windows by their start. Each test ends the program with
 * SIGTERM and expects exit code 0 before reading the file.
 */
#include "PortableProgram.h"
#include "TestSupport.h"
#include "XDisplay.h"
#include "alarms/AlarmLine.h"
#include "app/AppIniClass.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <csignal>

using namespace std::chrono;

namespace {

QString Alarm(int number)
{
    TAlarmRecord alarm;
    alarm.RepeatKind = rkDaily;
    // Ten minutes apart, so that the list's order by time is its order here.
    alarm.Time = minutes(10 * number);
    // The long label makes 100 alarms take more than 8192 bytes, which
    // aDiskFilledWhileRunningKeepsTheFileAtTheEnd checks.
    alarm.Label =
        QStringLiteral("Alarm number %1 with a label long enough to fill a line").arg(number);
    return EncodeAlarmLine(alarm);
}

QStringList Alarms(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << Alarm(i);
    return lines;
}

QByteArray SettingsWith(const QByteArray& count, const QStringList& alarms)
{
    // The count is written as given, whatever number of lines follows, so a file can claim far
    // more alarms than it holds. The text starts with the UTF-8 byte-order mark and uses CRLF line
    // ends.
    QByteArray text = "\xEF\xBB\xBF[Main]\r\nFirstStarted=1\r\nAlarmsListCount=" + count + "\r\n";
    for (qsizetype i = 0; i < alarms.size(); ++i)
        text += "AlarmsList" + QByteArray::number(i) + '=' + alarms.at(i).toUtf8() + "\r\n";
    return text;
}

QStringList StoredAlarms(const QString& iniPath)
{
    TAppIni ini;
    ini.SetFileName(iniPath);
    return ini.ReadList(QStringLiteral("Alarms"));
}

} // namespace

// The real program and the settings file it keeps: a full disk never costs the file, and a
// damaged or foreign file neither stops the start nor loses an alarm in it.
class TestStorageE2E : public QObject
{
    Q_OBJECT

    static QStringList MainWindows(TPortableProgram& program)
    {
        return VisibleWindows(program.Process().processId(), QStringLiteral(" - Dawnbell$"));
    }
    static QStringList MessageWindows(TPortableProgram& program)
    {
        return VisibleWindows(program.Process().processId(), QStringLiteral("^Dawnbell \\d"));
    }

private slots:
    void initTestCase()
    {
        // A missing display fails rather than skips, because every test here needs the program's
        // windows.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL(
                "needs the X server with a tray host that scripts/test starts (DISPLAY is unset)");
    }

    void aDiskFullBeforeTheStartKeepsTheFileAndSaysSoOnce()
    {
        // A 40 MB file system of its own can be filled without touching the real disk; without
        // root it cannot be mounted, and the test is skipped.
        const TPrivateTmpfs disk(QStringLiteral("40m"));
        if (!disk.IsMounted())
            QSKIP("needs root to mount a file system of its own");
        TPortableProgram program(disk.Path());
        const QByteArray settings = SettingsWith("100", Alarms(100));
        WriteFileBytes(program.IniPath(), settings);
        // The disk is filled after the settings are written, so the file exists but no save can
        // succeed.
        FillDisk(disk.FilePath(QStringLiteral("filler")));

        QVERIFY(program.Start({QStringLiteral("-DEBUG")}));
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        // Exactly one message window must appear, however many saves fail.
        QTRY_COMPARE_WITH_TIMEOUT(MessageWindows(program).size(), 1, 10000);
        QCOMPARE(ReadFileBytes(program.IniPath()), settings);
        // No temporary or backup file may be left beside Data.ini.
        QCOMPARE(QDir(program.Folder()).entryList({QStringLiteral("Data.ini*")}, QDir::Files),
                 QStringList{QStringLiteral("Data.ini")});

        // With room again, the end saves the list the program kept, and the log it kept too.
        QVERIFY(QFile::remove(disk.FilePath(QStringLiteral("filler"))));
        // The message is dismissed with Return once xdotool has given it focus.
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                 MessageWindows(program).first(), QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(MessageWindows(program).isEmpty(), 10000);
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
        QCOMPARE(StoredAlarms(program.IniPath()), Alarms(100));
        QVERIFY(ReadFileBytes(QDir(program.Folder()).filePath(QStringLiteral("Log.txt")))
                    .contains("Cannot write the settings file"));
    }

    void aDiskFilledWhileRunningKeepsTheFileAtTheEnd()
    {
        const TPrivateTmpfs disk(QStringLiteral("40m"));
        if (!disk.IsMounted())
            QSKIP("needs root to mount a file system of its own");
        TPortableProgram program(disk.Path());
        WriteFileBytes(program.IniPath(), SettingsWith("100", Alarms(100)));
        QVERIFY(program.Start());
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        FillDisk(disk.FilePath(QStringLiteral("filler")));
        const QByteArray before = ReadFileBytes(program.IniPath());
        // The file must be larger than 8192 bytes, so a cut-short rewrite cannot match it by
        // chance.
        QVERIFY(before.size() > 8192);

        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
        QCOMPARE(ReadFileBytes(program.IniPath()), before);
        QCOMPARE(StoredAlarms(program.IniPath()), Alarms(100));
    }

    // Each file starts the program in bounded time; every alarm present stays, and a file the
    // program could not read cleanly is kept beside it before anything is written over it.
    void hostileSettingsFiles_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("copied");
        // copied means exactly one message window must appear and Data.ini.bak must hold the
        // original bytes unchanged; when it is false, neither may exist.
        QTest::addRow("the largest count with three alarms")
            << SettingsWith("2147483647", Alarms(3)) << Alarms(3) << true;
        QTest::addRow("a count beyond any memory")
            << SettingsWith("501001030", Alarms(3)) << Alarms(3) << true;
        QTest::addRow("a million counted and fifty present")
            << SettingsWith("1000000", Alarms(50)) << Alarms(50) << true;

        // sliced(3) drops the byte-order mark SettingsWith wrote. The rest is stored as raw UTF-16
        // code units, which the program is expected to read cleanly, so no copy is kept.
        const QString text = QString::fromUtf8(SettingsWith("3", Alarms(3)).sliced(3));
        QTest::addRow("UTF-16 without a byte-order mark")
            << QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) << Alarms(3)
            << false;

        // Cut in the label of the eleventh alarm: ten whole ones and the start of that one.
        const QByteArray whole = SettingsWith("20", Alarms(20));
        // 13 is the length of "AlarmsList10=", so eleventh is where the eleventh value starts.
        // Cutting 50 bytes later leaves Alarm(10)'s first 50 characters, which are ASCII, so bytes
        // and characters match.
        const qsizetype eleventh = whole.indexOf("AlarmsList10=") + 13;
        QStringList cut = Alarms(10);
        cut << Alarm(10).left(50);
        QTest::addRow("a file cut in half") << whole.left(eleventh + 50) << cut << true;

        QByteArray random(5 * 1024 * 1024, 0);
        // The fixed seed gives the same 5 MiB every run. Filling size / 4 words covers every byte,
        // and an empty expected list means each stored line need only be a valid alarm line.
        QRandomGenerator generator(11);
        generator.fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
        QTest::addRow("five megabytes of random bytes") << random << QStringList() << true;
    }
    void hostileSettingsFiles()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, kept);
        QFETCH(bool, copied);
        TPortableProgram program;
        WriteFileBytes(program.IniPath(), settings);
        // Left by a save that was killed between its link and its rename.
        const QString stale = program.IniPath() + QStringLiteral(".Xq3bZ9");
        WriteFileBytes(stale, "half a file");

        QVERIFY(program.Start());
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(MessageWindows(program).size(), copied ? 1 : 0, 10000);
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);

        const QStringList stored = StoredAlarms(program.IniPath());
        if (kept.isEmpty())
            QVERIFY(std::all_of(stored.cbegin(), stored.cend(), IsAlarmLine));
        else
            QCOMPARE(stored, kept);
        QCOMPARE(ReadFileBytes(program.IniPath() + QStringLiteral(".bak")),
                 copied ? settings : QByteArray());
        // The left-over temporary file must be gone after the run.
        QVERIFY(!QFile::exists(stale));
    }

    void aFolderInPlaceOfTheFileIsLeftAlone()
    {
        TPortableProgram program;
        // A folder in place of the file must give one message and survive the run, still empty.
        QVERIFY(QDir(program.Folder()).mkdir(QStringLiteral("Data.ini")));
        QVERIFY(program.Start());
        QTRY_COMPARE_WITH_TIMEOUT(MainWindows(program).size(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(MessageWindows(program).size(), 1, 10000);
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
        QVERIFY(QFileInfo(program.IniPath()).isDir());
        QCOMPARE(QDir(program.IniPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestStorageE2E)
#include "tst_storage_e2e.moc"
