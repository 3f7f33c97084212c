// The caption clock: the date and time in the window's caption, turning on whole seconds, and
// only while a window it drives is on screen.
#include "alarms/NextOccurrence.h"
#include "firing/Wakeup.h"
#include "support/VelLib.h"
#include "ui/Floating.h"
#include "ui/Main.h"

#include <QDateTime>
#include <QListView>
#include <QLocale>

namespace {

/// @return the locale's long time format without the time zone, which means nothing here
QString LongTimeFormat()
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.replace(QStringLiteral("()"), QString()).replace(QStringLiteral("[]"), QString()).simplified();
}

} // namespace

void TMainForm::StartCaptionClock()
{
    if (tmrCaption.isActive())
        return;
    // The first tick falls on the next whole second, so the clock turns with the system clock.
    const auto now = fClock.NowUtc().time_since_epoch();
    tmrCaption.start(int(1000 - std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000));
}

void TMainForm::StopCaptionClockWhenHidden()
{
    const bool wakeupShown = fWakeupForm && fWakeupForm->isVisible();
    const bool clockShown = fFloatingForm && fFloatingForm->isVisible();
    if (!isVisible() && !wakeupShown && !clockShown)
        tmrCaption.stop();
}

void TMainForm::tmrCaptionTimer()
{
    if (tmrCaption.interval() != 1000)
        tmrCaption.setInterval(1000);
    UpdateCaption();
    if (fWakeupForm && fWakeupForm->isVisible())
        fWakeupForm->UpdateTimeAndOverdue();
    StopCaptionClockWhenHidden();
}

void TMainForm::UpdateCaption()
{
    UpdateFloatingClock();
    if (!isVisible())
        return;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(fClock.NowUtc().time_since_epoch().count());
    const QLocale locale;
    const QString title = locale.toString(now.date(), QLocale::LongFormat) + u' ' +
                          locale.toString(now.time(), LongTimeFormat()) + QStringLiteral(" - ") +
                          ProductName();
    if (title != windowTitle())
        fPlatform.Screen.ChangeOwnWindowQuietly(winId(), [this, &title] { setWindowTitle(title); });
    // Today and Tomorrow in the list follow the clock.
    if (now.time().second() == 0)
        lbAlarmView->viewport()->update();
}
