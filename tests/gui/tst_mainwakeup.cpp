#include "MainFormTestSupport.h"
#include "TestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/Scheduler.h"
#include "app/AppFrame.h"
#include "firing/Wakeup.h"
#include "ui/Main.h"
#include "ui/VelMessage.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace std::chrono;

namespace {

// The notification window as the main window drives it: due alarms, the snooze length from the
// settings, Cancel Snooze, and the caption clock.
class TestMainWakeup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitResources(); }

    void init()
    {
        // The real timers run beside the window: with the real time no sample alarm is due.
        fClock.SetLocal(Clock().Now());
        fStart = fClock.Now();
        fDir = std::make_unique<QTemporaryDir>();
        fFrame = std::make_unique<TAppFrame>();
        fFrame->Initialize(fDir->path());
        fFrame->AppIni.WriteInteger(QStringLiteral("SnoozeTime"), 120);
        fWakeup = MakeForm<TWakeupForm>(fClock, fDisplay);
        fForm = std::make_unique<TMainForm>(*fFrame, fClock);
        fForm->SetWakeupForm(fWakeup.get());
        fForm->StartUp();
        // A machine without sound output gets a warning at start-up; the user reads it.
        fWarnings = std::make_unique<QTimer>();
        connect(fWarnings.get(), &QTimer::timeout, this, [] {
            if (auto* message = qobject_cast<TVelMessageForm*>(QApplication::activeModalWidget()))
                message->btnOk->click();
        });
        fWarnings->start(10);
    }
    void cleanup()
    {
        fWarnings.reset();
        fForm.reset();
        fWakeup.reset();
        fFrame.reset();
    }

    void theDueAlarmIsPresented()
    {
        const int due = fForm->Schedule()->DueAlarmIndex();
        QVERIFY(due >= 0);
        const QString line = fForm->Schedule()->Alarms().Line(due);
        fForm->Scheduler()->FireDueAlarm();
        QVERIFY(fWakeup->AlarmActive);
        QCOMPARE(fWakeup->AlarmLine, line);
        QCOMPARE(fWakeup->btnSnooze->text(), QStringLiteral("Snooze (2 min.)"));
        QCOMPARE(fWakeup->tmrSnooze->interval(), 120 * 1000);
    }

    void cancelSnoozeShowsOnlyWhileASnoozeWaits()
    {
        QVERIFY(!fForm->actCancelSnooze->isVisible());
        QVERIFY(!fForm->miSnoozeSepr->isVisible());
        fWakeup->ShowAlarm(LineDueAtStart());
        fWakeup->btnSnooze->click();
        QVERIFY(fForm->actCancelSnooze->isVisible());
        QVERIFY(fForm->miSnoozeSepr->isVisible());

        fWakeup->tmrSnooze->setInterval(20);
        fForm->actCancelSnooze->trigger();
        QVERIFY(!fWakeup->tmrSnooze->isActive());
        QVERIFY(!fForm->actCancelSnooze->isVisible());
        QVERIFY(!fForm->miSnoozeSepr->isVisible());
        QTest::qWait(100);
        QVERIFY(!fWakeup->isVisible());
    }

    void enablingAnAlarmAnswersTheRingingOne()
    {
        fWakeup->ShowAlarm(LineDueAtStart());
        QVERIFY(fWakeup->AlarmActive);
        QVERIFY(fForm->Schedule()->SelectedIndex() >= 0);
        const bool enabled = fForm->actEnable->isChecked();
        fForm->actEnable->trigger();
        QVERIFY(!fWakeup->AlarmActive);
        QVERIFY(!fWakeup->isVisible());
        QCOMPARE(fForm->actEnable->isChecked(), !enabled);
    }

    void theCaptionClockTurnsTheWindowsTime()
    {
        fWakeup->ShowAlarm(LineDueAtStart());
        QCOMPARE(fWakeup->lblTime->text(), TimeToStr(fStart));
        fClock.SetLocal(fStart + 90s);
        QTRY_COMPARE_WITH_TIMEOUT(fWakeup->lblTime->text(), TimeToStr(fStart + 90s), 3000);
        QCOMPARE(fWakeup->lblOverdue->text(), QStringLiteral("01:30 overdue"));
    }

private:
    QString LineDueAtStart() const
    {
        TAlarmRecord alarm;
        alarm.Time = fStart - floor<days>(fStart);
        alarm.Label = QStringLiteral("Wake up");
        // The test's computer keeps its volume and screen as they are.
        alarm.VolumeOn = false;
        alarm.MonitorOn = false;
        return EncodeAlarmLine(alarm);
    }

    TSettableClock fClock;
    LocalSeconds fStart{};
    TNoDisplayServer fDisplay;
    std::unique_ptr<QTemporaryDir> fDir;
    std::unique_ptr<TAppFrame> fFrame;
    std::unique_ptr<TWakeupForm> fWakeup;
    std::unique_ptr<TMainForm> fForm;
    std::unique_ptr<QTimer> fWarnings;
};
} // namespace

QTEST_MAIN(TestMainWakeup)
#include "tst_mainwakeup.moc"
