#include "FakePlatform.h"
#include "MainFormTestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/Scheduler.h"
#include "app/AppFrame.h"
#include "firing/Wakeup.h"
#include "ui/Main.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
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
        fPlatform = std::make_unique<TFakePlatform>();
        // Monday 9 March 2026, 06:00: the weekday morning sample is due next.
        fPlatform->Clock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        fStart = fPlatform->Clock.Now();
        fDir = std::make_unique<QTemporaryDir>();
        fFrame = std::make_unique<TAppFrame>();
        fFrame->Initialize(fDir->path());
        fFrame->AppIni.Write(Setting::SnoozeTime, 120);
        fWakeup = MakeForm<TWakeupForm>(fPlatform->Clock, fPlatform->Screen);
        fForm = std::make_unique<TMainForm>(*fFrame, fPlatform->Platform);
        fForm->SetWakeupForm(fWakeup.get());
        // The editor takes each alarm as it was filled in.
        fForm->EditAlarm = [](TAlarmRecord&) { return true; };
        fForm->StartUp();
    }
    void cleanup()
    {
        fForm.reset();
        fWakeup.reset();
        fFrame.reset();
        fPlatform.reset();
    }

    void theDueAlarmIsPresented()
    {
        const int due = fForm->Schedule()->DueAlarmIndex();
        QVERIFY(due >= 0);
        const QString line = fForm->Schedule()->Alarms().Line(due);
        fPlatform->Clock.SetLocal(LocalAt(2026, 3, 9, 8, 0));
        fForm->Scheduler()->FireDueAlarm();
        QVERIFY(fWakeup->AlarmActive);
        QCOMPARE(fWakeup->AlarmLine, line);
        // The weekday sample turns the monitor on.
        QVERIFY(fPlatform->Screen.ScreenWakes > 0);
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

        fForm->actCancelSnooze->trigger();
        QVERIFY(!fWakeup->tmrSnooze->isActive());
        QVERIFY(!fForm->actCancelSnooze->isVisible());
        QVERIFY(!fForm->miSnoozeSepr->isVisible());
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
        fPlatform->Clock.SetLocal(fStart + 90s);
        QTRY_COMPARE_WITH_TIMEOUT(fWakeup->lblTime->text(), TimeToStr(fStart + 90s), 3000);
        QCOMPARE(fWakeup->lblOverdue->text(), QStringLiteral("01:30 overdue"));
    }

    // Each icon object renders its own images into the process-wide pixmap cache, under keys
    // that no later icon asks for again: the tray keeps its icons for the life of the window.
    void firingsLeaveTheTrayWithTheIconItHad_data()
    {
        QTest::addColumn<bool>("bySchedule");
        QTest::addRow("alarms presented and answered") << false;
        QTest::addRow("alarms fired by the schedule and answered") << true;
    }
    void firingsLeaveTheTrayWithTheIconItHad()
    {
        QFETCH(bool, bySchedule);
        const qint64 icon = fForm->trayMain->icon().cacheKey();
        for (int i = 0; i < 5; ++i) {
            if (bySchedule)
                fForm->Scheduler()->FireDueAlarm();
            else
                fWakeup->ShowAlarm(LineDueAtStart());
            QVERIFY(fWakeup->AlarmActive);
            fWakeup->btnOK->click();
            QVERIFY(!fWakeup->AlarmActive);
            QCOMPARE(fForm->trayMain->icon().cacheKey(), icon);
        }
    }

private:
    QString LineDueAtStart() const
    {
        TAlarmRecord alarm;
        alarm.Time = fStart - floor<days>(fStart);
        alarm.Label = QStringLiteral("Wake up");
        return EncodeAlarmLine(alarm);
    }

    std::unique_ptr<TFakePlatform> fPlatform;
    LocalSeconds fStart{};
    std::unique_ptr<QTemporaryDir> fDir;
    std::unique_ptr<TAppFrame> fFrame;
    std::unique_ptr<TWakeupForm> fWakeup;
    std::unique_ptr<TMainForm> fForm;
};
} // namespace

QTEST_MAIN(TestMainWakeup)
#include "tst_mainwakeup.moc"
