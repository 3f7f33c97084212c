// The main window's side of the notification window: due alarms go to it, it reads the snooze
// length and the last resume from here, and Cancel Snooze here takes a pending snooze back.
#include "alarms/AlarmSchedule.h"
#include "alarms/Scheduler.h"
#include "app/AppFrame.h"
#include "firing/Wakeup.h"
#include "lang/VelLanguages.h"
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

void TMainForm::CreateSnoozeActions()
{
    miSnooze = new QMenu(this);
    miOptions->insertMenu(miShowFloatingWindow, miSnooze);
    actCancelSnooze = new QAction(this);
    actCancelSnooze->setVisible(false);
    connect(actCancelSnooze, &QAction::triggered, this, &TMainForm::actCancelSnoozeExecute);
    miSnooze->addAction(actCancelSnooze);
    miSnoozeSepr = miSnooze->addSeparator();
    miSnoozeSepr->setVisible(false);
}

void TMainForm::ApplySnoozeLanguage()
{
    const TVelLang& lang = Lang();
    miSnooze->setTitle(lang.Translate(34, QStringLiteral("Snooze")));
    actCancelSnooze->setText(lang.Translate(130, QStringLiteral("Cancel Snooze")));
    actCancelSnooze->setToolTip(QStringLiteral("Cancel the Snooze"));
}

void TMainForm::SetWakeupForm(TWakeupForm* form)
{
    fWakeupForm = form;
    ConnectWakeupSound(*form);
    TWakeupForm::THooks& hooks = form->Hooks;
    hooks.SnoozeSeconds = [this] { return fFrame.AppIni.Read(Setting::SnoozeTime); };
    hooks.LastResumeTime = [this] { return fScheduler->LastResumeTime(); };
    hooks.SetCancelSnoozeVisible = [this](bool visible) {
        actCancelSnooze->setVisible(visible);
        miSnoozeSepr->setVisible(visible);
    };
    hooks.UpdateTrayIcon = [this] { UpdateTrayIcon(); };
    fScheduler->SetShowAlarm([form](const QString& line) { form->ShowAlarm(line); });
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
