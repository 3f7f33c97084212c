#include "app/AppFrame.h"
#include "app/Handoff.h"
#include "app/InstanceChannel.h"
#include "firing/Wakeup.h"
#include "forms/VelLibWindows.h"
#include "support/VelLibLog.h"
#include "ui/Main.h"

#include <QAction>
#include <QCoreApplication>

// The main window's side of the hand-off between instances: receiving the messages of a
// second start, and the watchdog that settles two copies started at the same moment.

void TMainForm::ListenForInstances()
{
    if (fPlatform.Instances)
        fPlatform.Instances->Listen(
            [this](const THandoffMessage& message) { aeMainMessage(message); });
}

void TMainForm::aeMainMessage(const THandoffMessage& message)
{
    WriteLog(QStringLiteral("Instance message %1 (%2, %3)")
                 .arg(message.Msg)
                 .arg(message.WParam)
                 .arg(message.LParam));
    switch (HandoffActionFor(message)) {
    case THandoffAction::Show:
        if (fWakeupForm && fWakeupForm->AlarmActive)
            fWakeupForm->DismissAlarm();
        pmitOpenClick();
        break;
    case THandoffAction::Close:
        CloseProgram(true);
        break;
    case THandoffAction::AddAlarm:
        tmrBringAlarmFormToForeground.start();
        actAdd->trigger();
        break;
    case THandoffAction::None:
        break;
    }
}

void TMainForm::tmrBringAlarmFormToForegroundTimer()
{
    if (AlarmForm && AlarmForm->isVisible())
        BringWindowToFront(AlarmForm);
}

void TMainForm::tmrAnotherFirstFormTimer()
{
    tmrAnotherFirstForm.stop();
    if (fFrame.Closing || QCoreApplication::closingDown() || !fPlatform.Instances)
        return;
    // Two copies started together both found nobody at start. The one that holds the
    // executable's channel stays; a copy that does not hold it takes it over when it is free
    // again, and otherwise gives way to its holder.
    fFrame.Handoff.LowerInstanceFound = false;
    if (!fPlatform.Instances->Listening())
        ListenForInstances();
    // Holding the channel settles it: any later copy meets this one and gives way, so there is
    // nothing left to watch for.
    if (fPlatform.Instances->Listening()) {
        WriteLog(QStringLiteral("No other instance holds the channel: this one stays"));
        return;
    }
    FindRunningInstances(fFrame, *fPlatform.Instances, true);
    if (fFrame.Handoff.LowerInstanceFound) {
        WriteLog(QStringLiteral("Another instance runs: this one ends"));
        fFrame.Closing = true;
        CloseProgram(true);
        return;
    }
    if (tmrAnotherFirstForm.interval() < 5000) {
        WriteLog(QStringLiteral("No other instance holds the channel: this one stays"));
        tmrAnotherFirstForm.setInterval(5000);
    }
    tmrAnotherFirstForm.start();
}
