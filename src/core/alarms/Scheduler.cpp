#include "alarms/Scheduler.h"

#include "alarms/AlarmSchedule.h"
#include "alarms/NextOccurrence.h"
#include "alarms/WaitableTimer.h"
#include "support/VelLibLog.h"

TScheduler::TScheduler(TAlarmSchedule& schedule, WaitableTimer& alarmTimer,
                       WaitableTimer& wakeTimer, QObject* parent)
    : QObject(parent), fSchedule(schedule), fAlarmTimer(alarmTimer), fWakeTimer(wakeTimer),
      fTimerThread(std::make_unique<TTimerThread>(alarmTimer, [this] { FireDueAlarm(); }))
{
    tmrFillAlarmsDelayed.setInterval(15000);
    connect(&tmrFillAlarmsDelayed, &QTimer::timeout, this, &TScheduler::tmrFillAlarmsDelayedTimer);
    // The first refresh parks and arms both timers; from then on there is something to wait on.
    connect(&fSchedule, &TAlarmSchedule::Refreshed, fTimerThread.get(), &TTimerThread::Resume);
}

TScheduler::~TScheduler()
{
    EndTimerThread();
}

void TScheduler::SetShowAlarm(std::function<void(const QString&)> showAlarm)
{
    fShowAlarm = std::move(showAlarm);
}

void TScheduler::FireDueAlarm()
{
    const int index = fSchedule.DueAlarmIndex();
    if (index < 0)
        return;
    TAlarmList& alarms = fSchedule.Alarms();
    const QString line = alarms.Line(index);
    if (fShowAlarm)
        fShowAlarm(line);
    // The presentation may have let the user change the list meanwhile; that change has
    // refreshed the schedule already and must not be overwritten with the older line.
    if (alarms.Line(index) == line) {
        TAlarmRecord alarm = DecodeAlarmLine(line, fSchedule.GetClock());
        // Off rather than toggled: a one-time alarm that has rung never stays on.
        if (alarm.RepeatKind == rkOneTime)
            alarm.Enabled = false;
        alarm.SkipDateTime = {};
        alarms.SetLine(index, EncodeAlarmLine(alarm));
    }
    fSchedule.RefreshAlarms();
}

void TScheduler::EndTimerThread()
{
    if (!fTimerThread)
        return;
    fTimerThread->Terminate();
    fWakeTimer.FireSoon();
    fTimerThread.reset();
}

void TScheduler::SystemTimeChanged()
{
    WriteLog(QStringLiteral("System Time Changed"));
    if (!tmrFillAlarmsDelayed.isActive())
        tmrFillAlarmsDelayed.start();
}

void TScheduler::tmrFillAlarmsDelayedTimer()
{
    tmrFillAlarmsDelayed.stop();
    fSchedule.RefreshAlarms();
}

void TScheduler::ResumedFromSleep()
{
    fLastResumeTime = NowToSecond(fSchedule.GetClock());
}
