#pragma once

#include "ui/VelForms.h"

#include <QPointer>
#include <QTimer>

#include <memory>

class AudioOutput;
class Clock;
class InstanceChannel;
class QAction;
class QListView;
class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class SessionEndWatch;
class SystemVolume;
class TAlarmSchedule;
class TClockWatch;
class TResumeWatch;
class TScheduler;
class TSoundCatalogue;
class TSoundPlayer;
class TVolumeSetForm;
class TWakeupForm;
class WaitableTimer;
struct TAppFrame;
struct THandoffMessage;

/// The main window: the alarm list, the commands, the tray icon and the program's start-up and
/// shutdown. Closing it only hides it; the program lives on in the tray.
class TMainForm : public TVelForm
{
    Q_OBJECT

public:
    /// Without an instance channel the window neither receives hand-offs nor watches for a twin.
    TMainForm(TAppFrame& frame, Clock& clock, InstanceChannel* instanceChannel = nullptr, QWidget* parent = nullptr);
    ~TMainForm() override;

    void ApplyLanguage() override;
    /// Runs once after every form exists: options, alarm list, placement, clocks.
    void StartUp();
    /// Ends the program; with save, the list, the floating-window flag and the placement are
    /// written first (never in a process that is giving way to another instance).
    void CloseProgram(bool save);
    /// Writes the alarm list, the floating-window flag and the main window placement.
    void SaveState();
    /// Shows the window if hidden and brings it to the front.
    void pmitOpenClick();
    /// Hands due alarms to the notification window and gives it what it reads from here.
    void SetWakeupForm(TWakeupForm* form);
    /// Acts on a message from another instance of the program (or posted to itself).
    void aeMainMessage(const THandoffMessage& message);

    /// The alarm editor, brought to the front shortly after a hand-off opened it.
    QPointer<QWidget> AlarmForm;

    /// @return the alarm list and its schedule; none in a process that is giving way
    TAlarmSchedule* Schedule() const { return fSchedule.get(); }
    /// @return the timer thread's side of the schedule; none in a process that is giving way
    TScheduler* Scheduler() const { return fScheduler.get(); }
    /// @return the player of alarm sounds; none in a process that is giving way
    TSoundPlayer* Sound() const { return fSound.get(); }
    /// @return the system volume; none in a process that is giving way
    TVolumeSetForm* VolumeSetForm() const { return fVolumeSetForm.get(); }
    /// @return the built-in sounds under their names in the current language
    TSoundCatalogue* SoundCatalogue() const { return fSoundCatalogue.get(); }
    /// Lets the notification window play, stop and set the volume through this window's player.
    void ConnectWakeupSound(TWakeupForm& wakeup);

    QSystemTrayIcon* trayMain = nullptr;
    /// The Add command: a new alarm in the editor.
    QAction* actAdd = nullptr;
    QAction* actExit = nullptr;
    QAction* pmitOpen = nullptr;
    QAction* miShowFloatingWindow = nullptr;
    QMenu* pmTray = nullptr;
    QMenu* miFile = nullptr;
    QMenu* miOptions = nullptr;
    QMenuBar* mmMain = nullptr;
    QListView* lbAlarmView = nullptr;
    QMenu* miAlarm = nullptr;
    QAction* actEnable = nullptr;
    QAction* actSkipNextAlarm = nullptr;
    QAction* miLoad = nullptr;
    QAction* miSave = nullptr;
    QMenu* miSnooze = nullptr;
    QAction* actCancelSnooze = nullptr;
    QAction* miSnoozeSepr = nullptr;
    QTimer tmrCaption;
    QTimer tmrLazySaveSettings;
    QTimer tmrAnotherFirstForm;
    QTimer tmrBringAlarmFormToForeground;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void UpdateCaption();
    void tmrCaptionTimer();
    void tmrLazySaveSettingsTimer();
    void trayMainClick();
    void miShowFloatingWindowClick();
    void RestartLazySave();
    void SessionQueryEnd();
    void SessionEnd();
    void CreateScheduler();
    void ListenForInstances();
    void tmrAnotherFirstFormTimer();
    void tmrBringAlarmFormToForegroundTimer();
    void actAddExecute();

    // Sound and volume (MainSound.cpp).
    void CreateSound();
    void ApplySoundLanguage();

    // The alarm list (MainAlarms.cpp).
    void CreateAlarmActions();
    void ApplyAlarmLanguage();
    void ConnectAlarmList();
    void LoadAlarmList();
    void WatchSettingsFile();
    void AlarmsRefreshed();
    void UpdateTrayIcon();
    void UpdateAlarmActions();
    void actEnableExecute();
    void actSkipNextAlarmExecute();
    void miLoadClick();

    // The notification window's side (MainWakeup.cpp).
    void CreateSnoozeActions();
    void ApplySnoozeLanguage();
    void actCancelSnoozeExecute();
    void miSaveClick();

    TAppFrame& fFrame;
    Clock& fClock;
    InstanceChannel* fInstanceChannel;
    // The player uses the output, the volume and the catalogue: declared before it, gone after it.
    std::unique_ptr<AudioOutput> fAudio;
    std::unique_ptr<SystemVolume> fSystemVolume;
    std::unique_ptr<TVolumeSetForm> fVolumeSetForm;
    std::unique_ptr<TSoundCatalogue> fSoundCatalogue;
    std::unique_ptr<TSoundPlayer> fSound;
    SessionEndWatch* fSessionEnd = nullptr;
    // Destroyed in reverse order: the scheduler ends the timer thread before the schedule it
    // fires into and the timers it waits on go.
    std::unique_ptr<WaitableTimer> fAlarmTimer;
    std::unique_ptr<WaitableTimer> fWakeTimer;
    std::unique_ptr<TAlarmSchedule> fSchedule;
    std::unique_ptr<TScheduler> fScheduler;
    TClockWatch* fClockWatch = nullptr;
    TResumeWatch* fResumeWatch = nullptr;
    TWakeupForm* fWakeupForm = nullptr;
    bool fSaveFailureReported = false;
    QString fBackupOpenFolder; ///< where the next load of a backup starts, in this run
    QString fBackupSaveFolder; ///< where the next save of a backup starts, in this run
};
