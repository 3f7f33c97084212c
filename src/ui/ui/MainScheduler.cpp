#include "alarms/AlarmSchedule.h"
#include "alarms/Scheduler.h"
#include "app/AlarmListStorage.h"
#include "app/AppFrame.h"
#include "ui/Main.h"

// The schedule the two timers carry out and the timer thread, made with the window; the
// thread starts with the first refresh.
void TMainForm::CreateScheduler()
{
    fSchedule = std::make_unique<TAlarmSchedule>(AlarmListSaver(fFrame.AppIni), fClock,
                                                 fPlatform.AlarmTimer, fPlatform.WakeTimer);
    fScheduler =
        std::make_unique<TScheduler>(*fSchedule, fPlatform.AlarmTimer, fPlatform.WakeTimer);
    fScheduler->SetWakeTimersSupported(fPlatform.WakeTimersSupported);
}
