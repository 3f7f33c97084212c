#include "alarms/Scheduler.h"

#include "alarms/AlarmSchedule.h"
#include "alarms/NextOccurrence.h"
#include "alarms/WaitableTimer.h"
#include "support/VelLibLog.h"

#include <QPointer>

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

void TScheduler::SetShowAlarms(std::function<void(const QStringList&)> showAlarms)
{
    fShowAlarms = std::move(showAlarms);
}

void TScheduler::FireDueAlarm()
{
    const std::vector<int> indexes = fSchedule.DueAlarmIndexes();
    if (indexes.empty())
        return;
    TAlarmList& alarms = fSchedule.Alarms();
    QStringList lines;
    for (const int index : indexes)
        lines.append(alarms.Line(index));
    if (fShowAlarms)
        fShowAlarms(lines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The presentation may have let the user change the list meanwhile: that change has
        // refreshed (and maybe re-ordered) the list already, and a changed line must not be
        // overwritten with the older one.
        int index = indexes[std::size_t(i)];
        if (alarms.Line(index) != lines.at(i))
            index = int(alarms.Lines().indexOf(lines.at(i)));
        if (index < 0)
            continue;
        TAlarmRecord alarm = DecodeAlarmLine(lines.at(i), fSchedule.GetClock());
        // Off rather than toggled: a one-time alarm that has rung never stays on.
        if (alarm.RepeatKind == rkOneTime)
            alarm.Enabled = false;
        alarm.SkipDateTime = {};
        alarms.SetLine(index, EncodeAlarmLine(alarm));
    }
    // The file is written once the window is on screen: with a long list the write takes
    // longer than drawing it.
    fSchedule.RefreshAlarms(TAlarmSchedule::TListSave::Later);
    auto save = [schedule = QPointer<TScheduler>(this)] {
        if (schedule)
            schedule->fSchedule.SavePendingList();
    };
    if (fAfterPresenting)
        fAfterPresenting(save);
    else
        save();
}

void TScheduler::SetAfterPresenting(std::function<void(std::function<void()>)> afterPresenting)
{
    fAfterPresenting = std::move(afterPresenting);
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
