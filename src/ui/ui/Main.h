#pragma once

#include "forms/VelForms.h"
#include "ui/Platform.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>

class QAction;
class QListView;
class QMenu;
class QSystemTrayIcon;
class TAlarmSchedule;
class TScheduler;
class TSoundCatalogue;
class TSoundPlayer;
class TVolumeSet;
class TWakeupForm;
struct TAppFrame;
struct THandoffMessage;

/// The main window: the alarm list, the commands, the tray icon and the program's start-up and
/// shutdown. Closing it only hides it; the program lives on in the tray.
class TMainForm : public QMainWindow, public TVelForm
{
    Q_OBJECT

public:
    /// The platform's objects must outlive the window. Without an instance channel the window
    /// neither receives hand-offs nor watches for a twin.
    TMainForm(TAppFrame& frame, const TPlatform& platform, QWidget* parent = nullptr);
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
    /// The desktop session asks whether it may end: the state is saved.
    void SessionQueryEnd();
    /// The desktop session or a signal ends the program.
    void SessionEnd();

    /// The alarm editor, brought to the front shortly after a hand-off opened it.
    QPointer<QWidget> AlarmForm;

    /// @return the alarm list and its schedule
    TAlarmSchedule* Schedule() const { return fSchedule.get(); }
    /// @return the timer thread's side of the schedule
    TScheduler* Scheduler() const { return fScheduler.get(); }
    /// @return the player of alarm sounds
    TSoundPlayer* Sound() const { return fSound.get(); }
    /// @return the system volume
    TVolumeSet* VolumeSet() const { return fVolumeSet.get(); }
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
    const TPlatform& fPlatform;
    const Clock& fClock;
    // The player uses the volume and the catalogue: declared before it, gone after it.
    std::unique_ptr<TVolumeSet> fVolumeSet;
    std::unique_ptr<TSoundCatalogue> fSoundCatalogue;
    std::unique_ptr<TSoundPlayer> fSound;
    // Destroyed in reverse order: the scheduler ends the timer thread before the schedule it
    // fires into goes.
    std::unique_ptr<TAlarmSchedule> fSchedule;
    std::unique_ptr<TScheduler> fScheduler;
    TWakeupForm* fWakeupForm = nullptr;
    bool fSaveFailureReported = false;
    QString fBackupOpenFolder; ///< where the next load of a backup starts, in this run
    QString fBackupSaveFolder; ///< where the next save of a backup starts, in this run
};
