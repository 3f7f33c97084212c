/*
 * Presents a due alarm either as an always-on-top window showing the time, the delay and the
 * label, or as a desktop alert. It drives the alarm's sound, screen wake-up and snooze through the
 * caller-set Hooks. PresentAlarm does the work for both ShowAlarm and ShowAlarms; later alarms of
 * one batch join the first one's text instead of replacing it. Closing or hiding the window, or
 * closing an alert, leads to DismissAlarm, which stops the sound and clears AlarmActive. Snooze
 * instead starts a timer that presents the same line again.
 */
#include "firing/Wakeup.h"

#include "alarms/AlarmLine.h"
#include "app/SettingsKeys.h"
#include "lang/VelLanguages.h"
#include "support/VelLib.h"
#include "support/VelLibLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

using namespace std::chrono_literals;

namespace {
// A lone label up to this length, with fewer than three CR breaks, gets the large 20-point font.
constexpr int LargeLabelMaxLength = 80;
constexpr int StackedInfoPointSize = 10;
constexpr int AlertDisplayTimeMs = 6'000'000;

// Each side is given at 96 dpi and scaled separately.
QRect Scaled(int left, int top, int width, int height)
{
    return {ScaleValue(left), ScaleValue(top), ScaleValue(width), ScaleValue(height)};
}

/// Labels keep their line breaks as CR LF; Qt breaks lines at LF alone.
QString DisplayText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

/// @return the text, cut after its last whole word that fits the box with an ellipsis
QString ElideAtWord(const QString& text, const QFont& font, const QSize& box)
{
    const QFontMetrics metrics(font);
    const auto fits = [&](const QString& candidate) {
        return metrics.boundingRect(QRect(QPoint(), box), Qt::TextWordWrap, candidate).height() <=
               box.height();
    };
    if (fits(text))
        return text;
    // Each step drops the last word, meaning everything from the last space on, trimmed. When no
    // space lies past the start it drops one character instead. This goes on until the text plus
    // an ellipsis wraps within the box height; e.g. "wake up now" tries "wake up…" and then
    // "wake…". If nothing fits, only the ellipsis remains.
    QString cut = text;
    while (!cut.isEmpty()) {
        const qsizetype space = cut.lastIndexOf(u' ');
        cut = space > 0 ? cut.left(space).trimmed() : cut.chopped(1);
        if (fits(cut + u'\u2026'))
            return cut + u'\u2026';
    }
    return QStringLiteral("\u2026");
}

std::chrono::seconds TimeOfDayOf(LocalSeconds moment)
{
    // Seconds since the last local midnight; e.g. a point 26 hours after a midnight gives 7200.
    return moment - std::chrono::floor<std::chrono::days>(moment);
}
} // namespace

QString TimeToStr(LocalSeconds moment)
{
    const auto seconds = TimeOfDayOf(moment).count();
    // Splits the seconds of the day into parts; e.g. 45296 gives hour 12, minute 34, second 56.
    const QTime time(int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    // The long format carries the seconds; the time zone it may add means nothing here.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // Removing the zone letter can leave a doubled or trailing space; the double space becomes one
    // here and trimmed() drops the ends.
    format.remove(QLatin1Char('t')).replace(QStringLiteral("  "), QStringLiteral(" "));
    return QLocale().toString(time, format.trimmed());
}

QString OverdueText(LocalSeconds due, LocalSeconds now)
{
    // The distance counts in either direction, so a due time slightly ahead still yields a
    // positive figure.
    const auto distance = now >= due ? now - due : due - now;
    const auto total = distance.count();
    const auto minutes = total / 60;
    QString text;
    // The hour part appears only from one hour on and wraps at 65536; e.g. 3725 s gives 62
    // minutes, so hour 1, minute 2 and second 5.
    if (minutes >= 60)
        text = TwoDigits(int(minutes / 60 % 65536)) + u':';
    text += TwoDigits(int(minutes % 60)) + u':' + TwoDigits(int(total % 60));
    return text + u' ' + OverdueWord();
}

TWakeupForm::TWakeupForm(const Clock& clock, DisplayServer& display, QWidget* parent)
    : TVelDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      fClock(clock), fDisplay(display)
{
    setWindowTitle(ProductName());
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    QFont formFont = font();
    formFont.setPixelSize(ScaleValue(27));
    setFont(formFont);

    lblOverdue = new QLabel(QStringLiteral("Overdue"), this);
    lblOverdue->setGeometry(Scaled(16, 24, 505, 25));
    lblOverdue->setAlignment(Qt::AlignCenter);
    QFont overdueFont;
    overdueFont.setPixelSize(ScaleValue(13));
    overdueFont.setBold(true);
    lblOverdue->setFont(overdueFont);
    // On the form's Base background a label would take the Text role; the overdue note has a
    // colour of its own.
    lblOverdue->setForegroundRole(QPalette::WindowText);
    lblOverdue->hide();

    lblTime = new QLabel(QStringLiteral("10:00"), this);
    lblTime->setGeometry(Scaled(16, 56, 505, 41));
    lblTime->setAlignment(Qt::AlignCenter);

    lblInfo = new QLabel(QStringLiteral("Wake up"), this);
    lblInfo->setGeometry(Scaled(16, 104, 505, 129));
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setWordWrap(true);
    lblInfo->setTextFormat(Qt::PlainText);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setGeometry(Scaled(280, 240, 233, 57));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TWakeupForm::btnOKClick);

    btnSnooze = new QPushButton(QStringLiteral("Snooze"), this);
    btnSnooze->setGeometry(Scaled(24, 240, 233, 57));
    connect(btnSnooze, &QPushButton::clicked, this, &TWakeupForm::btnSnoozeClick);
    setTabOrder(btnOK, btnSnooze);

    tmrSnooze = new QTimer(this);
    tmrSnooze->setSingleShot(true);
    connect(tmrSnooze, &QTimer::timeout, this, &TWakeupForm::tmrSnoozeTimer);
    tmrMonitorOn = new QTimer(this);
    tmrMonitorOn->setInterval(5000);
    connect(tmrMonitorOn, &QTimer::timeout, this, &TWakeupForm::tmrMonitorOnTimer);
    // Defers the sound by half a second after a recent resume; on timeout it plays fAlarmToSound,
    // the record stored when the delay began.
    tmrSoundAfterResume = new QTimer(this);
    tmrSoundAfterResume->setSingleShot(true);
    tmrSoundAfterResume->setInterval(500);
    connect(tmrSoundAfterResume, &QTimer::timeout, this,
            [this] { StartAlarmSound(fAlarmToSound); });
    // Polls every second while the window is shown, so the last other active window stays known
    // for closeEvent to reactivate.
    tmrCheckForeground = new QTimer(this);
    tmrCheckForeground->setInterval(1000);
    connect(tmrCheckForeground, &QTimer::timeout, this, &TWakeupForm::CheckForeground);

    // A one-second fallback that runs the queued after-paint work even when no paint arrives.
    tmrAfterPaint = new QTimer(this);
    tmrAfterPaint->setSingleShot(true);
    tmrAfterPaint->setInterval(1000);
    connect(tmrAfterPaint, &QTimer::timeout, this, &TWakeupForm::RunWorkAfterPaint);

    // Alerts close either by a click, which closes that alert, or on their own; both routes end in
    // VelAlertClose and so dismiss the alarm.
    VelAlert = new TVelAlert(this);
    connect(VelAlert, &TVelAlert::AlertClick, this, &TWakeupForm::VelAlertClick);
    connect(VelAlert, &TVelAlert::AlertClose, this, &TWakeupForm::VelAlertClose);

    // The height is the buttons' bottom plus a scaled 24-pixel margin; ArrangeButtons recomputes
    // it the same way.
    setFixedSize(ScaleValue(537), ScaleValue(24) + btnOK->y() + btnOK->height());
}

void TWakeupForm::ApplyLanguage()
{
    TVelForm::ApplyLanguage();
    setWindowTitle(ProductName());
    btnOK->setText(Lang().Translate(15, QStringLiteral("OK")));
    // On screen the window keeps telling the snooze length and the delay, in the new words.
    if (isVisible()) {
        ShowSnoozeCaption();
        UpdateTimeAndOverdue();
    } else {
        // While hidden, the button carries the bare word; PresentAlarm adds the length before the
        // window next shows.
        btnSnooze->setText(Lang().Translate(35, QStringLiteral("Snooze")));
    }
}

void TWakeupForm::ShowSnoozeCaption()
{
    // A 300-second snooze shows 5 minutes, and 90 seconds shows 1, because of integer division.
    // Captions up to 16 characters use 20-point buttons and longer ones 16 points; both buttons
    // share the font so they match.
    const QString snoozeCaption = Lang().Translate(35, QStringLiteral("Snooze")) +
                                  QStringLiteral(" (") + QString::number(SnoozeSeconds() / 60) +
                                  u' ' + MinAbbrev() + u')';
    btnSnooze->setText(snoozeCaption);
    QFont buttonFont;
    buttonFont.setPointSize(snoozeCaption.size() <= 16 ? 20 : 16);
    btnSnooze->setFont(buttonFont);
    btnOK->setFont(buttonFont);
}

int TWakeupForm::SnoozeSeconds() const
{
    // With no hook the setting's default is used. The upper bound is 2147483, and that times 1000
    // still fits in an int for ResetSnooze.
    const int seconds = Hooks.SnoozeSeconds ? Hooks.SnoozeSeconds() : Setting::SnoozeTime.Default;
    // A damaged setting must still give a timer that fires: at least a second, and no more
    // milliseconds than the timer can hold.
    return std::clamp(seconds, 1, std::numeric_limits<int>::max() / 1000);
}

void TWakeupForm::ShowAlarm(const QString& line)
{
    PresentAlarm(line, false);
}

void TWakeupForm::ShowAlarms(const QStringList& lines)
{
    // The first line replaces any earlier presentation; each later line joins it.
    for (qsizetype i = 0; i < lines.size(); ++i)
        PresentAlarm(lines.at(i), i > 0);
}

void TWakeupForm::PresentAlarm(const QString& line, bool joining)
{
    // Read before this window can take focus, so the previous foreground window is still the
    // active one.
    CheckForeground();

    const TAlarmRecord alarm = DecodeAlarmLine(line, fClock);
    const LocalSeconds now = fClock.Now();
    if (!joining) {
        AlarmLine = line;
        DueTime = fClock.Today() + alarm.Time;
        // An alarm is never presented before it is due, save for a timer firing a moment
        // early: a time of day still ahead belongs to yesterday (a late alarm shown after
        // midnight, or a snooze across midnight), so the overdue count keeps growing instead
        // of jumping.
        if (DueTime > now + 1min)
            DueTime -= std::chrono::days(1);

        ShowSnoozeCaption();
    }

    QString firstLine = alarm.Label;
    // Only the first CR LF becomes a space, and the label is cut to 60 characters for the stacked
    // list and the log.
    const qsizetype lineBreak = firstLine.indexOf(QStringLiteral("\r\n"));
    if (lineBreak >= 0)
        firstLine.replace(lineBreak, 2, QStringLiteral(" "));
    const QString infoLine =
        TimeToStr(LocalSeconds(alarm.Time)) + QStringLiteral(" - ") + firstLine.left(60);
    if (isVisible()) {
        // Alarms of one moment read in their list order, above the ones shown before.
        if (joining) {
            InfoText.insert(fJoinAt, QStringLiteral("\r\n") + infoLine);
            fJoinAt += 2 + infoLine.size();
        } else {
            InfoText = infoLine + QStringLiteral("\r\n") + InfoText;
            fJoinAt = infoLine.size();
        }
        SetInfoText(InfoText, StackedInfoPointSize);
    } else {
        // A hidden window starts afresh with the full label alone, while InfoText keeps the short
        // line for later alarms to stack on.
        InfoText = infoLine;
        fJoinAt = infoLine.size();
        const bool large =
            alarm.Label.size() <= LargeLabelMaxLength && alarm.Label.count(u'\r') < 3;
        SetInfoText(alarm.Label, large ? 20 : StackedInfoPointSize);
    }

    // A new presentation cancels any pending snooze and hides its cancel control; a joining alarm
    // leaves both alone.
    if (!joining)
        ResetSnooze();
    if (!isVisible())
        CenterFormOnWorkArea(this);
    if (!joining) {
        ArrangeButtons(alarm.Snooze);
        // The alerts of alarms due together stay side by side.
        CloseDesktopAlerts();
    }
    UpdateTimeAndOverdue();

    if (alarm.ShowMessage) {
        show();
    } else {
        // Without the message window the alarm shows as a desktop alert, using the application
        // icon or, when none is set, the standard information icon.
        VelAlert->DisplayTime = AlertDisplayTimeMs;
        QIcon icon = QApplication::windowIcon();
        if (icon.isNull())
            icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
        VelAlert->Show(TimeToStr(LocalSeconds(alarm.Time)), DisplayText(alarm.Label), icon);
    }
    WriteLog(QStringLiteral("Alarm presented: ") + infoLine +
             (alarm.ShowMessage ? QString() : QStringLiteral(" (desktop alert)")));

    // Only the visible window is raised and gets OK focused, so a desktop-alert-only alarm does
    // not steal focus.
    if (isVisible()) {
        BringWindowToFront(this);
        btnOK->setFocus();
    }

    // Wakes the screen and nudges the pointer at once, then rearms the nudge. The timer then wakes
    // the screen five more times, 5 s apart, and nudges only on its first tick.
    if (alarm.MonitorOn) {
        MouseNudgePending = true;
        tmrMonitorOnTimer();
        MouseNudgePending = true;
        MonitorTicksLeft = 5;
        tmrMonitorOn->start();
    }

    AlarmActive = true;
    if (!joining) {
        // Right after a resume the audio output may not be back yet: input wakes it, and the
        // sound waits a moment for it.
        const auto sinceResume = Hooks.LastResumeTime ? now - Hooks.LastResumeTime() : 1h;
        // Within 30 s either way of the last resume, and only for an alarm that sets its volume,
        // the sound waits 500 ms. Otherwise any pending delayed sound is cancelled and this one
        // starts now. Without the hook, the time since resume counts as an hour.
        if (alarm.VolumeOn && sinceResume < 30s && sinceResume > -30s) {
            fDisplay.NudgePointer();
            fAlarmToSound = alarm;
            tmrSoundAfterResume->start();
        } else {
            tmrSoundAfterResume->stop();
            StartAlarmSound(alarm);
        }
    }
    if (Hooks.SetFloatingHighlight)
        Hooks.SetFloatingHighlight(true);
}

void TWakeupForm::StartAlarmSound(const TAlarmRecord& alarm)
{
    // Before the alarm's own volume is applied, the current system volume is saved and the output
    // unmuted. The player then starts the sound with error reporting off and starts or stops its
    // timer.
    if (alarm.VolumeOn) {
        if (Hooks.SaveSystemVolume)
            Hooks.SaveSystemVolume();
        if (Hooks.SetMute)
            Hooks.SetMute(false);
        if (Hooks.SetVolume)
            Hooks.SetVolume(alarm.Volume);
    }
    if (Hooks.PlaySound)
        Hooks.PlaySound(alarm.Sound, alarm.SoundLoop, true, false);
    if (Hooks.StartStopSoundTimer)
        Hooks.StartStopSoundTimer();
}

void TWakeupForm::SetInfoText(const QString& text, int pointSize)
{
    QFont infoFont;
    // The new font is set first so ElideAtWord measures with the size that will be drawn.
    infoFont.setPointSize(pointSize);
    lblInfo->setFont(infoFont);
    lblInfo->setText(ElideAtWord(DisplayText(text), lblInfo->font(), lblInfo->size()));
}

void TWakeupForm::ArrangeButtons(bool snooze)
{
    // The snooze button's x serves as the side margin. With snooze, OK takes the snooze button's
    // width, mirrored at the right; without it, OK spans the whole width between the margins.
    const int margin = btnSnooze->x();
    if (snooze) {
        btnSnooze->show();
        btnOK->setGeometry(width() - btnSnooze->width() - margin, btnOK->y(), btnSnooze->width(),
                           btnOK->height());
    } else {
        btnSnooze->hide();
        btnOK->setGeometry(margin, btnOK->y(), width() - 2 * margin, btnOK->height());
    }
    setFixedHeight(ScaleValue(24) + btnOK->y() + btnOK->height());
}

void TWakeupForm::DismissAlarm()
{
    // During application shutdown nothing is touched.
    if (QCoreApplication::closingDown())
        return;
    CloseDesktopAlerts();
    if (Hooks.SetFloatingHighlight)
        Hooks.SetFloatingHighlight(false);
    // Alerts and the highlight are cleared even with no alarm active; the rest runs only while
    // AlarmActive is set.
    if (!AlarmActive)
        return;
    tmrSoundAfterResume->stop();
    // Closing hides the window, whose hide handler comes back here and finishes first.
    if (isVisible())
        close();
    if (Hooks.StopSound)
        Hooks.StopSound();
    if (Hooks.UpdateTrayIcon)
        Hooks.UpdateTrayIcon();
    if (Hooks.SetFloatingHighlight)
        Hooks.SetFloatingHighlight(false);
    AlarmActive = false;
}

void TWakeupForm::ResetSnooze()
{
    tmrSnooze->stop();
    // The interval is read anew each time, so a changed snooze setting applies from the next alarm
    // on.
    tmrSnooze->setInterval(SnoozeSeconds() * 1000);
    if (Hooks.SetCancelSnoozeVisible)
        Hooks.SetCancelSnoozeVisible(false);
}

void TWakeupForm::UpdateTimeAndOverdue()
{
    const LocalSeconds now = fClock.Now();
    const QString time = TimeToStr(now);
    lblTime->setText(lblTime->fontMetrics().elidedText(time, Qt::ElideRight, lblTime->width()));

    const auto distance = now >= DueTime ? now - DueTime : DueTime - now;
    // Overdue shows from one minute off in either direction. Its colour follows the Base
    // background so it stays readable on light and dark palettes.
    const bool overdue = distance >= 1min;
    lblOverdue->setVisible(overdue);
    if (!overdue)
        return;
    QPalette colours = lblOverdue->palette();
    colours.setColor(QPalette::WindowText, AlertTextColor(palette().color(QPalette::Base)));
    lblOverdue->setPalette(colours);
    lblOverdue->setText(OverdueText(DueTime, now));
}

void TWakeupForm::CloseDesktopAlerts()
{
    // Disconnected while closing here, so these closes do not dismiss the alarm. The list is
    // fetched again after each close, because closing changes it.
    disconnect(VelAlert, &TVelAlert::AlertClose, this, &TWakeupForm::VelAlertClose);
    for (auto alerts = VelAlert->Alerts(); !alerts.empty(); alerts = VelAlert->Alerts())
        alerts.front()->close();
    connect(VelAlert, &TVelAlert::AlertClose, this, &TWakeupForm::VelAlertClose);
}

void TWakeupForm::CheckForeground()
{
    const DisplayServer::WindowId active = fDisplay.ActiveWindow();
    // The window's own id is never stored, so closeEvent returns focus to whatever was active
    // before.
    if (active != winId())
        PrevForegroundWindow = active;
}

void TWakeupForm::btnOKClick()
{
    close();
}

void TWakeupForm::btnSnoozeClick()
{
    // Started before close, so the hide that close causes stops the sound while the snooze keeps
    // running; DismissAlarm leaves tmrSnooze alone.
    tmrSnooze->start();
    if (Hooks.SetCancelSnoozeVisible)
        Hooks.SetCancelSnoozeVisible(true);
    close();
}

void TWakeupForm::tmrSnoozeTimer()
{
    // Presents the saved line afresh, as the first of a new batch.
    ShowAlarm(AlarmLine);
}

void TWakeupForm::tmrMonitorOnTimer()
{
    fDisplay.WakeScreen();
    if (MouseNudgePending) {
        fDisplay.NudgePointer();
        MouseNudgePending = false;
    }
    // The decrement runs on every call, including the direct one from PresentAlarm.
    if (--MonitorTicksLeft <= 0)
        tmrMonitorOn->stop();
}

void TWakeupForm::VelAlertClick(TDesktopAlertWindow* alert)
{
    alert->close();
}

void TWakeupForm::VelAlertClose(TDesktopAlertWindow*)
{
    DismissAlarm();
}

void TWakeupForm::showEvent(QShowEvent* event)
{
    TVelDialog::showEvent(event);
    // Spontaneous shows, such as a restore from the window system, keep the paint flag and the
    // polling as they are.
    if (!event->spontaneous()) {
        fPaintedSinceShown = false;
        tmrCheckForeground->start();
    }
}

void TWakeupForm::paintEvent(QPaintEvent* event)
{
    TVelDialog::paintEvent(event);
    fPaintedSinceShown = true;
    // Posted: the painted window reaches the screen when this paint is done.
    if (!fAfterPaint.empty())
        QTimer::singleShot(0, this, &TWakeupForm::RunWorkAfterPaint);
}

void TWakeupForm::RunAfterFirstPaint(std::function<void()> work)
{
    // Hidden or already painted: the work runs on the next event-loop pass. Otherwise it waits for
    // the first paint, with tmrAfterPaint as the one-second fallback.
    if (!isVisible() || fPaintedSinceShown) {
        QTimer::singleShot(0, this, std::move(work));
        return;
    }
    fAfterPaint.push_back(std::move(work));
    tmrAfterPaint->start();
}

void TWakeupForm::RunWorkAfterPaint()
{
    tmrAfterPaint->stop();
    // The queue is taken whole before running, so work queued meanwhile lands in a fresh list.
    for (auto waiting = std::exchange(fAfterPaint, {}); auto& work : waiting)
        work();
}

void TWakeupForm::closeEvent(QCloseEvent* event)
{
    tmrCheckForeground->stop();
    // Hands focus back to the window recorded by CheckForeground before the base handler closes.
    fDisplay.ActivateWindow(PrevForegroundWindow);
    TVelDialog::closeEvent(event);
}

void TWakeupForm::hideEvent(QHideEvent* event)
{
    TVelDialog::hideEvent(event);
    // Only hides caused by the program dismiss the alarm; a spontaneous hide from the window
    // system leaves it ringing.
    if (!event->spontaneous())
        DismissAlarm();
}

void TWakeupForm::changeEvent(QEvent* event)
{
    TVelDialog::changeEvent(event);
    // When another window takes activation, it is recorded at once instead of waiting for the next
    // poll.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        CheckForeground();
}

void TWakeupForm::keyPressEvent(QKeyEvent* event)
{
    // Esc means "not now": it snoozes, and does nothing for an alarm that offers no snooze.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (btnSnooze->isVisible())
            btnSnooze->click();
        return;
    }
    TVelDialog::keyPressEvent(event);
}
