// The main window's side of the notification window: due alarms go to it, it reads the snooze
// length and the last resume from here, and Cancel Snooze here takes a pending snooze back.
#include "alarms/AlarmSchedule.h"
#include "alarms/Scheduler.h"
#include "app/AppFrame.h"
#include "firing/Wakeup.h"
#include "lang/VelLanguages.h"
#include "ui/Floating.h"
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

void TMainForm::SetWakeupForm(TWakeupForm* form)
{
    fWakeupForm = form;
    // The caption clock also turns the notification window's time.
    form->installEventFilter(this);
    ConnectWakeupSound(*form);
    TWakeupForm::THooks& hooks = form->Hooks;
    hooks.SnoozeSeconds = [this] { return fFrame.AppIni.Read(Setting::SnoozeTime); };
    hooks.LastResumeTime = [this] { return fScheduler->LastResumeTime(); };
    hooks.SetCancelSnoozeVisible = [this](bool visible) {
        actCancelSnooze->setVisible(visible);
        miSnoozeSepr->setVisible(visible);
    };
    hooks.UpdateTrayIcon = [this] { UpdateTrayIcon(); };
    // The clock blinks only where it can be seen; switching off always reaches it.
    hooks.SetFloatingHighlight = [this](bool on) {
        if (fFloatingForm && (!on || fFloatingForm->isVisible()))
            fFloatingForm->SetHighlight(on);
    };
    fScheduler->SetShowAlarms([form](const QStringList& lines) { form->ShowAlarms(lines); });
    fScheduler->SetAfterPresenting(
        [form](std::function<void()> work) { form->RunAfterFirstPaint(std::move(work)); });
    // Switching an alarm on or off ends the one being presented.
    connect(fSchedule.get(), &TAlarmSchedule::DismissAlarmRequested, form,
            &TWakeupForm::DismissAlarm);
    // Leaving the program for another one while an alarm is shown: that one gets the focus
    // back when the alarm closes.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive && fWakeupForm->isVisible())
                    fWakeupForm->CheckForeground();
            });
}

void TMainForm::actCancelSnoozeExecute()
{
    if (fWakeupForm)
        fWakeupForm->ResetSnooze();
}
