#include "TestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "app/AlarmListStorage.h"
#include "app/AppFrame.h"
#include "ui/Main.h"
#include "ui/VelMessage.h"

#include <QAction>
#include <QFileDialog>
#include <QListView>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

/// Answers the next modal dialog of the type the way a user would.
template <typename TDialog> void AnswerNextDialog(std::function<void(TDialog*)> answer)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        answer(dialog);
    });
    poll->start(10);
}

void ChooseFile(const QString& fileName)
{
    AnswerNextDialog<QFileDialog>([fileName](QFileDialog* dialog) {
        dialog->selectFile(fileName);
        static_cast<QDialog*>(dialog)->accept();
    });
}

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
    void initTestCase()
    {
        Q_INIT_RESOURCE(dawnbell);
    }

    void init()
    {
        fDir = std::make_unique<QTemporaryDir>();
        fFrame = std::make_unique<TAppFrame>();
        fFrame->Initialize(fDir->path());
        fForm = std::make_unique<TMainForm>(*fFrame, fClock);
        fForm->StartUp();
    }
    void cleanup()
    {
        fForm.reset();
        fFrame.reset();
    }

    void theFirstStartShowsTheSampleAlarmsWithTheFirstSelected()
    {
        QAbstractItemModel* model = fForm->lbAlarmView->model();
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(fForm->lbAlarmView->selectionModel()->selectedIndexes().value(0).row(), 0);
        QVERIFY(model->data(model->index(0, 0)).toString().contains(QStringLiteral("Good morning!")));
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

    void backupsAreSavedAndLoadedThroughTheFileMenu()
    {
        const QStringList lines = fForm->Schedule()->Alarms().Lines();
        ChooseFile(fDir->filePath(QStringLiteral("backup")));
        fForm->miSave->trigger();
        QCOMPARE(BackupLinesOf(fDir->filePath(QStringLiteral("backup.alm"))), lines);

        fForm->Schedule()->Alarms().ReplaceAll({});
        fForm->Schedule()->RefreshAlarms();
        ChooseFile(fDir->filePath(QStringLiteral("backup.alm")));
        fForm->miLoad->trigger();
        QCOMPARE(fForm->Schedule()->Alarms().Lines(), lines);
        QCOMPARE(StoredList(), lines);
    }

    void aBackupThatCannotBeWrittenIsReported()
    {
        bool reported = false;
        ChooseFile(fDir->filePath(QStringLiteral("missing/folder/backup")));
        AnswerNextDialog<TVelMessageForm>([&reported](TVelMessageForm* dialog) {
            reported = true;
            dialog->reject();
        });
        fForm->miSave->trigger();
        QTRY_VERIFY(reported);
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
