#include "TestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/NextOccurrence.h"
#include "app/AppFrame.h"
#include "ui/Main.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The Add command of the main window: a new alarm with the remembered defaults joins the
// list, is selected and reaches the settings file.
class TestMainCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> fDir;
    std::unique_ptr<TAppFrame> fFrame;
    Clock fClock;
    std::unique_ptr<TMainForm> fForm;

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
        // A later start: the sample alarms are not added, the list starts empty.
        fFrame->AppIni.WriteBool(QStringLiteral("FirstStarted"), true);
        fFrame->AppIni.WriteString(QStringLiteral("DefaultSoundName"), QStringLiteral("No such sound"));
        fFrame->AppIni.WriteBool(QStringLiteral("DefaultVolumeOn"), false);
        fFrame->AppIni.WriteInteger(QStringLiteral("DefaultVolumeLevel"), 35);
        fForm = std::make_unique<TMainForm>(*fFrame, fClock);
        fForm->StartUp();
    }
    void cleanup()
    {
        fForm.reset();
        fFrame.reset();
    }

    void addTakesTheRememberedDefaults()
    {
        QCOMPARE(fForm->Schedule()->Alarms().Count(), 0);
        const TimeOfDay before = TimeOfDayNowToMinute(fClock);
        fForm->actAdd->trigger();
        const TimeOfDay after = TimeOfDayNowToMinute(fClock);

        const QStringList stored = StoredList();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(fForm->Schedule()->SelectedAlarmLine(), stored.first());
        const TAlarmRecord alarm = DecodeAlarmLine(stored.first(), fClock);
        QCOMPARE(alarm.RepeatKind, rkOneTime);
        QVERIFY(alarm.Enabled);
        QVERIFY(alarm.Time == before || alarm.Time == after);
        QCOMPARE(alarm.Label, QStringLiteral("Alarm"));
        QCOMPARE(alarm.Sound, QString()); // the remembered sound has no file
        QVERIFY(!alarm.VolumeOn);
        QCOMPARE(alarm.Volume, 35);
        QVERIFY(alarm.Snooze && alarm.Wakeup && alarm.MonitorOn && alarm.SoundLoop && alarm.ShowMessage);
        QCOMPARE(alarm.SkipDateTime, LocalSeconds{});
        // A one-time alarm at this minute is next due tomorrow, and the schedule has it.
        QCOMPARE(fForm->Schedule()->DueAlarmIndex(), 0);
    }

    void aSecondAddNumbersItsLabel()
    {
        fForm->actAdd->trigger();
        fForm->actAdd->trigger();
        QStringList labels;
        for (const QString& line : StoredList())
            labels << ReadLineLabel(line);
        labels.sort();
        QCOMPARE(labels, QStringList({"Alarm", "Alarm 2"}));
    }
};

QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
