/*
 * Tests how alarm lists are kept: backup files saved and loaded into a TAlarmSchedule, the list
 * stored in the settings file through TAppIni, and the sample alarms added on a first start.
 * Before each test, init builds a fresh temporary folder, a settings file in it, and a schedule
 * over a settable clock and two fake timers. The schedule saves through AlarmListSaver into that
 * settings file. Stored() rereads the file with a second TAppIni, so checks see what reached the
 * disk. Line() makes the encoded daily alarm lines that serve as both inputs and expected results.
 */
#include "TestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "app/AlarmListStorage.h"
#include "app/AppIniClass.h"
#include "app/SampleAlarms.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace std::chrono;

namespace {

// Encodes one daily alarm at a whole hour. With the default skip the line carries no skip, which
// is why loadingClearsSkipsThatLieInThePast can use it as the expected form of a line whose past
// skip was cleared.
QString Line(const QString& label, int hour, LocalSeconds skip = {})
{
    TAlarmRecord alarm;
    alarm.RepeatKind = rkDaily;
    alarm.Time = hours(hour);
    alarm.Label = label;
    alarm.SkipDateTime = skip;
    return EncodeAlarmLine(alarm);
}

/// A line of the older layout: 07:30 on weekdays, label "Old", sound "Alarm1".
QString LegacyLine()
{
    return QStringLiteral(" 450") + QStringLiteral("110011111011180 12") + QStringLiteral("    ") +
           QStringLiteral("Old").leftJustified(300, u' ') + QStringLiteral("Alarm1");
}

} // namespace

class TestAlarmStorage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> fDir;
    // Replaced in every init, so each test writes to its own Data.ini inside its own temporary
    // folder.
    std::unique_ptr<TAppIni> fIni;
    // Gives the schedule and LoadAlarmList the same "now" in every test; init sets it once, so
    // skip and next-alarm checks are repeatable.
    TSettableClock fClock;
    // Handed to each schedule built here; these tests never check the timers themselves.
    TFakeWaitableTimer fAlarmTimer;
    TFakeWaitableTimer fWakeTimer;
    // Reset in cleanup so the schedule goes before the next init replaces the settings object it
    // was built over.
    std::unique_ptr<TAlarmSchedule> fSchedule;

    QString PathOf(const QString& name) const { return fDir->filePath(name); }
    // A separate TAppIni on the same file name sees only what was written to disk, not values held
    // in fIni.
    QStringList Stored() const
    {
        TAppIni reread;
        reread.SetFileName(fIni->FileName());
        return reread.ReadList(QStringLiteral("Alarms"));
    }

private slots:
    void init()
    {
        // Replacing the old QTemporaryDir deletes it, and with it the previous test's files.
        fDir = std::make_unique<QTemporaryDir>();
        fIni = std::make_unique<TAppIni>();
        fIni->SetFileName(PathOf(QStringLiteral("Data.ini")));
        fClock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        // Every save the schedule makes goes through AlarmListSaver into fIni, which is why
        // Stored() can check it.
        fSchedule = std::make_unique<TAlarmSchedule>(AlarmListSaver(*fIni), fClock, fAlarmTimer,
                                                     fWakeTimer);
    }
    void cleanup() { fSchedule.reset(); }

    void backupNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        // The rows show that BackupFileName adds .alm only when the file part has no extension. A
        // dot in a folder name does not count, and an existing .alm is not doubled.
        QTest::addRow("a name without extension gets .alm") << "/tmp/x/alarms"
                                                            << "/tmp/x/alarms.alm";
        QTest::addRow("another extension stays") << "/tmp/x/alarms.txt"
                                                 << "/tmp/x/alarms.txt";
        QTest::addRow(".alm stays single") << "/tmp/x/alarms.alm"
                                           << "/tmp/x/alarms.alm";
        QTest::addRow("a dot in the folder is no extension") << "/tmp/x.y/alarms"
                                                             << "/tmp/x.y/alarms.alm";
    }
    void backupNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        QCOMPARE(BackupFileName(chosen), saved);
    }

    void theFilterOffersBackupsFirst()
    {
        // The backup pattern comes first, so it is the one a file dialog starts with.
        QCOMPARE(BackupFileFilter(), QStringLiteral("Backups (*.alm);;All files (*)"));
    }

    void aBackupRoundTripsAndIsUtf8WithBomAndCrLf()
    {
        // One label holds a line break and the other holds non-ASCII text; both must survive the
        // file unchanged.
        const QStringList lines{Line(QStringLiteral("Zwei\r\nZeilen"), 9),
                                Line(QStringLiteral("Früh ☀ 日本"), 6)};
        const QString file = PathOf(QStringLiteral("list.alm"));
        QVERIFY(SaveAlarmBackup(file, lines));
        const QByteArray bytes = ReadFileBytes(file);
        // The saved file must open with the UTF-8 byte-order mark.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // The whole file is the mark, then each encoded line followed by CR LF, in the order
        // given.
        QCOMPARE(bytes,
                 QByteArray("\xEF\xBB\xBF") + (lines[0] + "\r\n" + lines[1] + "\r\n").toUtf8());

        // A list is put in place first, so the load must replace it rather than add to it.
        fSchedule->Alarms().ReplaceAll({Line(QStringLiteral("replaced"), 5)});
        QVERIFY(LoadAlarmBackup(file, *fSchedule));
        // Loading sorts by time like every refresh; the file's lines are all there, unchanged.
        QCOMPARE(fSchedule->Alarms().Lines(), (QStringList{lines[1], lines[0]}));
        // The load also stores the new list in the settings file without a separate save.
        QCOMPARE(Stored(), fSchedule->Alarms().Lines());
        // Index 1 holds the 09:00 alarm, because the 06:00 one sorts before it.
        QCOMPARE(ReadLineLabel(fSchedule->Alarms().Line(1)), QStringLiteral("Zwei\r\nZeilen"));
    }

    // What a save puts first in the file must not change how the next load reads the file.
    void aBackupSavedAfterLoadingLoadsTheSame_data()
    {
        QTest::addColumn<QStringList>("lines");
        // Neither row is a clean list of alarms. The size check below shows that a backup load
        // keeps such lines as lines instead of dropping them.
        QTest::addRow("a blank line among the alarms") << QStringList{
            Line(QStringLiteral("Wake up"), 7), QString(), Line(QStringLiteral("Tea"), 9)};
        QTest::addRow("a line that is no alarm")
            << QStringList{Line(QStringLiteral("Wake up"), 7), QStringLiteral("buy milk")};
    }
    void aBackupSavedAfterLoadingLoadsTheSame()
    {
        QFETCH(QStringList, lines);
        const QString file = PathOf(QStringLiteral("list.alm"));
        QVERIFY(SaveAlarmBackup(file, lines));
        QVERIFY(LoadAlarmBackup(file, *fSchedule));
        const QStringList loaded = fSchedule->Alarms().Lines();
        QCOMPARE(loaded.size(), lines.size());
        // Second round: the loaded list, possibly in another order than the input, is saved and
        // loaded again and must come back identical.
        QVERIFY(SaveAlarmBackup(file, loaded));
        QVERIFY(LoadAlarmBackup(file, *fSchedule));
        QCOMPARE(fSchedule->Alarms().Lines(), loaded);
        // The real alarm is still there after both rounds.
        QVERIFY(fSchedule->Alarms().Lines().contains(Line(QStringLiteral("Wake up"), 7)));
    }

    // Two backups joined into one file: the second one's byte-order mark does not make its
    // first alarm unreadable, and the list saved and loaded again stays the same.
    void backupsJoinedIntoOneFileLoadWhole()
    {
        const QString first = PathOf(QStringLiteral("first.alm"));
        const QString second = PathOf(QStringLiteral("second.alm"));
        const QStringList lines{Line(QStringLiteral("Wake up"), 7), Line(QStringLiteral("Tea"), 9)};
        QVERIFY(SaveAlarmBackup(first, {lines[0]}));
        QVERIFY(SaveAlarmBackup(second, {lines[1]}));
        const QString joined = PathOf(QStringLiteral("joined.alm"));
        // Raw bytes are joined, so the second file's byte-order mark ends up in the middle of the
        // joined file, right before its alarm.
        WriteFileBytes(joined, ReadFileBytes(first) + ReadFileBytes(second));
        QVERIFY(LoadAlarmBackup(joined, *fSchedule));
        // The 07:00 alarm sorts before the 09:00 one, so the expected order equals the saved
        // order.
        QCOMPARE(fSchedule->Alarms().Lines(), lines);

        // Saving over the joined file and loading it again must not change the two alarms.
        QVERIFY(SaveAlarmBackup(joined, fSchedule->Alarms().Lines()));
        QVERIFY(LoadAlarmBackup(joined, *fSchedule));
        QCOMPARE(fSchedule->Alarms().Lines(), lines);
    }

    void backupEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The label uses only ü and ß besides ASCII. toLatin1 therefore gives exact single-byte
        // bytes for the Windows-1252 row.
        const QString text =
            QStringLiteral("00000000070000111000000011110011<AlarmLabel>Grüße</AlarmLabel>\r\n");
        // The encoders write no mark; the rows below add it themselves where wanted.
        QStringEncoder le(QStringEncoder::Utf16LE);
        QStringEncoder be(QStringEncoder::Utf16BE);
        QTest::addRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF" + text.toUtf8());
        QTest::addRow("UTF-8 without a mark") << text.toUtf8();
        QTest::addRow("UTF-16 little-endian") << QByteArray("\xFF\xFE" + QByteArray(le(text)));
        QTest::addRow("UTF-16 big-endian") << QByteArray("\xFE\xFF" + QByteArray(be(text)));
        // Without a mark these bytes are not valid UTF-8, so the loader must recognise the
        // single-byte encoding on its own.
        QTest::addRow("Windows-1252 without a mark") << text.toLatin1();
        QTest::addRow("LF line ends")
            << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8();
    }
    void backupEncodings()
    {
        QFETCH(QByteArray, bytes);
        const QString file = PathOf(QStringLiteral("encoded.alm"));
        WriteFileBytes(file, bytes);
        QVERIFY(LoadAlarmBackup(file, *fSchedule));
        QCOMPARE(fSchedule->Alarms().Count(), 1);
        // Every encoding row must give the same single alarm with the same label.
        QCOMPARE(ReadLineLabel(fSchedule->Alarms().Line(0)), QStringLiteral("Grüße"));
    }

    void anOldBackupIsUpgradedAndStoredAtOnce()
    {
        const QString file = PathOf(QStringLiteral("old.alm"));
        // The old layout is written as single-byte text with CR LF, as an old backup would hold
        // it.
        WriteFileBytes(file, (LegacyLine() + QStringLiteral("\r\n")).toLatin1());
        QVERIFY(LoadAlarmBackup(file, *fSchedule));
        const QString line = fSchedule->Alarms().Line(0);
        QCOMPARE(ReadLineLabel(line), QStringLiteral("Old"));
        // Loading upgrades the line: the old sound name becomes "Classic" and the weekday repeat
        // becomes weekly.
        QCOMPARE(ReadLineSound(line), QStringLiteral("Classic"));
        QCOMPARE(ReadLineRepeatKind(line), rkWeekly);
        // The upgraded line is stored at once, without any further save.
        QCOMPARE(Stored(), QStringList{line});
    }

    void loadingClearsSkipsThatLieInThePast()
    {
        // This skip lies a day before the clock's time, so loading clears it. The line must then
        // equal Line("past", 7) with no skip, while the later skip on the clock's own day is kept.
        const QString past = Line(QStringLiteral("past"), 7, LocalAt(2026, 3, 8, 7, 0));
        const QString future = Line(QStringLiteral("future"), 8, LocalAt(2026, 3, 9, 8, 0));
        const QString file = PathOf(QStringLiteral("skips.alm"));
        QVERIFY(SaveAlarmBackup(file, {past, future}));
        QVERIFY(LoadAlarmBackup(file, *fSchedule));
        QCOMPARE(fSchedule->Alarms().Lines(),
                 (QStringList{Line(QStringLiteral("past"), 7), future}));
    }

    void anEmptyBackupGivesAnEmptyList()
    {
        const QString file = PathOf(QStringLiteral("empty.alm"));
        // A file of zero bytes is a valid backup of no alarms, not a read failure.
        WriteFileBytes(file, QByteArray());
        fSchedule->Alarms().ReplaceAll({Line(QStringLiteral("gone"), 7)});
        QVERIFY(LoadAlarmBackup(file, *fSchedule));
        QCOMPARE(fSchedule->Alarms().Count(), 0);
        QCOMPARE(Stored(), QStringList());
        // The stored count is written as 0; the default of -1 would show that no count was
        // written.
        QCOMPARE(fIni->ReadInteger(QStringLiteral("AlarmsListCount"), -1), 0);
    }

    void anUnreadableFileLeavesTheListAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        // init makes a folder.alm for every row; for "a missing file" it just goes unused.
        QTest::addRow("a missing file") << "missing.alm";
        QTest::addRow("a folder") << "folder.alm";
    }
    void anUnreadableFileLeavesTheListAsItWas()
    {
        QFETCH(QString, name);
        QDir(fDir->path()).mkdir(QStringLiteral("folder.alm"));
        const QStringList lines{Line(QStringLiteral("kept"), 7)};
        fSchedule->Alarms().ReplaceAll(lines);
        // A failed load returns false and leaves the schedule's list exactly as it was.
        QVERIFY(!LoadAlarmBackup(PathOf(name), *fSchedule));
        QCOMPARE(fSchedule->Alarms().Lines(), lines);
    }

    void aBackupThatCannotBeWrittenReportsIt()
    {
        // The folders in the path do not exist, so SaveAlarmBackup cannot create the file and
        // returns false.
        QVERIFY(!SaveAlarmBackup(PathOf(QStringLiteral("no/such/folder/x.alm")),
                                 {Line(QStringLiteral("a"), 7)}));
    }

    void theStoredListLoadsUpgradedAndTidied()
    {
        // An old-layout line is written straight into the stored list to start from.
        fIni->WriteList(QStringLiteral("Alarms"), {LegacyLine()});
        const QStringList loaded = LoadAlarmList(*fIni, fClock);
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(ReadLineSound(loaded.front()), QStringLiteral("Classic"));
        // LoadAlarmList writes the upgraded list back, so the file already holds what it returned.
        QCOMPARE(Stored(), loaded);
    }

    // A settings file that does not exist yields an empty list.
    void aMissingListLoadsEmpty() { QVERIFY(LoadAlarmList(*fIni, fClock).isEmpty()); }

    // Whatever a damaged list holds, every alarm in it is kept, nothing else becomes an alarm,
    // and the file as it was is kept beside it before it is written again.
    void aDamagedListKeepsEveryAlarmAndACopy_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("expected");
        const QString seven = Line(QStringLiteral("seven"), 7);
        const QString eight = Line(QStringLiteral("eight"), 8);
        // Blank items, an item of one space, and plain text are all dropped, so only the two real
        // alarms remain. A backup load, by contrast, keeps such lines.
        QTest::addRow("blank items and text that is no alarm")
            << ("AlarmsListCount=5\r\nAlarmsList0=" + seven.toUtf8() +
                "\r\nAlarmsList1=\r\nAlarmsList2= \r\n"
                "AlarmsList3=buy milk\r\nAlarmsList4=" +
                eight.toUtf8() + "\r\n")
            << QStringList{seven, eight};
        // A file cut short: fewer items than counted, the last one cut before its label.
        QTest::addRow("a list cut in the middle of an item")
            << ("AlarmsListCount=50\r\nAlarmsList0=" + seven.toUtf8() +
                "\r\nAlarmsList1=" + eight.toUtf8().left(28))
            << QStringList{seven, eight.left(28)};
        // A huge stored count must not turn into a million blank items; only the two items present
        // count.
        QTest::addRow("a count of a million with two alarms")
            << ("AlarmsListCount=1000000\r\nAlarmsList0=" + seven.toUtf8() +
                "\r\nAlarmsList1=" + eight.toUtf8() + "\r\n")
            << QStringList{seven, eight};
    }
    void aDamagedListKeepsEveryAlarmAndACopy()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, expected);
        // The damaged list sits in a well-formed file: a byte-order mark, then the [Main] section.
        const QByteArray bytes = "\xEF\xBB\xBF[Main]\r\n" + stored;
        WriteFileBytes(fIni->FileName(), bytes);
        // A fresh TAppIni reads the damaged file; up to here, reading finds nothing wrong with it.
        fIni = std::make_unique<TAppIni>();
        fIni->SetFileName(PathOf(QStringLiteral("Data.ini")));
        QVERIFY(!fIni->ReadProblem());
        QCOMPARE(LoadAlarmList(*fIni, fClock), expected);
        // LoadAlarmList reports the damaged list through the settings object, and the copy it
        // keeps holds the file's bytes exactly as they were.
        QVERIFY(fIni->ReadProblem().has_value());
        QCOMPARE(ReadFileBytes(fIni->ReadProblem()->CopyName), bytes);
        // The item cut before its label still knows its time.
        QCOMPARE(ReadLineTime(expected.back(), fClock), hours(8));
        // Writing the cleaned list replaces the damaged one completely.
        QVERIFY(SaveAlarmList(fIni.get(), expected));
        QCOMPARE(Stored(), expected);
    }

    void theSampleAlarms()
    {
        // Every sound except Piano counts as available. The expected lines below pin the exact
        // encoded samples produced for these arguments.
        const QStringList lines = FirstStartSampleAlarms(
            35, [](const QString& sound) { return sound != QStringLiteral("Piano"); });
        QCOMPARE(
            lines,
            (QStringList{"00000000080000111011111011135 12<AlarmLabel>Good "
                         "morning!</AlarmLabel><AlarmSound>Flute</AlarmSound>",
                         "00000000090000111100000111135 12<AlarmLabel>Good morning!</AlarmLabel>",
                         "00000000220000010111110001135 "
                         "12<AlarmLabel>Bedtime</AlarmLabel><AlarmSound>Twinkle</AlarmSound>",
                         "20001231234000111000000011135 14<AlarmLabel>Happy New "
                         "Year!</AlarmLabel><AlarmSound>Christmas</AlarmSound>"}));
    }

    void theFirstStartAddsTheSamplesToAnEmptyListOnly()
    {
        // Every sound counts as available, so no sample is dropped for a missing sound.
        auto always = [](const QString&) { return true; };
        // On a first start with an empty list, LoadAlarmsAtStartUp adds the four samples, selects
        // the first, stores them, and returns true.
        QVERIFY(LoadAlarmsAtStartUp(*fSchedule, *fIni, 50, always));
        QCOMPARE(fSchedule->Alarms().Count(), 4);
        QCOMPARE(fSchedule->SelectedIndex(), 0);
        QCOMPARE(Stored(), fSchedule->Alarms().Lines());
        // Monday 06:00: the weekday morning alarm is next, and the first line.
        QCOMPARE(fSchedule->NextAlarms().front().LineIndex, 0);
        QVERIFY(fSchedule->NextAlarms().front().Occurrence == LocalAt(2026, 3, 9, 8, 0));
        QCOMPARE(fSchedule->DueAlarmIndex(), 0);

        // The second start finds the mark and the list.
        TAlarmSchedule again(AlarmListSaver(*fIni), fClock, fAlarmTimer, fWakeTimer);
        // The second call returns false and leaves the stored list as it was.
        QVERIFY(!LoadAlarmsAtStartUp(again, *fIni, 50, always));
        QCOMPARE(again.Alarms().Lines(), fSchedule->Alarms().Lines());
    }

    void aFirstStartWithAListAddsNothing()
    {
        // A list is already stored, so the first start keeps it as the only content.
        fIni->WriteList(QStringLiteral("Alarms"), {Line(QStringLiteral("mine"), 7)});
        // The call still returns true, because this is a first start, but no samples are added.
        QVERIFY(LoadAlarmsAtStartUp(*fSchedule, *fIni, 50, [](const QString&) { return true; }));
        QCOMPARE(fSchedule->Alarms().Lines(), QStringList{Line(QStringLiteral("mine"), 7)});
    }

    void aFirstStartThatCannotWriteAddsNothing()
    {
        TAppIni unwritable;
        // Neither the folder nor the file can be created here, so the first-start mark cannot be
        // stored.
        unwritable.SetFileName(PathOf(QStringLiteral("no/folder/Data.ini")));
        TAlarmSchedule schedule(AlarmListSaver(unwritable), fClock, fAlarmTimer, fWakeTimer);
        // When the start cannot be recorded, LoadAlarmsAtStartUp returns false and adds no
        // samples, and nothing is selected (-1).
        QVERIFY(
            !LoadAlarmsAtStartUp(schedule, unwritable, 50, [](const QString&) { return true; }));
        QCOMPARE(schedule.Alarms().Count(), 0);
        QCOMPARE(schedule.SelectedIndex(), -1);
    }

    void withoutASettingsStoreNothingIsSaved()
    {
        // SaveAlarmList accepts a null settings object and returns false instead of saving.
        QVERIFY(!SaveAlarmList(nullptr, {Line(QStringLiteral("a"), 7)}));
    }
};

// Runs the tests with a core application and no GUI; the moc include below is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestAlarmStorage)
#include "tst_alarmstorage.moc"
