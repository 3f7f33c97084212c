#pragma once

#include "alarms/TimerThread.h"
#include "support/Clock.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class TAlarmSchedule;
class WaitableTimer;

/// Carries out the schedule: the timer thread waits on the alarm timer and has the main thread
/// fire the due alarm; a setting of the clock re-plans after a delay; a resume from sleep is
/// noted for the notification window.
class TScheduler : public QObject
{
    Q_OBJECT

public:
    /// The schedule and both timers must outlive this object. The timer thread starts with the
    /// schedule's first refresh, which sets both timers.
    TScheduler(TAlarmSchedule& schedule, WaitableTimer& alarmTimer, WaitableTimer& wakeTimer,
               QObject* parent = nullptr);
    /// Ends the timer thread (see EndTimerThread).
    ~TScheduler() override;

    /// The notification window's presentation of the alarm lines due at one moment, in list
    /// order.
    void SetShowAlarms(std::function<void(const QStringList& lines)> showAlarms);
    /// Where the list's save after a firing waits until the presentation is on screen; without
    /// it the list is saved at once.
    void SetAfterPresenting(std::function<void(std::function<void()> work)> afterPresenting);

    /// Presents every alarm due at the moment the alarm timer was armed for, moves each on (a
    /// one-time alarm ends disabled, a skip is used up) and refreshes once, which sets the
    /// timers anew. The list is saved once the presentation is on screen.
    void FireDueAlarm();

    /// @return the local time of the last resume from sleep, or {} when there was none
    LocalSeconds LastResumeTime() const { return fLastResumeTime; }
    /// @return whether the timers can wake the computer from sleep here
    bool WakeTimersSupported() const { return fWakeTimersSupported; }
    void SetWakeTimersSupported(bool supported) { fWakeTimersSupported = supported; }

    /// Marks the timer thread terminated, sets both timers to fire at once so that its wait
    /// returns, and waits until it has ended; the timers may be closed after that.
    void EndTimerThread();

    /// The system clock was set or the time zone changed: re-plan once the change has settled.
    void SystemTimeChanged();
    /// The computer came back from sleep.
    void ResumedFromSleep();

    /// The delayed refresh after a change of the clock.
    QTimer tmrFillAlarmsDelayed;

private:
    void tmrFillAlarmsDelayedTimer();

    TAlarmSchedule& fSchedule;
    WaitableTimer& fAlarmTimer;
    WaitableTimer& fWakeTimer;
    std::function<void(const QStringList&)> fShowAlarms;
    std::function<void(std::function<void()>)> fAfterPresenting;
    std::unique_ptr<TTimerThread> fTimerThread;
    LocalSeconds fLastResumeTime{};
    bool fWakeTimersSupported = true;
};
