#pragma once

#include "forms/VelForms.h"
#include "ui/AlarmItemDelegate.h"
#include "ui/Platform.h"
#include "ui/Theme.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <memory>

class QAction;
class QActionGroup;
class QContextMenuEvent;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QSystemTrayIcon;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TAlarmForm;
class TAlarmSchedule;
class TFloatingForm;
class TScheduler;
class TSoundCatalogue;
class TSoundPlayer;
class TVolumeSet;
class TWakeupForm;
struct TAlarmFormServices;
enum class TWebLink;
struct TAlarmRecord;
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
    /// Reads the user's formats and the desktop's appearance anew and applies them.
    void RefreshSystemSettings();

    // Themes.
    /// @return whether the light colours are in force (in high contrast: the desktop's colours
    /// are light)
    bool IsLightTheme() const;
    /// Switches between the light and the dark theme; nothing in high contrast.
    void SetLightTheme(bool light);
    /// The Night Mode command.
    void actChangeThemeExecute();
    /// Keeps or drops the always-on-top state and the taskbar entry.
    void SetStayOnTop(bool on);
    /// Switches the user interface to the language of the code without a restart: loads it,
    /// re-labels every window and gives the labels the program wrote itself the new texts.
    void ChangeLanguage(const QString& code);

    /// The alarm editor, brought to the front shortly after a hand-off opened it.
    QPointer<QWidget> AlarmForm;
    /// @return the alarm editor
    TAlarmForm* AlarmEditor() const { return fAlarmForm.get(); }
    /// @return the floating clock
    TFloatingForm* FloatingForm() const { return fFloatingForm.get(); }
    /// Where Add, Edit and Clone have the user change the alarm; true when it is to be stored.
    /// The alarm editor, unless a test answers in its place.
    std::function<bool(TAlarmRecord& alarm)> EditAlarm;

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

    /// The colours the list (and the floating clock) draw with.
    TVelTheme VelTheme;
    bool LightThemeActive = true;
    /// The desktop asked for high contrast once: the program keeps that look for good.
    bool HighContrast = false;
    bool SingleLine = false;
    bool StayOnTopActive = false;

    QSystemTrayIcon* trayMain = nullptr;
    QToolBar* tbrMain = nullptr;
    QFrame* shpTop = nullptr;
    QFrame* shpAlarmView = nullptr;
    QListView* lbAlarmView = nullptr;
    QWidget* pnlBottom = nullptr;
    QFrame* shpBottom = nullptr;
    QLabel* lblNextAlarms = nullptr;
    QTreeWidget* tvNextAlarms = nullptr;

    QAction* actAdd = nullptr;
    QAction* actEdit = nullptr;
    QAction* actDelete = nullptr;
    QAction* actClone = nullptr;
    QAction* actEnable = nullptr;
    QAction* actSkipNextAlarm = nullptr;
    QAction* actCancelSnooze = nullptr;
    QAction* actOpenWebsite = nullptr;
    QAction* actChangeTheme = nullptr;
    QAction* actHomePage = nullptr;
    QAction* actLarkspire = nullptr;
    QAction* actHelp = nullptr;
    QAction* actRate = nullptr;
    QAction* actDonate = nullptr;
    QAction* actAutostart = nullptr;
    QAction* actExit = nullptr;
    /// The tool bar's separator that comes and goes with Online Alarm Clock.
    QAction* tbSepr1 = nullptr;

    QMenu* miFile = nullptr;
    QAction* miLoad = nullptr;
    QAction* miSave = nullptr;
    QMenu* miAlarm = nullptr;
    QMenu* miOptions = nullptr;
    QMenu* miSnooze = nullptr;
    QAction* miSnoozeSepr = nullptr;
    QActionGroup* miSnoozeItems = nullptr;
    QMenu* miPlaySoundDuration = nullptr;
    QActionGroup* miPlaySoundDurationItems = nullptr;
    QAction* miShowFloatingWindow = nullptr;
    QAction* miSingleLine = nullptr;
    QMenu* miArrangeBy = nullptr;
    QActionGroup* miArrangeByItems = nullptr;
    QAction* miStayOnTop = nullptr;
    QMenu* miLanguage = nullptr;
    /// The Language menu's items: one per language file, its identifier as data.
    QActionGroup* miLanguageItems = nullptr;
    QMenu* miHelp = nullptr;
    QMenu* pmMain = nullptr;
    QMenu* pmTray = nullptr;
    QAction* pmitOpen = nullptr;

    QTimer tmrCaption;
    QTimer tmrLazySaveSettings;
    QTimer tmrAnotherFirstForm;
    QTimer tmrBringAlarmFormToForeground;
    /// Prepares the next alarm's sound shortly before it is due.
    QTimer tmrPrepareSound;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void tmrLazySaveSettingsTimer();
    void trayMainClick();
    void RestartLazySave();
    void CreateScheduler();
    void ListenForInstances();
    void tmrAnotherFirstFormTimer();
    void tmrBringAlarmFormToForegroundTimer();

    // The caption clock (MainCaption.cpp).
    void StartCaptionClock();
    void StopCaptionClockWhenHidden();
    void tmrCaptionTimer();
    void UpdateCaption();
    /// Gives the floating clock the current time, when it is shown.
    void UpdateFloatingClock();
    void CreateFloatingForm();

    // Commands, menus, the tool bar and the options (MainCommands.cpp, MainMenus.cpp).
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void ApplyCommandLanguage();
    void ReadOptions();
    void UpdateToolbarLayout();
    void ApplyToolbarWidth();
    void actAddExecute();
    void actEditExecute();
    void actCloneExecute();
    void actDeleteExecute();
    void actAutostartExecute();
    /// The editor's answer for the record: true when it is to be stored.
    bool ExecuteAlarmForm(TAlarmRecord& alarm);
    /// Makes the editor anew, under the theme in force.
    void CreateAlarmForm();
    void miSnoozeClick(QAction* item);
    void miPlaySoundDurationClick(QAction* item);
    void miArrangeByClick(QAction* item);
    void miShowFloatingWindowClick();
    void miSingleLineClick();
    void miStayOnTopClick();

    // Web links (MainLinks.cpp).
    void ConnectLinkCommands();
    void ConnectAlarmFormLinks();
    void OpenWebLink(TWebLink link);
    void OpenLink(const QString& address);
    /// Offers Online Alarm Clock as far as is known now; asks the site, without waiting, when
    /// only it can tell.
    void ApplyOnlineAlarmClock();
    void SetOnlineAlarmClockOffered(bool offered);
    void actOpenWebsiteExecute();

    // The Language menu (MainMenus.cpp) and the switch (MainLanguage.cpp).
    void CreateLanguageMenu();
    void ApplyLanguageMenuLanguage();
    void ApplyCommandHints();
    void miLanguageClick(QAction* item);

    // Themes (MainTheme.cpp).
    void ApplyThemeColors();
    void EnterHighContrast();

    // Sound and volume (MainSound.cpp).
    void CreateSound();
    void ApplySoundLanguage();
    /// Sets tmrPrepareSound for the alarm due next, or prepares its sound now when it is close.
    void PlanSoundPreparation();

    // The alarm list (MainAlarms.cpp, MainList.cpp).
    void CreateAlarmView();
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
    void miSaveClick();
    void UpdateListMetrics();
    void PlaceNextAlarmsPanel();
    void FillNextAlarms();
    void RedrawItem(int index);
    int ItemAt(const QPoint& point) const;
    bool InCheckZone(const QPoint& point) const;
    void lbAlarmViewMouseMove(const QPoint& point);
    void lbAlarmViewMouseLeave();
    bool lbAlarmViewMouseDown(const QPoint& point);
    bool lbAlarmViewDblClick(const QPoint& point);
    void lbAlarmViewContextPopup(QContextMenuEvent* event);
    bool lbAlarmViewKeyDown(QKeyEvent* event);
    void tvNextAlarmsClick(QTreeWidgetItem* node);
    void tvNextAlarmsDblClick(QTreeWidgetItem* node);

    // The notification window's side (MainWakeup.cpp).
    void ApplySnoozeLanguage();
    void actCancelSnoozeExecute();

    TAppFrame& fFrame;
    const TPlatform& fPlatform;
    const Clock& fClock;
    TListMetrics fListMetrics;
    TAlarmItemDelegate* fItemDelegate = nullptr;
    // The player uses the volume and the catalogue: declared before it, gone after it.
    std::unique_ptr<TVolumeSet> fVolumeSet;
    std::unique_ptr<TSoundCatalogue> fSoundCatalogue;
    std::unique_ptr<TSoundPlayer> fSound;
    /// The tray's icons by name, each made once.
    QHash<QString, QIcon> fTrayIcons;
    std::unique_ptr<TAlarmFormServices> fAlarmFormServices;
    std::unique_ptr<TAlarmForm> fAlarmForm;
    // Destroyed in reverse order: the scheduler ends the timer thread before the schedule it
    // fires into goes.
    std::unique_ptr<TAlarmSchedule> fSchedule;
    std::unique_ptr<TScheduler> fScheduler;
    TWakeupForm* fWakeupForm = nullptr;
    bool fSaveFailureReported = false;
    /// The client widths below which tool buttons drop their text (sibling product, Online
    /// Alarm Clock, the alarm commands).
    int fToolbarWidths[3] = {400, 450, 500};
    QString fBackupOpenFolder; ///< where the next load of a backup starts, in this run
    QString fBackupSaveFolder; ///< where the next save of a backup starts, in this run
    bool fOnlineAlarmClockOffered = false;
    /// The online alarm clock's site has been asked and has not answered yet.
    bool fOnlineAlarmClockAsking = false;
    // Last, so that it goes first: its hooks reach into everything above.
    std::unique_ptr<TFloatingForm> fFloatingForm;
};
