/*
 * Tests TAppIni, the settings store that keeps values in a [Main] section of a text file:
 * integers, booleans, strings, numbered lists with a count, and window placement. It covers which
 * file encodings it reads and which it converts once to UTF-8 with a mark, and how a file it could
 * not read cleanly is copied aside before the first write. It also checks that failed writes leave
 * the old file whole, that only changing writes reach the disk, and that TDeferWrites merges
 * nested steps into one write. Every test uses Data.ini in one shared temporary folder and checks
 * the file's bytes or a second TAppIni reading them.
 */
#include "TestSupport.h"
#include "app/AppIniClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

class TestAppIni : public QObject
{
    Q_OBJECT

    QTemporaryDir fDir;
    // Every test uses this one path inside the folder shared by all tests.
    QString IniPath() const { return fDir.filePath(QStringLiteral("Data.ini")); }

private slots:
    // The folder lives as long as the test object, so the previous test's file must be removed
    // here.
    void init() { QFile::remove(IniPath()); }

    void missingFileReadsDefaultsAndFirstWriteCreatesIt()
    {
        TAppIni ini;
        ini.SetFileName(IniPath());
        // Reading a file that does not exist gives the defaults and creates nothing.
        QCOMPARE(ini.ReadInteger(QStringLiteral("SnoozeTime"), 540), 540);
        QCOMPARE(ini.ReadString(QStringLiteral("DefaultSoundName"), QStringLiteral("Bells")),
                 QStringLiteral("Bells"));
        QVERIFY(!QFile::exists(IniPath()));
        QVERIFY(ini.WriteBool(QStringLiteral("FirstStarted"), true));
        // The first write creates the file: the UTF-8 byte-order mark, then the [Main] header,
        // with CR LF line ends.
        QCOMPARE(ReadFileBytes(IniPath()), QByteArray("\xEF\xBB\xBF[Main]\r\nFirstStarted=1\r\n"));
    }

    void valuesRoundTripThroughTheFile()
    {
        {
            // The inner block ends this object's life before a second object reads the file, so
            // only what was written can be read back.
            TAppIni ini;
            ini.SetFileName(IniPath());
            ini.WriteInteger(QStringLiteral("SnoozeTime"), 300);
            ini.WriteBool(QStringLiteral("LightTheme"), false);
            // Leading and trailing spaces, an '=' sign and a non-ASCII letter must all survive the
            // trip through the file.
            ini.WriteString(QStringLiteral("DefaultSoundName"), QStringLiteral(" Glocke=ä "));
        }
        TAppIni ini;
        ini.SetFileName(IniPath());
        // A key in another case still finds the value, so key lookup ignores case.
        QCOMPARE(ini.ReadInteger(QStringLiteral("snoozetime"), 540), 300);
        QCOMPARE(ini.ReadBool(QStringLiteral("LightTheme"), true), false);
        QCOMPARE(ini.ReadString(QStringLiteral("DefaultSoundName"), QString()),
                 QStringLiteral(" Glocke=ä "));
    }

    void integerEncodings_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("expected");
        QTest::addRow("decimal") << QByteArray("540") << 540;
        // 0x21C is 2×256 + 1×16 + 12 = 540.
        QTest::addRow("hexadecimal with 0x reads as its value") << QByteArray("0x21C") << 540;
        QTest::addRow("hexadecimal with 0X reads as its value") << QByteArray("0X21c") << 540;
        QTest::addRow("negative decimal") << QByteArray("-5") << -5;
        QTest::addRow("text gives the default") << QByteArray("five") << 7;
        QTest::addRow("empty gives the default") << QByteArray("") << 7;
        QTest::addRow("bad hexadecimal gives the default") << QByteArray("0xZZ") << 7;
        // The value does not fit an int, so the reader falls back to the default rather than
        // wrapping around.
        QTest::addRow("overflow gives the default") << QByteArray("99999999999") << 7;
    }
    void integerEncodings()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, expected);
        WriteFileBytes(IniPath(), "\xEF\xBB\xBF[Main]\r\nValue=" + stored + "\r\n");
        TAppIni ini;
        ini.SetFileName(IniPath());
        QCOMPARE(ini.ReadInteger(QStringLiteral("Value"), 7), expected);
    }

    void booleansAreAnyNonZeroInteger_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("expected");
        QTest::addRow("1 is true") << QByteArray("1") << true;
        QTest::addRow("0 is false") << QByteArray("0") << false;
        // Any non-zero integer counts as true. The word "false" is not an integer, so the default
        // of true is returned instead.
        QTest::addRow("-1 is true") << QByteArray("-1") << true;
        QTest::addRow("a word gives the default") << QByteArray("false") << true;
    }
    void booleansAreAnyNonZeroInteger()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, expected);
        WriteFileBytes(IniPath(), "[Main]\r\nFlag=" + stored + "\r\n");
        TAppIni ini;
        ini.SetFileName(IniPath());
        QCOMPARE(ini.ReadBool(QStringLiteral("Flag"), true), expected);
    }

    void fileEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("rewritten");
        // The text mixes characters inside Latin-1 (é, ü) with ones outside it (the dash and the
        // euro sign), so each encoding row is tested on both kinds.
        const QString text = QStringLiteral("[Main]\r\nLabel=Café – über €5\r\n");
        QTest::addRow("UTF-8 with a mark stays as it is")
            << "\xEF\xBB\xBF" + text.toUtf8() << false;
        QTest::addRow("UTF-8 without a mark is read as UTF-8 and left alone")
            << text.toUtf8() << false;
        QByteArray utf16("\xFF\xFE");
        utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QTest::addRow("UTF-16 is converted once") << utf16 << true;
        QTest::addRow("UTF-16 without a mark is known by its zero bytes")
            << utf16.sliced(2) << true;
        QByteArray utf16be;
        for (const QChar c : text)
            utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        QTest::addRow("big-endian UTF-16 without a mark too") << utf16be << true;
        // toLatin1 turns both the dash and the euro sign into '?'. The replace then turns both
        // into the dash byte, and the next line overwrites the one right before '5' with the euro
        // byte.
        QByteArray cp1252 = text.toLatin1();
        cp1252.replace('?', '\x96');              // en dash
        cp1252[cp1252.indexOf("5") - 1] = '\x80'; // euro sign
        QTest::addRow("Windows-1252 is converted once") << cp1252 << true;
    }
    void fileEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, rewritten);
        WriteFileBytes(IniPath(), bytes);
        TAppIni ini;
        ini.SetFileName(IniPath());
        QCOMPARE(ini.ReadString(QStringLiteral("Label"), QString()),
                 QStringLiteral("Café – über €5"));
        const QByteArray after = ReadFileBytes(IniPath());
        // The file must change exactly in the rows that are not UTF-8 already; UTF-8 with or
        // without a mark is left byte for byte.
        QCOMPARE(after != bytes, rewritten);
        if (rewritten) {
            // A converted file gains the UTF-8 byte-order mark.
            QVERIFY(after.startsWith("\xEF\xBB\xBF"));
            TAppIni again;
            again.SetFileName(IniPath());
            QCOMPARE(again.ReadString(QStringLiteral("Label"), QString()),
                     QStringLiteral("Café – über €5"));
            // Reading the converted file again leaves it unchanged, so the conversion happens only
            // once.
            QCOMPARE(ReadFileBytes(IniPath()), after);
        }
    }

    void shrinkingListLeavesNoStaleItems()
    {
        TAppIni ini;
        ini.SetFileName(IniPath());
        // Writing three items over five must remove the old items 3 and 4 rather than leave them
        // behind.
        ini.WriteList(QStringLiteral("Alarms"), {"a", "b", "c", "d", "e"});
        QVERIFY(ini.WriteList(QStringLiteral("Alarms"), {"x", "y", "z"}));
        // The count comes first, followed by the items in order.
        QCOMPARE(ReadFileBytes(IniPath()),
                 QByteArray("\xEF\xBB\xBF[Main]\r\nAlarmsListCount=3\r\nAlarmsList0=x\r\n"
                            "AlarmsList1=y\r\nAlarmsList2=z\r\n"));
        TAppIni reread;
        reread.SetFileName(IniPath());
        QCOMPARE(reread.ReadList(QStringLiteral("Alarms")), QStringList({"x", "y", "z"}));
    }

    void listGapsAndMissingCount()
    {
        WriteFileBytes(IniPath(),
                       "[Main]\r\nAlarmsListCount=3\r\nAlarmsList0=a\r\nAlarmsList2=c\r\n"
                       "OtherList0=orphan\r\n");
        TAppIni ini;
        ini.SetFileName(IniPath());
        // The count of 3 with item 1 missing gives an empty string in its place.
        QCOMPARE(ini.ReadList(QStringLiteral("Alarms")), QStringList({"a", "", "c"}));
        // Without a count, the items present are still the list.
        QCOMPARE(ini.ReadList(QStringLiteral("Other")), QStringList({"orphan"}));
        // A list with neither count nor items reads as empty.
        QCOMPARE(ini.ReadList(QStringLiteral("Missing")), QStringList());
    }

    // A count is only a hint: a damaged one must neither hang the reader nor make a list of
    // blanks; every item present is kept.
    void aStoredCountIsOnlyAHint_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("expected");
        // clean is true only for the rows ReadList should report as read without trouble.
        QTest::addColumn<bool>("clean");
        const auto items = [](int count) {
            QByteArray lines;
            for (int i = 0; i < count; ++i)
                lines += "AlarmsList" + QByteArray::number(i) + "=item " + QByteArray::number(i) +
                         "\r\n";
            return lines;
        };
        const auto expected = [](int count) {
            QStringList list;
            for (int i = 0; i < count; ++i)
                list << QStringLiteral("item %1").arg(i);
            return list;
        };
        QTest::addRow("a count that matches")
            << "AlarmsListCount=2\r\n" + items(2) << expected(2) << true;
        QTest::addRow("a gap reads as an empty item")
            << QByteArray("AlarmsListCount=3\r\nAlarmsList0=a\r\nAlarmsList2=c\r\n")
            << QStringList({"a", "", "c"}) << false;
        // The largest int as a count still yields just the three items present.
        QTest::addRow("the largest count reads the three items present")
            << "AlarmsListCount=2147483647\r\n" + items(3) << expected(3) << false;
        QTest::addRow("a count beyond any memory reads the items present")
            << "AlarmsListCount=501001030\r\n" + items(3) << expected(3) << false;
        QTest::addRow("a million announced and fifty present gives fifty")
            << "AlarmsListCount=1000000\r\n" + items(50) << expected(50) << false;
        // Items past the stored count are still kept, and the list is then not clean.
        QTest::addRow("items beyond the count are kept")
            << "AlarmsListCount=2\r\n" + items(5) << expected(5) << false;
        QTest::addRow("a negative count")
            << "AlarmsListCount=-5\r\n" + items(2) << expected(2) << false;
        QTest::addRow("no count") << items(2) << expected(2) << false;
        // Item 2000000000 is appended after the present items instead of creating the blanks in
        // between.
        QTest::addRow("a far index adds no blanks")
            << "AlarmsListCount=3\r\n" + items(2) + "AlarmsList2000000000=far\r\n"
            << expected(2) + QStringList{"far"} << false;
        // Keys with a leading zero or a sign are not list items; they are ignored and do not make
        // the read unclean.
        QTest::addRow("an index with a sign or leading zero is no item")
            << "AlarmsListCount=2\r\n" + items(2) +
                   "AlarmsList01=x\r\nAlarmsList+1=y\r\nAlarmsList-1=z\r\n"
            << expected(2) << true;
    }
    void aStoredCountIsOnlyAHint()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, expected);
        QFETCH(bool, clean);
        WriteFileBytes(IniPath(), "[Main]\r\n" + stored);
        TAppIni ini;
        ini.SetFileName(IniPath());
        // The flag starts as the opposite of the expected value, so the check passes only if
        // ReadList actually sets it.
        bool readCleanly = !clean;
        QCOMPARE(ini.ReadList(QStringLiteral("Alarms"), &readCleanly), expected);
        QCOMPARE(readCleanly, clean);
    }

    void aListWrittenOverADamagedOneLeavesNoStrayItem()
    {
        WriteFileBytes(IniPath(),
                       "[Main]\r\nAlarmsListCount=2\r\nAlarmsList0=a\r\nAlarmsList1=b\r\n"
                       "AlarmsList7=stray\r\nAlarmsList0=twin\r\n");
        TAppIni ini;
        ini.SetFileName(IniPath());
        // The later AlarmsList0 wins over the earlier one, and the stray item 7 is appended after
        // item 1.
        QCOMPARE(ini.ReadList(QStringLiteral("Alarms")), QStringList({"twin", "b", "stray"}));
        QVERIFY(ini.WriteList(QStringLiteral("Alarms"), {"x"}));
        // Writing one item clears everything left from the damaged list, the stray and the
        // duplicate included.
        QCOMPARE(ReadFileBytes(IniPath()),
                 QByteArray("\xEF\xBB\xBF[Main]\r\nAlarmsListCount=1\r\nAlarmsList0=x\r\n"));
    }

    // Before the program writes over a file it could not read cleanly, the file is kept as it
    // was; a file that is read cleanly in whatever encoding is not.
    void aFileThatCannotBeReadCleanlyIsKeptBeforeItIsWritten_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QByteArray random(64 * 1024, 0);
        // A fixed seed gives the same random bytes on every run.
        QRandomGenerator generator(7);
        // The buffer is filled 32 bits at a time, so a quarter of its byte size is the number of
        // words.
        generator.fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
        QTest::addRow("random bytes") << random << QStringLiteral("not text");
        QTest::addRow("text without the section Main")
            << QByteArray("Dear diary,\r\ntoday I set an alarm.\r\n") << QStringLiteral("[Main]");
        // QByteArrayLiteral keeps the zero byte inside the data, which a plain string literal
        // would cut off.
        QTest::addRow("a zero byte in a settings file")
            << QByteArrayLiteral("[Main]\r\nA=1\0\r\nB=2\r\n") << QStringLiteral("not text");
    }
    void aFileThatCannotBeReadCleanlyIsKeptBeforeItIsWritten()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        WriteFileBytes(IniPath(), bytes);
        // With no earlier copy present, the copy is named after the file with .bak added.
        const QString copy = IniPath() + QStringLiteral(".bak");
        // The folder is shared by all tests, so any copy left by an earlier row is removed first.
        QFile::remove(copy);
        TAppIni ini;
        ini.SetFileName(IniPath());
        QVERIFY(ini.ReadProblem().has_value());
        QVERIFY2(ini.ReadProblem()->Reason.contains(reason), qPrintable(ini.ReadProblem()->Reason));
        QCOMPARE(ini.ReadProblem()->CopyName, copy);
        QCOMPARE(ReadFileBytes(copy), bytes);
        // Writing is still allowed after the copy was made, and the copy itself stays untouched.
        QVERIFY(ini.WriteBool(QStringLiteral("FirstStarted"), true));
        QCOMPARE(ReadFileBytes(copy), bytes);
        // One copy per process: later writes leave it alone.
        ini.KeepCopy(QStringLiteral("again"));
        QCOMPARE(ini.ReadProblem()->CopyName, copy);
        // Only Data.ini and its single copy are in the folder.
        QCOMPARE(QDir(fDir.path()).entryList({QStringLiteral("Data.ini*")}, QDir::Files).size(), 2);
    }

    void anEarlierCopyIsNeverReplaced()
    {
        const QString earlier = IniPath() + QStringLiteral(".bak");
        WriteFileBytes(earlier, "the only good copy");
        WriteFileBytes(IniPath(), "not a settings file");
        TAppIni ini;
        ini.SetFileName(IniPath());
        QVERIFY(ini.ReadProblem().has_value());
        const QString copy = ini.ReadProblem()->CopyName;
        // The existing .bak is not overwritten; the new copy gets a name of its own that starts
        // with the file name and a dot and ends in .bak.
        QVERIFY2(copy.startsWith(IniPath() + u'.') && copy.endsWith(QStringLiteral(".bak")) &&
                     copy != earlier,
                 qPrintable(copy));
        QCOMPARE(ReadFileBytes(copy), QByteArray("not a settings file"));
        QCOMPARE(ReadFileBytes(earlier), QByteArray("the only good copy"));
        // Both copies are removed, since init removes only Data.ini from the shared folder.
        QFile::remove(copy);
        QFile::remove(earlier);
    }

    void aFolderInPlaceOfTheFileIsLeftAlone()
    {
        // A folder named Data.ini with a file inside stands where the settings file should be.
        QVERIFY(QDir(fDir.path()).mkdir(QStringLiteral("Data.ini")));
        WriteFileBytes(IniPath() + QStringLiteral("/inside"), "kept");
        TAppIni ini;
        ini.SetFileName(IniPath());
        QVERIFY(ini.ReadProblem().has_value());
        // A problem is reported, but no copy is made of a folder.
        QVERIFY(ini.ReadProblem()->CopyName.isEmpty());
        QVERIFY(!ini.WriteBool(QStringLiteral("FirstStarted"), true));
        QCOMPARE(ReadFileBytes(IniPath() + QStringLiteral("/inside")), QByteArray("kept"));
        // init's QFile::remove cannot remove a folder, so this test removes it itself.
        QDir(IniPath()).removeRecursively();
    }

    // A full disk fails the write without touching the old file, and says why; a write succeeds
    // again once there is room.
    void aFullDiskKeepsTheOldFileAndReportsIt()
    {
        // A private 256 KiB file system makes a full disk possible without filling the real one.
        const TPrivateTmpfs mount(QStringLiteral("256k"));
        if (!mount.IsMounted())
            QSKIP("needs root to mount a file system of its own");
        const QString path = mount.FilePath(QStringLiteral("Data.ini"));
        TAppIni ini;
        ini.SetFileName(path);
        // Twenty short items still fit before the disk is filled.
        QVERIFY(
            ini.WriteList(QStringLiteral("Alarms"), QStringList(20, QStringLiteral("an alarm"))));
        const QByteArray before = ReadFileBytes(path);
        // The filler file takes up all the room that is left.
        FillDisk(mount.FilePath(QStringLiteral("filler")));

        // Small enough for a write buffer, and large enough for a block of its own.
        QVERIFY(!ini.WriteList(QStringLiteral("Alarms"),
                               QStringList(200, QStringLiteral("a longer alarm than before"))));
        QCOMPARE(ReadFileBytes(path), before);
        // The failed write leaves no temporary file behind on the mount.
        QCOMPARE(QDir(mount.Path()).entryList(QDir::Files), QStringList({"Data.ini", "filler"}));
        // Heard by a handler set after the failure, and by the handler of every later one.
        QStringList reported;
        ini.SetWriteFailedHandler([&reported](const QString& reason) { reported << reason; });
        // The handler is set after the failure and is still told about it at once.
        QCOMPARE(reported.size(), 1);
        QVERIFY(!reported.first().isEmpty());
        // The next failing write is reported to the handler too.
        QVERIFY(!ini.WriteBool(QStringLiteral("FirstStarted"), true));
        QCOMPARE(reported.size(), 2);
        QCOMPARE(ReadFileBytes(path), before);

        QVERIFY(QFile::remove(mount.FilePath(QStringLiteral("filler"))));
        QVERIFY(ini.WriteBool(QStringLiteral("FirstStarted"), true));
        // A successful write adds no report.
        QCOMPARE(reported.size(), 2);
        TAppIni reread;
        reread.SetFileName(path);
        // The two hundred items from the failed write were kept in memory and reach the disk with
        // this write.
        QCOMPARE(reread.ReadList(QStringLiteral("Alarms")).size(), 200);
    }

    // Each write replaces the whole file, megabytes with a long alarm list: a write that
    // changes nothing leaves it alone, one that changes anything writes it.
    void onlyWritesThatChangeSomethingReachTheDisk()
    {
        TAppIni ini;
        ini.SetFileName(IniPath());
        QVERIFY(
            ini.WriteList(QStringLiteral("Alarms"), {QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(ini.WriteBool(QStringLiteral("TMainFormVisible"), true));
        // Each of the first two writes changes the file, so two writes reach the disk.
        QCOMPARE(ini.FileWrites(), 2);
        // Reads the file's inode number; 0 if the file is missing. A different number shows the
        // file was replaced.
        const auto inode = [this] {
            struct stat info
            {
            };
            return ::stat(QFile::encodeName(IniPath()).constData(), &info) == 0 ? info.st_ino : 0;
        };
        const auto written = inode();

        QVERIFY(
            ini.WriteList(QStringLiteral("Alarms"), {QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(ini.WriteBool(QStringLiteral("TMainFormVisible"), true));
        // An integer 1 equals the stored true, so it counts as no change either.
        QVERIFY(ini.WriteInteger(QStringLiteral("TMainFormVisible"), 1));
        QCOMPARE(ini.FileWrites(), 2);
        // The same inode shows the file was not rewritten at all.
        QCOMPARE(inode(), written);

        QVERIFY(ini.WriteList(QStringLiteral("Alarms"), {QStringLiteral("a")}));
        QCOMPARE(ini.FileWrites(), 3);
        QVERIFY(inode() != written);
        QVERIFY(!ReadFileBytes(IniPath()).contains("AlarmsList1"));
        // The delete is held in memory; the next write, with an unchanged list, still writes
        // because the delete is a change.
        ini.DeleteValue(QStringLiteral("TMainFormVisible"));
        QVERIFY(ini.WriteList(QStringLiteral("Alarms"), {QStringLiteral("a")}));
        QCOMPARE(ini.FileWrites(), 4);
        QVERIFY(!ReadFileBytes(IniPath()).contains("TMainFormVisible"));

        // A file removed behind the program's back comes back with the next write.
        QVERIFY(QFile::remove(IniPath()));
        // Writing the same list again writes the file, because the file is gone from disk.
        QVERIFY(ini.WriteList(QStringLiteral("Alarms"), {QStringLiteral("a")}));
        QCOMPARE(ini.FileWrites(), 5);
        QVERIFY(ReadFileBytes(IniPath()).contains("AlarmsList0=a"));
    }

    // The writes of one step (a save at the end, a start) reach the disk as one write, made
    // when the outermost step ends, and not at all when nothing changed.
    void writesOfOneStepMakeOneWrite()
    {
        TAppIni ini;
        ini.SetFileName(IniPath());
        {
            // Nested TDeferWrites: nothing reaches the disk until the outer one ends.
            const TAppIni::TDeferWrites outer(ini);
            QVERIFY(ini.WriteList(QStringLiteral("Alarms"), {QStringLiteral("a")}));
            {
                const TAppIni::TDeferWrites inner(ini);
                QVERIFY(ini.WriteBool(QStringLiteral("ShowFloatingWindow"), false));
                // The record fields are Top, Left, Height, Width and Maximised, so {10, 20, 300,
                // 400} stores a width of 400.
                QVERIFY(ini.SaveFormPlacement({10, 20, 300, 400, false}, false,
                                              QStringLiteral("TMainForm")));
            }
            QCOMPARE(ini.FileWrites(), 0);
            QVERIFY(!QFile::exists(IniPath()));
        }
        // All the writes of both steps arrive as one file write.
        QCOMPARE(ini.FileWrites(), 1);
        const QByteArray text = ReadFileBytes(IniPath());
        QVERIFY(text.contains("AlarmsList0=a\r\n"));
        QVERIFY(text.contains("ShowFloatingWindow=0"));
        QVERIFY(text.contains("TMainFormWidth=400"));
        {
            // A step that sets only values already stored writes nothing.
            const TAppIni::TDeferWrites again(ini);
            QVERIFY(ini.WriteList(QStringLiteral("Alarms"), {QStringLiteral("a")}));
            QVERIFY(ini.WriteBool(QStringLiteral("ShowFloatingWindow"), false));
        }
        QCOMPARE(ini.FileWrites(), 1);
    }

    // The file keeps one value per line: a line break in a value can neither cut it short nor
    // slip a key of its own into the file.
    void aValueWithLineBreaksStaysOneLine()
    {
        TAppIni ini;
        ini.SetFileName(IniPath());
        // The value holds CR LF, a lone LF and a lone CR, and then text shaped like a key.
        QVERIFY(ini.WriteString(QStringLiteral("Note"),
                                QStringLiteral("one\r\ntwo\nthree\rAlarmsListCount=99")));
        QCOMPARE(ReadFileBytes(IniPath()),
                 QByteArray("\xEF\xBB\xBF[Main]\r\nNote=one||two||three||AlarmsListCount=99\r\n"));
        TAppIni reread;
        reread.SetFileName(IniPath());
        // The text after the breaks stayed inside Note and never became a key of its own.
        QVERIFY(!reread.ValueExists(QStringLiteral("AlarmsListCount")));
    }

    void deleteReachesTheFileWithTheNextWrite()
    {
        TAppIni ini;
        ini.SetFileName(IniPath());
        ini.WriteString(QStringLiteral("A"), QStringLiteral("1"));
        // A lower-case key deletes "A", since keys ignore case.
        ini.DeleteValue(QStringLiteral("a"));
        QVERIFY(!ini.ValueExists(QStringLiteral("A")));
        // The delete has not reached the file yet.
        QVERIFY(ReadFileBytes(IniPath()).contains("A=1"));
        ini.WriteString(QStringLiteral("B"), QStringLiteral("2"));
        // The next write carries out the delete as well.
        QVERIFY(!ReadFileBytes(IniPath()).contains("A=1"));
    }

    void otherSectionsAndCommentsSurviveAWrite()
    {
        WriteFileBytes(IniPath(), "; kept\r\n[Other]\r\nX=1\r\n[Main]\r\nY=2\r\n");
        TAppIni ini;
        ini.SetFileName(IniPath());
        // Only [Main] is read, so X from another section is not found.
        QCOMPARE(ini.ReadString(QStringLiteral("X"), QStringLiteral("absent")),
                 QStringLiteral("absent"));
        ini.WriteString(QStringLiteral("Z"), QStringLiteral("3"));
        // The comment and the other section are kept; the rewrite puts a blank line before each
        // section header.
        QCOMPARE(
            ReadFileBytes(IniPath()),
            QByteArray("\xEF\xBB\xBF; kept\r\n\r\n[Other]\r\nX=1\r\n\r\n[Main]\r\nY=2\r\nZ=3\r\n"));
    }

    void unwritableFileFailsTheWriteAndKeepsWhatIsThere_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addRow("its folder is missing") << "missing folder";
        QTest::addRow("a folder stands in its place") << "folder in place";
        QTest::addRow("its folder is read-only") << "read-only folder";
    }
    void unwritableFileFailsTheWriteAndKeepsWhatIsThere()
    {
        QFETCH(QString, shape);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("Data.ini"));
        if (shape == QStringLiteral("missing folder")) {
            path = dir.filePath(QStringLiteral("gone/Data.ini"));
        } else if (shape == QStringLiteral("folder in place")) {
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Data.ini/inside")));
        } else {
            // Root can write into read-only folders, so this shape cannot fail for it.
            if (geteuid() == 0)
                QSKIP("root writes into read-only folders");
            WriteFileBytes(path, "[Main]\r\nA=1\r\n");
            // The folder is made read and enter only, so no file can be created or replaced in it.
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        }
        TAppIni ini;
        ini.SetFileName(path);
        const bool written = ini.WriteBool(QStringLiteral("FirstStarted"), true);
        // Write access is restored before any check, so the temporary folder can still be removed
        // if a check fails.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!written);
        if (shape == QStringLiteral("missing folder")) {
            // A failed write does not create the missing folder.
            QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));
        } else if (shape == QStringLiteral("folder in place")) {
            QVERIFY(QFileInfo(path).isDir());
            QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Data.ini/inside"))).isDir());
        } else {
            QCOMPARE(ReadFileBytes(path), QByteArray("[Main]\r\nA=1\r\n"));
        }
        // No temporary file is left behind.
        const QStringList left =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // Apart from what was there before, the folder holds nothing: no temporary file is left
        // behind.
        QCOMPARE(left, shape == QStringLiteral("missing folder") ? QStringList()
                                                                 : QStringList{"Data.ini"});
        // What could not be stored still reads back as it was meant while the program runs.
        QCOMPARE(ini.ReadBool(QStringLiteral("FirstStarted"), false), true);
    }

    void placementRoundTrip_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("positionOnly");
        QTest::addRow("normal window") << false << false;
        QTest::addRow("maximised window keeps its normal rectangle") << true << false;
        QTest::addRow("position only stores no size") << false << true;
    }
    void placementRoundTrip()
    {
        QFETCH(bool, maximised);
        QFETCH(bool, positionOnly);
        TAppIni ini;
        ini.SetFileName(IniPath());
        // Top -20 and Left 3000 must come back unchanged, without being moved or clamped.
        ini.SaveFormPlacement({-20, 3000, 400, 500, maximised}, positionOnly,
                              QStringLiteral("TMainForm"));
        QCOMPARE(ini.ValueExists(QStringLiteral("TMainFormWidth")), !positionOnly);
        // The defaults give the result whenever nothing is stored: with positionOnly no size is
        // kept, so the size stays 100 by 100.
        const TPlacementRecord placed = ini.RestoreFormPlacement(
            {10, 10, 100, 100, false}, positionOnly, QStringLiteral("TMainForm"), true);
        QCOMPARE(placed.Top, -20);
        QCOMPARE(placed.Left, 3000);
        QCOMPARE(placed.Height, positionOnly ? 100 : 400);
        QCOMPARE(placed.Width, positionOnly ? 100 : 500);
        QCOMPARE(placed.Maximised, maximised);
        // A window that cannot be maximised stays normal whatever was stored.
        QVERIFY(!ini.RestoreFormPlacement({}, false, QStringLiteral("TMainForm"), false).Maximised);
    }

    // A writer killed at any moment leaves the old or the new file, never a part of one.
    void crashMidWriteLeavesAWholeFile()
    {
        QProcess writer;
        // The path of a helper program, set when the tests are built, which runs as its own
        // process on the same file.
        writer.setProgram(QStringLiteral(DAWNBELL_CRASH_WRITER));
        writer.setArguments({IniPath()});
        TAppIni seed;
        seed.SetFileName(IniPath());
        // A first list of 2000 identical items, so every whole file written later can be
        // recognised.
        seed.WriteList(QStringLiteral("Alarms"), QStringList(2000, QStringLiteral("seed")));
        for (int round = 0; round < 8; ++round) {
            writer.start();
            QVERIFY(writer.waitForStarted());
            // Each round waits 17 ms longer before the kill, so the kills land at different
            // moments.
            QTest::qWait(30 + round * 17);
            writer.kill();
            writer.waitForFinished();
            TAppIni check;
            check.SetFileName(IniPath());
            const QStringList items = check.ReadList(QStringLiteral("Alarms"));
            QCOMPARE(items.size(), 2000);
            // All 2000 items must match the first one, so the file read back is a single whole
            // list and not a mix.
            QVERIFY(items.count(items.first()) == 2000);
        }
    }
};

// Runs the tests with a core application and no GUI; the moc include below is needed for the
// Q_OBJECT class in this file.
QTEST_GUILESS_MAIN(TestAppIni)
#include "tst_appini.moc"
