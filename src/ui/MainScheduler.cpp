#include "alarms/AlarmSchedule.h"
#include "alarms/Scheduler.h"
#include "app/AppFrame.h"
#include "lang/VelLanguages.h"
#include "platform/ClockWatch.h"
#include "platform/ResumeWatch.h"
#include "platform/WaitableTimer.h"
#include "ui/Main.h"
#include "ui/VelMessage.h"

#include <QSystemTrayIcon>
#include <cstdlib>

// The two timers, the schedule they carry out, the timer thread and the watches of the clock and
// of sleep. Created with the window; the timer thread starts with the first refresh.
void TMainForm::CreateScheduler()
{
    fAlarmTimer = CreateWaitableTimer(QStringLiteral("Dawnbell"));
    fWakeTimer = CreateWaitableTimer(QStringLiteral("Dawnbell Wakeup"));
    if (!fAlarmTimer || !fWakeTimer) {
        ShowSystemError(Lang().Translate(37, QStringLiteral("Timer is not created!")));
        // Nothing has been read into the window or written yet: the process ends on the spot.
        std::_Exit(EXIT_FAILURE);
    }
    fSchedule = std::make_unique<TAlarmSchedule>(&fFrame.AppIni, fClock, *fAlarmTimer, *fWakeTimer);
    fScheduler = std::make_unique<TScheduler>(*fSchedule, *fAlarmTimer, *fWakeTimer);
    // Probed at every start: whether this user may wake the computer can change between runs.
    fScheduler->SetWakeTimersSupported(ProbeWakeTimers());

    fClockWatch = new TClockWatch(QString(), this);
    connect(fClockWatch, &TClockWatch::SystemTimeChanged, fScheduler.get(),
            &TScheduler::SystemTimeChanged);
    fResumeWatch = new TResumeWatch(QDBusConnection::systemBus(), this);
    connect(fResumeWatch, &TResumeWatch::Resumed, fScheduler.get(), &TScheduler::ResumedFromSleep);
}
