/*
 * Drives the main window through its actions, against a fresh temporary settings folder and a fake
 * platform whose clock and dialogs the tests set and read. init sets the clock and starts the
 * window on an empty folder, so each slot begins from a first start. The slots then trigger
 * actions and check the list view, the action states, the messages the fake dialogs recorded, or
 * the alarm list read back from the settings file. StartForm can restart the window on the same
 * folder in the middle of a slot, and cleanup destroys the form before the frame and the platform
 * it was built on.
 */
#include "FakePlatform.h"
#include "MainFormTestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/NextOccurrence.h"
#include "app/AlarmListStorage.h"
#include "app/AppFrame.h"
#include "ui/Main.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// The main window over the alarm list: the first start's samples in the list view, the alarm
// commands following the selected line, and every change reaching the settings file.
class TestMainAlarms : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> fDir;
    // This is replaced on every StartForm; its AppIni is the settings file the form writes.
    std::unique_ptr<TAppFrame> fFrame;
    // The platform lives through restarts within a slot, so the dialogs' record of messages adds
    // up across them.
    std::unique_ptr<TFakePlatform> fPlatform;
    std::unique_ptr<TMainForm> fForm;

    const Clock& TheClock() const { return fPlatform->Clock; }
    // The fake dialogs record warnings and errors and hand out the file names the file menu asks
    // for.
    TFakeDialogs& Dialogs() const { return fPlatform->Dialogs; }

    /// A main window on the settings of the folder, started as the program starts it.
    void StartForm(const QString& folder)
    {
        // The old form goes before its frame is replaced, so it never outlives the frame it was
        // built on.
        fForm.reset();
        fFrame = std::make_unique<TAppFrame>();
        fFrame->Initialize(folder);
        fForm = std::make_unique<TMainForm>(*fFrame, fPlatform->Platform);
        // The editor takes each alarm as it was filled in.
        fForm->EditAlarm = [](TAlarmRecord&) { return true; };
        // On an empty folder, start-up is what fills in and stores the four sample alarms.
        fForm->StartUp();
    }

    static QStringList BackupLinesOf(const QString& fileName)
    {
        return BackupLines(ReadFileBytes(fileName));
    }

    QStringList StoredList() const
    {
        TAppIni reread;
        // A fresh TAppIni on the same file name reads the list as stored in the file, not through
        // the frame's object.
        reread.SetFileName(fFrame->AppIni.FileName());
        return reread.ReadList(QStringLiteral("Alarms"));
    }

private slots:
    void initTestCase() { InitResources(); }

    void init()
    {
        fDir = std::make_unique<QTemporaryDir>();
        fPlatform = std::make_unique<TFakePlatform>();
        // Monday 9 March 2026, 06:00: the weekday morning sample is next.
        fPlatform->Clock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        // Every slot gets its own empty folder, so each begins as a first start.
        StartForm(fDir->path());
    }
    void cleanup()
    {
        // The form is destroyed first because it was built on the frame and the platform.
        fForm.reset();
        fFrame.reset();
        fPlatform.reset();
    }

    void aSettingsFileThatCannotBeReadCleanlyIsReportedWithItsCopy()
    {
        // The form is gone before the file is overwritten, so nothing it does later can touch the
        // new contents.
        fForm.reset();
        // The count says 2 but only entry 0 is present.
        WriteFileBytes(fFrame->AppIni.FileName(),
                       "[Main]\r\nAlarmsListCount=2\r\nAlarmsList0=shopping list\r\n");
        // Warnings from the first start are cleared, so only the restart's report is counted.
        Dialogs().Warnings.clear();
        StartForm(fDir->path());
        // QTRY_COMPARE keeps the event loop running while it waits, in case the report arrives
        // through it.
        QTRY_COMPARE(Dialogs().Messages().size(), 1);
        const QString warning = Dialogs().Warnings.value(0);
        QVERIFY2(warning.contains(QStringLiteral("could not be read cleanly")) &&
                     warning.contains(fFrame->AppIni.FileName() + QStringLiteral(".bak")),
                 qPrintable(warning));
    }

    // Every write fails on a full disk; the user hears of it once, and the alarms stay listed.
    void aFullDiskIsReportedOnce()
    {
        const TPrivateTmpfs disk(QStringLiteral("1m"));
        // The slot is skipped unless the process can mount a file system.
        if (!disk.IsMounted())
            QSKIP("needs root to mount a file system of its own");
        // Filling the small disk makes every settings write fail.
        FillDisk(disk.FilePath(QStringLiteral("filler")));
        StartForm(disk.Path());
        fForm->actAdd->trigger();
        fForm->actAdd->trigger();
        // Two failing adds must produce one error and no other message.
        QTRY_COMPARE(Dialogs().Errors.size(), 1);
        QCOMPARE(Dialogs().Messages().size(), 1);
        QVERIFY2(Dialogs().Errors.first().contains(QStringLiteral("could not be saved")),
                 qPrintable(Dialogs().Errors.first()));
        QVERIFY(!QFile::exists(fFrame->AppIni.FileName()));
        // The schedule in memory still holds the alarms, although no write succeeded.
        QCOMPARE(fForm->Schedule()->Alarms().Count(), 2);
    }

    void theFirstStartShowsTheSampleAlarmsWithTheFirstSelected()
    {
        QAbstractItemModel* model = fForm->lbAlarmView->model();
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(fForm->lbAlarmView->selectionModel()->selectedIndexes().value(0).row(), 0);
        QVERIFY(
            model->data(model->index(0, 0)).toString().contains(QStringLiteral("Good morning!")));
        // The samples are stored as soon as the first start lists them.
        QCOMPARE(StoredList(), fForm->Schedule()->Alarms().Lines());
        QVERIFY(fForm->actEnable->isEnabled());
        QVERIFY(fForm->actEnable->isChecked());
        QVERIFY(fForm->actSkipNextAlarm->isEnabled());
        // The tray tooltip is the text of the first upcoming alarm.
        QCOMPARE(fForm->trayMain->toolTip(), fForm->Schedule()->NextAlarms().front().Text);
    }

    void theCommandsChangeTheSelectedAlarm()
    {
        // The bedtime sample (22:00) is the third line and starts disabled.
        fForm->lbAlarmView->setCurrentIndex(fForm->lbAlarmView->model()->index(2, 0));
        QVERIFY(!fForm->actEnable->isChecked());
        QVERIFY(!fForm->actSkipNextAlarm->isEnabled());

        fForm->actEnable->trigger();
        // Each command is checked against the stored line, not only against the action states.
        QVERIFY(ReadLineEnabled(StoredList().at(2)));
        QVERIFY(fForm->actEnable->isChecked());
        QVERIFY(fForm->actSkipNextAlarm->isEnabled());

        fForm->actSkipNextAlarm->trigger();
        QVERIFY(fForm->actSkipNextAlarm->isChecked());
        QVERIFY(ReadLineSkipDateTime(StoredList().at(2), TheClock()) > TheClock().Now());

        fForm->actEnable->trigger();
        QVERIFY(!ReadLineEnabled(StoredList().at(2)));
        // Disabling the alarm also clears its skip, which is stored as the empty LocalSeconds.
        QCOMPARE(ReadLineSkipDateTime(StoredList().at(2), TheClock()), LocalSeconds{});
        QVERIFY(!fForm->actSkipNextAlarm->isChecked());
    }

    void withoutASelectionTheCommandsAreOff()
    {
        fForm->lbAlarmView->selectionModel()->clearSelection();
        QVERIFY(!fForm->actEnable->isEnabled());
        QVERIFY(!fForm->actSkipNextAlarm->isEnabled());
    }

    void addTakesTheRememberedDefaults()
    {
        fFrame->AppIni.WriteString(Setting::DefaultSoundName.Key, QStringLiteral("No such sound"));
        fFrame->AppIni.Write(Setting::DefaultVolumeOn, false);
        fFrame->AppIni.WriteInteger(Setting::DefaultVolumeLevel, 35);
        // The time is read before and after the add because the minute can roll over in between;
        // the new alarm's time must equal one of the two.
        const TimeOfDay before = TimeOfDayNowToMinute(TheClock());
        fForm->actAdd->trigger();
        const TimeOfDay after = TimeOfDayNowToMinute(TheClock());

        const QStringList stored = StoredList();
        // Four samples plus the added alarm.
        QCOMPARE(stored.size(), 5);
        const QString added = fForm->Schedule()->SelectedAlarmLine();
        QVERIFY(stored.contains(added));
        const TAlarmRecord alarm = DecodeAlarmLine(added, TheClock());
        QCOMPARE(alarm.RepeatKind, rkOneTime);
        QVERIFY(alarm.Enabled);
        QVERIFY(alarm.Time == before || alarm.Time == after);
        QCOMPARE(alarm.Label, QStringLiteral("Alarm"));
        // The remembered sound name has no file in the folder, so the alarm gets no sound.
        QCOMPARE(alarm.Sound, QString()); // the remembered sound has no file
        QVERIFY(!alarm.VolumeOn);
        QCOMPARE(alarm.Volume, 35);
        QVERIFY(alarm.Snooze && alarm.Wakeup && alarm.MonitorOn && alarm.SoundLoop && alarm.ShowMessage);
        QCOMPARE(alarm.SkipDateTime, LocalSeconds{});

        // A second one is numbered.
        fForm->actAdd->trigger();
        // The second added alarm gets its label numbered.
        QCOMPARE(ReadLineLabel(fForm->Schedule()->SelectedAlarmLine()), QStringLiteral("Alarm 2"));
        QCOMPARE(StoredList().size(), 6);
    }

    void backupsAreSavedAndLoadedThroughTheFileMenu()
    {
        const QStringList lines = fForm->Schedule()->Alarms().Lines();
        Dialogs().FileToSave = fDir->filePath(QStringLiteral("backup"));
        fForm->miSave->trigger();
        // The saved name gains the ".alm" suffix, and the backup must hold the list's lines in
        // order.
        QCOMPARE(BackupLinesOf(fDir->filePath(QStringLiteral("backup.alm"))), lines);

        fForm->Schedule()->Alarms().ReplaceAll({});
        // The list is emptied in memory only, so the load has to restore it and store it again.
        fForm->Schedule()->RefreshAlarms();
        Dialogs().FileToOpen = fDir->filePath(QStringLiteral("backup.alm"));
        fForm->miLoad->trigger();
        QCOMPARE(fForm->Schedule()->Alarms().Lines(), lines);
        QCOMPARE(StoredList(), lines);
    }

    void aBackupThatCannotBeWrittenIsReported()
    {
        Dialogs().FileToSave = fDir->filePath(QStringLiteral("missing/folder/backup"));
        fForm->miSave->trigger();
        // Only one "could not be saved" error is reported for a folder that does not exist.
        QCOMPARE(Dialogs().Errors.filter(QStringLiteral("could not be saved")).size(), 1);
    }

    void aSampleAlarmKeepsABuiltInSoundWhoseFileIsThere()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("Sounds"));
        // The file only needs to exist under the sample sound's name; three bytes are enough.
        WriteFileBytes(dir.filePath(QStringLiteral("Sounds/Flute.mp3")), QByteArray("ID3"));
        StartForm(dir.path());
        const QStringList lines = fForm->Schedule()->Alarms().Lines();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(ReadLineSound(lines.at(0)), QStringLiteral("Flute"));
        // The second sample comes out with no sound.
        QCOMPARE(ReadLineSound(lines.at(1)), QString());
    }

    void theListFollowsTheStoredOrder()
    {
        // The arrangement is stored before the restart, so start-up lists the samples in that
        // order.
        QVERIFY(fFrame->AppIni.Write(Setting::ArrangeBy, 3));
        StartForm(fDir->path());
        QStringList labels;
        for (const QString& line : fForm->Schedule()->Alarms().Lines())
            labels << ReadLineLabel(line);
        QCOMPARE(labels,
                 (QStringList{"Happy New Year!", "Good morning!", "Good morning!", "Bedtime"}));
    }

    void theListSurvivesARestart()
    {
        fForm->lbAlarmView->setCurrentIndex(fForm->lbAlarmView->model()->index(0, 0));
        // Toggling the first sample changes the list before the state is saved.
        fForm->actEnable->trigger();
        const QStringList lines = fForm->Schedule()->Alarms().Lines();
        fForm->SaveState();
        StartForm(fDir->path());
        // A new frame and form on the same folder must read back exactly the lines that were there
        // before the restart.
        QCOMPARE(fForm->Schedule()->Alarms().Lines(), lines);
    }
};

QTEST_MAIN(TestMainAlarms)
#include "tst_mainalarms.moc"
