#pragma once

#include "alarms/AlarmLine.h"
#include "desktop/Display.h"
#include "firing/WakeupAlert.h"
#include "forms/VelForms.h"
#include "support/Clock.h"

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;

/// The one notification window: presents a due alarm with the current time, an overdue note,
/// its label and the buttons Snooze and OK, or only a desktop alert when the alarm asks for no
/// window. Created at start-up and kept; a second due alarm joins the one on screen.
class TWakeupForm : public TVelDialog
{
    Q_OBJECT

public:
    /// What the window asks of the rest of the program; a hook left empty does nothing.
    struct THooks
    {
        /// The snooze length ("SnoozeTime"); 540 when unset.
        std::function<int()> SnoozeSeconds;
        /// The local time of the last resume from sleep.
        std::function<LocalSeconds()> LastResumeTime;
        /// Shows or hides Cancel Snooze and its separator on the main window.
        std::function<void(bool)> SetCancelSnoozeVisible;
        std::function<void(const QString& sound, bool loop, bool runOtherFiles, bool reportErrors)>
            PlaySound;
        std::function<void()> StartStopSoundTimer;
        /// Stops the sound, the beep pattern and the play timers and restores the volume.
        std::function<void()> StopSound;
        std::function<void()> SaveSystemVolume;
        std::function<bool(bool mute)> SetMute;
        std::function<bool(int percent)> SetVolume;
        /// Switches the floating clock's highlight, when that clock is shown.
        std::function<void(bool on)> SetFloatingHighlight;
        /// Gives the tray icon its normal image back.
        std::function<void()> UpdateTrayIcon;
    };

    TWakeupForm(const Clock& clock, DisplayServer& display, QWidget* parent = nullptr);

    void ApplyLanguage() override;

    /// Presents the alarm of the line: the window (joining an alarm already shown) or a
    /// desktop alert, the volume, the monitor and the sound.
    void ShowAlarm(const QString& line);
    /// Presents alarms due at the same moment, in their order: each joins the window (or
    /// shows its alert); the first one's sound plays, and that one decides the buttons and is
    /// the one Snooze brings back.
    void ShowAlarms(const QStringList& lines);
    /// Ends the presentation: closes window and alerts, stops the sound. A pending snooze and
    /// the remaining monitor ticks survive it.
    void DismissAlarm();
    /// Cancels a pending snooze and takes the snooze length in force from the settings.
    void ResetSnooze();
    /// Shows the current time and how long ago the alarm was due.
    void UpdateTimeAndOverdue();
    /// Closes every desktop alert without dismissing the alarm.
    void CloseDesktopAlerts();
    /// Remembers the active window unless it is this one, so that closing gives it the focus back.
    void CheckForeground();

    THooks Hooks;

    QString AlarmLine;
    LocalSeconds DueTime{};
    bool AlarmActive = false;
    int MonitorTicksLeft = 0;
    bool MouseNudgePending = true;
    /// One line of time and label per alarm presented since the window was last shown, newest
    /// first.
    QString InfoText;
    DisplayServer::WindowId PrevForegroundWindow = 0;

    QLabel* lblOverdue;
    QLabel* lblTime;
    QLabel* lblInfo;
    QPushButton* btnSnooze;
    QPushButton* btnOK;
    QTimer* tmrSnooze;
    QTimer* tmrMonitorOn;
    QTimer* tmrCheckForeground;
    /// The short wait for the audio output after a resume from sleep.
    QTimer* tmrSoundAfterResume;
    TVelAlert* VelAlert;

    /// Runs the work once the window has been painted after it was shown, so that nothing
    /// slow comes between an alarm and the sight of it; at once (from the event loop) when the
    /// window is not waiting for its first paint.
    void RunAfterFirstPaint(std::function<void()> work);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void btnOKClick();
    void btnSnoozeClick();
    void tmrSnoozeTimer();
    void tmrMonitorOnTimer();
    void VelAlertClick(TDesktopAlertWindow* alert);
    void VelAlertClose(TDesktopAlertWindow* alert);

    /// Presents one alarm; a joining alarm comes with others due at the same moment and
    /// leaves the sound, the buttons and the snooze to the first of them.
    void PresentAlarm(const QString& line, bool joining);
    /// Sets the alarm's volume and plays its sound.
    void StartAlarmSound(const TAlarmRecord& alarm);
    int SnoozeSeconds() const;
    /// Shows the snooze length on the Snooze button, in a size that fits the text.
    void ShowSnoozeCaption();
    void SetInfoText(const QString& text, int pointSize);
    void ArrangeButtons(bool snooze);
    void RunWorkAfterPaint();

    const Clock& fClock;
    DisplayServer& fDisplay;
    TAlarmRecord fAlarmToSound; ///< the alarm whose sound waits after a resume
    qsizetype fJoinAt = 0;      ///< where in InfoText an alarm of the same moment joins
    bool fPaintedSinceShown = false;
    std::vector<std::function<void()>> fAfterPaint;
    /// Lets the work waiting for a paint run even when the window is never painted.
    QTimer* tmrAfterPaint;
};

/// @return the time of the moment in the locale's long time format, without a time zone
QString TimeToStr(LocalSeconds moment);
/// @return the text that tells how long ago due was: "mm:ss overdue", from an hour on
/// "hh:mm:ss overdue"; the distance counts whichever of the two moments comes first
QString OverdueText(LocalSeconds due, LocalSeconds now);
