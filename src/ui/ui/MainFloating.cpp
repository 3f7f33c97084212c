// The main window's side of the floating clock: it feeds the clock the time, and the clock
// reaches back for the notification window, the editor and the main window itself.
#include "alarms/AlarmSchedule.h"
#include "alarms/NextOccurrence.h"
#include "app/AppFrame.h"
#include "desktop/Display.h"
#include "firing/Wakeup.h"
#include "ui/Alarm.h"
#include "ui/Floating.h"
#include "ui/Main.h"

#include <QAction>

void TMainForm::UpdateFloatingClock()
{
    if (fFloatingForm && fFloatingForm->isVisible())
        fFloatingForm->ShowTime(NowToSecond(fClock));
}

void TMainForm::CreateFloatingForm()
{
    // No owner: the clock keeps its own place on the desktop and is not minimised with this
    // window.
    fFloatingForm = MakeForm<TFloatingForm>(fFrame.AppIni);
    TFloatingForm::THooks& hooks = fFloatingForm->Hooks;
    hooks.AlarmActive = [this] { return fWakeupForm && fWakeupForm->AlarmActive; };
    hooks.DismissAlarm = [this] {
        if (fWakeupForm)
            fWakeupForm->DismissAlarm();
    };
    hooks.OpenMainWindow = [this] { pmitOpenClick(); };
    hooks.OpenUpcomingAlarm = [this] {
        const auto& upcoming = fSchedule->NextAlarms();
        if (upcoming.empty() || fAlarmForm->isVisible())
            return;
        fSchedule->SelectLine(upcoming.front().LineIndex);
        UpdateAlarmActions();
        actEditExecute();
    };
    hooks.Closed = [this] {
        miShowFloatingWindow->setChecked(false);
        StopCaptionClockWhenHidden();
        tmrLazySaveSettings.start();
    };
    hooks.TextWanted = [this] { UpdateFloatingClock(); };
    hooks.Shown = [this](QWidget* clock) {
        QTimer::singleShot(
            0, clock, [this, clock] { fPlatform.Screen.SetSkipTaskbar(clock->winId(), true); });
    };
    fFloatingForm->ApplyThemeColors(VelTheme);
}
