#include "TestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/NextOccurrence.h"
#include "app/AlarmListStorage.h"
#include "app/AppFrame.h"
#include "ui/Main.h"
#include "ui/VelMessage.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

/// Answers the modal dialogs that open while it lives, the way a user would: a file dialog
/// gets the file chosen for it; the program's messages are noted and closed (a machine without
/// a sound output warns at start).
class TDialogAnswerer : public QObject
{
public:
    TDialogAnswerer()
    {
        connect(&fPoll, &QTimer::timeout, this, &TDialogAnswerer::Poll);
        fPoll.start(10);
    }

    QString FileToChoose;
    QStringList Messages;

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Chosen again at every poll until the dialog has gone: a dialog still reading its
        // folder may turn the first choice down.
        if (auto* files = qobject_cast<QFileDialog*>(modal); files && !FileToChoose.isEmpty()) {
            files->selectFile(FileToChoose);
            static_cast<QDialog*>(files)->accept();
        } else if (auto* message = qobject_cast<TVelMessageForm*>(modal)) {
            Messages << message->lblInfo->text();
            message->reject();
        }
    }

    QTimer fPoll;
};

} // namespace

// The main window over the alarm list: the first start's samples in the list view, the alarm
// commands following the selected line, and every change reaching the settings file.
class TestMainAlarms : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> fDir;
    std::unique_ptr<TAppFrame> fFrame;
    Clock fClock;
    std::unique_ptr<TMainForm> fForm;
    std::unique_ptr<TDialogAnswerer> fDialogs;

    static QStringList BackupLinesOf(const QString& fileName)
    {
        return BackupLines(ReadFileBytes(fileName));
    }

    QStringList StoredList() const
    {
        TAppIni reread;
        reread.SetFileName(fFrame->AppIni.FileName());
        return reread.ReadList(QStringLiteral("Alarms"));
    }

private slots:
    void initTestCase() { Q_INIT_RESOURCE(dawnbell); }

    void init()
    {
        fDir = std::make_unique<QTemporaryDir>();
        fFrame = std::make_unique<TAppFrame>();
        fFrame->Initialize(fDir->path());
        fDialogs = std::make_unique<TDialogAnswerer>();
        fForm = std::make_unique<TMainForm>(*fFrame, fClock);
        fForm->StartUp();
    }
    void cleanup()
    {
        fForm.reset();
        fFrame.reset();
        fDialogs.reset();
    }

    void aSettingsFileThatCannotBeReadCleanlyIsReportedWithItsCopy()
    {
        fForm.reset();
        WriteFileBytes(fFrame->AppIni.FileName(),
                       "[Main]\r\nAlarmsListCount=2\r\nAlarmsList0=shopping list\r\n");
        fFrame = std::make_unique<TAppFrame>();
        fFrame->Initialize(fDir->path());
        fForm = std::make_unique<TMainForm>(*fFrame, fClock);
        fDialogs->Messages.clear();
        fForm->StartUp();
        QTRY_COMPARE(fDialogs->Messages.size(), 1);
        QVERIFY2(fDialogs->Messages.first().contains(QStringLiteral("could not be read cleanly")) &&
                     fDialogs->Messages.first().contains(fFrame->AppIni.FileName() +
                                                         QStringLiteral(".bak")),
                 qPrintable(fDialogs->Messages.first()));
    }

    // Every write fails on a full disk; the user hears of it once, and the alarms stay listed.
    void aFullDiskIsReportedOnce()
    {
        const TPrivateTmpfs disk(QStringLiteral("1m"));
        if (!disk.IsMounted())
            QSKIP("needs root to mount a file system of its own");
        fForm.reset();
        fFrame = std::make_unique<TAppFrame>();
        fFrame->Initialize(disk.Path());
        FillDisk(disk.FilePath(QStringLiteral("filler")));
        fForm = std::make_unique<TMainForm>(*fFrame, fClock);
        fDialogs->Messages.clear();
        fForm->StartUp();
        fForm->actAdd->trigger();
        QTRY_COMPARE(fDialogs->Messages.size(), 1);
        QTest::qWait(100);
        QCOMPARE(fDialogs->Messages.size(), 1);
        QVERIFY2(fDialogs->Messages.first().contains(QStringLiteral("could not be saved")),
                 qPrintable(fDialogs->Messages.first()));
        QVERIFY(!QFile::exists(fFrame->AppIni.FileName()));
        QCOMPARE(fForm->Schedule()->Alarms().Count(), 1);
    }

    void theFirstStartShowsTheSampleAlarmsWithTheFirstSelected()
    {
        QAbstractItemModel* model = fForm->lbAlarmView->model();
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(fForm->lbAlarmView->selectionModel()->selectedIndexes().value(0).row(), 0);
        QVERIFY(
            model->data(model->index(0, 0)).toString().contains(QStringLiteral("Good morning!")));
        QCOMPARE(StoredList(), fForm->Schedule()->Alarms().Lines());
        QVERIFY(fForm->actEnable->isEnabled());
        QVERIFY(fForm->actEnable->isChecked());
        QVERIFY(fForm->actSkipNextAlarm->isEnabled());
        QCOMPARE(fForm->trayMain->toolTip(), fForm->Schedule()->NextAlarms().front().Text);
    }

    void theCommandsChangeTheSelectedAlarm()
    {
        // The bedtime sample (22:00) is the third line and starts disabled.
        fForm->lbAlarmView->setCurrentIndex(fForm->lbAlarmView->model()->index(2, 0));
        QVERIFY(!fForm->actEnable->isChecked());
        QVERIFY(!fForm->actSkipNextAlarm->isEnabled());

        fForm->actEnable->trigger();
        QVERIFY(ReadLineEnabled(StoredList().at(2)));
        QVERIFY(fForm->actEnable->isChecked());
        QVERIFY(fForm->actSkipNextAlarm->isEnabled());

        fForm->actSkipNextAlarm->trigger();
        QVERIFY(fForm->actSkipNextAlarm->isChecked());
        QVERIFY(ReadLineSkipDateTime(StoredList().at(2), fClock) > fClock.Now());

        fForm->actEnable->trigger();
        QVERIFY(!ReadLineEnabled(StoredList().at(2)));
        QCOMPARE(ReadLineSkipDateTime(StoredList().at(2), fClock), LocalSeconds{});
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
        fFrame->AppIni.WriteString(QStringLiteral("DefaultSoundName"), QStringLiteral("No such sound"));
        fFrame->AppIni.WriteBool(QStringLiteral("DefaultVolumeOn"), false);
        fFrame->AppIni.WriteInteger(QStringLiteral("DefaultVolumeLevel"), 35);
        const TimeOfDay before = TimeOfDayNowToMinute(fClock);
        fForm->actAdd->trigger();
        const TimeOfDay after = TimeOfDayNowToMinute(fClock);

        const QStringList stored = StoredList();
        QCOMPARE(stored.size(), 5);
        const QString added = fForm->Schedule()->SelectedAlarmLine();
        QVERIFY(stored.contains(added));
        const TAlarmRecord alarm = DecodeAlarmLine(added, fClock);
        QCOMPARE(alarm.RepeatKind, rkOneTime);
        QVERIFY(alarm.Enabled);
        QVERIFY(alarm.Time == before || alarm.Time == after);
        QCOMPARE(alarm.Label, QStringLiteral("Alarm"));
        QCOMPARE(alarm.Sound, QString()); // the remembered sound has no file
        QVERIFY(!alarm.VolumeOn);
        QCOMPARE(alarm.Volume, 35);
        QVERIFY(alarm.Snooze && alarm.Wakeup && alarm.MonitorOn && alarm.SoundLoop && alarm.ShowMessage);
        QCOMPARE(alarm.SkipDateTime, LocalSeconds{});

        // A second one is numbered.
        fForm->actAdd->trigger();
        QCOMPARE(ReadLineLabel(fForm->Schedule()->SelectedAlarmLine()), QStringLiteral("Alarm 2"));
        QCOMPARE(StoredList().size(), 6);
    }

    void backupsAreSavedAndLoadedThroughTheFileMenu()
    {
        const QStringList lines = fForm->Schedule()->Alarms().Lines();
        fDialogs->FileToChoose = fDir->filePath(QStringLiteral("backup"));
        fForm->miSave->trigger();
        QCOMPARE(BackupLinesOf(fDir->filePath(QStringLiteral("backup.alm"))), lines);

        fForm->Schedule()->Alarms().ReplaceAll({});
        fForm->Schedule()->RefreshAlarms();
        fDialogs->FileToChoose = fDir->filePath(QStringLiteral("backup.alm"));
        fForm->miLoad->trigger();
        QCOMPARE(fForm->Schedule()->Alarms().Lines(), lines);
        QCOMPARE(StoredList(), lines);
    }

    void aBackupThatCannotBeWrittenIsReported()
    {
        fDialogs->FileToChoose = fDir->filePath(QStringLiteral("missing/folder/backup"));
        fForm->miSave->trigger();
        QTRY_VERIFY(fDialogs->Messages.filter(QStringLiteral("could not be saved")).size() == 1);
    }

    void aSampleAlarmKeepsABuiltInSoundWhoseFileIsThere()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("Sounds"));
        WriteFileBytes(dir.filePath(QStringLiteral("Sounds/Flute.mp3")), QByteArray("ID3"));
        TAppFrame frame;
        frame.Initialize(dir.path());
        TMainForm form(frame, fClock);
        form.StartUp();
        const QStringList lines = form.Schedule()->Alarms().Lines();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(ReadLineSound(lines.at(0)), QStringLiteral("Flute"));
        QCOMPARE(ReadLineSound(lines.at(1)), QString());
    }

    void theListFollowsTheStoredOrder()
    {
        fForm.reset();
        QVERIFY(fFrame->AppIni.WriteInteger(QStringLiteral("ArrangeBy"), 3));
        fForm = std::make_unique<TMainForm>(*fFrame, fClock);
        fForm->StartUp();
        QStringList labels;
        for (const QString& line : fForm->Schedule()->Alarms().Lines())
            labels << ReadLineLabel(line);
        QCOMPARE(labels,
                 (QStringList{"Happy New Year!", "Good morning!", "Good morning!", "Bedtime"}));
    }

    void theListSurvivesARestart()
    {
        fForm->lbAlarmView->setCurrentIndex(fForm->lbAlarmView->model()->index(0, 0));
        fForm->actEnable->trigger();
        const QStringList lines = fForm->Schedule()->Alarms().Lines();
        fForm->SaveState();
        fForm.reset();

        TAppFrame frame;
        frame.Initialize(fDir->path());
        TMainForm again(frame, fClock);
        again.StartUp();
        QCOMPARE(again.Schedule()->Alarms().Lines(), lines);
    }
};

QTEST_MAIN(TestMainAlarms)
#include "tst_mainalarms.moc"
