/*
 * Builds the main window and carries it through start-up, showing, hiding and shutdown. The
 * constructor makes the actions, menus, tool bar and alarm view and wires the timers; FormCreate
 * then makes the sound, tray icon, scheduler, alarm editor and floating clock, and ApplyLanguage
 * labels it all. StartUp must run once after every form exists: it loads the theme, alarm list and
 * placement, then sets fFrame.Started, which ApplyLanguage and changeEvent check before refreshing
 * system settings. Moving or resizing the visible window restarts a single-shot timer that writes
 * the placement and floating-window flag together. Closing only hides the window; CloseProgram
 * ends the program, with SaveState writing the list, flag and placement.
 */
#include "ui/Main.h"

#include "alarms/AlarmSchedule.h"
#include "alarms/Scheduler.h"
#include "app/AlarmListStorage.h"
#include "app/AppFrame.h"
#include "app/Autostart.h"
#include "ui/Alarm.h"
#include "ui/Floating.h"
#include "app/InstanceChannel.h"
#include "desktop/Desktop.h"
#include "firing/Wakeup.h"
#include "forms/FormPlacement.h"
#include "forms/VelLibWindows.h"
#include "lang/VelLanguages.h"
#include "sound/SoundCatalogue.h"
#include "sound/SoundPlayer.h"
#include "sound/VolumeSet.h"
#include "support/Clock.h"
#include "support/TextFile.h"
#include "support/VelLib.h"
#include "support/VelLibLog.h"
#include "forms/MenuAccelerators.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>

// ApplyLanguage runs last because it sets texts on miFile, pmitOpen, lblNextAlarms and other
// widgets that the Create calls and FormCreate must have made by then.
TMainForm::TMainForm(TAppFrame& frame, const TPlatform& platform, QWidget* parent)
    : QMainWindow(parent), TVelForm(static_cast<QWidget&>(*this)), fFrame(frame),
      fPlatform(platform), fClock(platform.SystemClock)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ProductName());
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON.svg")));
    resize(ScaleValue(634), ScaleValue(541));

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateAlarmView();
    ConnectLinkCommands();

    tmrCaption.setTimerType(Qt::PreciseTimer);
    connect(&tmrCaption, &QTimer::timeout, this, &TMainForm::tmrCaptionTimer);
    // RestartLazySave restarts this single-shot timer on every move or resize, so a drag of many
    // events writes the settings once, 3000 ms after the last one.
    tmrLazySaveSettings.setSingleShot(true);
    tmrLazySaveSettings.setInterval(3000);
    connect(&tmrLazySaveSettings, &QTimer::timeout, this, &TMainForm::tmrLazySaveSettingsTimer);
    // Repeats every 2000 ms once StartUp starts it, since it is not single-shot.
    tmrAnotherFirstForm.setInterval(2000);
    connect(&tmrAnotherFirstForm, &QTimer::timeout, this, &TMainForm::tmrAnotherFirstFormTimer);
    tmrPrepareSound.setSingleShot(true);
    tmrPrepareSound.setTimerType(Qt::PreciseTimer);
    connect(&tmrPrepareSound, &QTimer::timeout, this, &TMainForm::PlanSoundPreparation);
    tmrBringAlarmFormToForeground.setSingleShot(true);
    tmrBringAlarmFormToForeground.setInterval(500);
    connect(&tmrBringAlarmFormToForeground, &QTimer::timeout, this,
            &TMainForm::tmrBringAlarmFormToForegroundTimer);

    // Add, Edit and Clone go through EditAlarm, so a test can replace this default and answer
    // without the editor.
    EditAlarm = [this](TAlarmRecord& alarm) { return ExecuteAlarmForm(alarm); };
    FormCreate();
    ApplyLanguage();
}

TMainForm::~TMainForm() = default;

void TMainForm::ApplyLanguage()
{
    TVelForm::ApplyLanguage();
    const TVelLang& lang = Lang();
    ApplyCommandLanguage();
    ApplyCommandHints();
    ApplyOnlineAlarmClock();
    miFile->setTitle(lang.Translate(13, QStringLiteral("File")));
    miLoad->setText(lang.Translate(103, QStringLiteral("Load from File")));
    miSave->setText(lang.Translate(101, QStringLiteral("Save to File")));
    miAlarm->setTitle(lang.AlarmText);
    miOptions->setTitle(lang.Translate(104, QStringLiteral("Options")));
    miShowFloatingWindow->setText(lang.Translate(109, QStringLiteral("Show Clock in Floating Window")));
    miSingleLine->setText(lang.Translate(122, QStringLiteral("Single Line")));
    miStayOnTop->setText(lang.Translate(59, QStringLiteral("Stay on Top")));
    ApplyLanguageMenuLanguage();
    miHelp->setTitle(lang.Translate(12, QStringLiteral("Help")));
    // The open item's text joins the product name, the layout's caption and the version text.
    pmitOpen->setText(ProductName() + LayoutCaption(fFrame.Paths.Layout) + GetFileVersionText());
    // The placeholder is filled with "3", so the English label reads "Next 3 Alarms:".
    lblNextAlarms->setText(FillPlaceholders(lang.Translate(39, QStringLiteral("Next %1 Alarms:")), {QStringLiteral("3")}));
    ApplySnoozeLanguage();
    ApplySoundLanguage();
    // Accelerators are assigned automatically only when the language file does not set its own
    // menu hotkeys.
    if (!lang.UseManualMenuHotkeys())
        AssignMenuAccelerators(menuBar(), {pmMain, pmTray});
    // While the constructor runs, Started is still false, so the refresh waits until StartUp,
    // which calls RefreshSystemSettings itself.
    if (fFrame.Started)
        RefreshSystemSettings();
}

void TMainForm::FormCreate()
{
    CreateSound();
    trayMain = new QSystemTrayIcon(QIcon(QStringLiteral(":/MAINICON.svg")), this);
    trayMain->setToolTip(ProductName());
    trayMain->setContextMenu(pmTray);
    connect(trayMain, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a left click or a middle click toggles the window; the context click is
                // left to the tray's menu.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick)
                    trayMainClick();
            });
    trayMain->show();
    CreateScheduler();
    ConnectAlarmList();
    ReadOptions();
    CreateAlarmForm();
    CreateFloatingForm();
    ListenForInstances();
    fPlatform.Shell.WatchAppearance([this] { RefreshSystemSettings(); });
}

void TMainForm::StartUp()
{
    // Only the instance that holds the executable's lock knows that no other one is writing.
    if (fPlatform.Instances && fPlatform.Instances->Listening()) {
        RemoveStaleTemporaries(fFrame.Paths.SettingsFolder, {QStringLiteral("Data.ini")});
        RemoveStaleTemporaries(fFrame.Paths.LogFolder, {QStringLiteral("Log.txt")});
    }
    WatchSettingsFile();
    if (fPlatform.Shell.StorePackaged()) {
        actLarkspire->setVisible(false);
        actDonate->setVisible(false);
    }
    // Without a stored choice, the theme follows whether the desktop uses a light theme.
    LightThemeActive = fFrame.AppIni.ReadBool(Setting::LightTheme, fPlatform.Shell.SystemUsesLightTheme());
    ApplyLook(LightThemeActive ? TThemeLook::Light : TThemeLook::Dark);
    RefreshSystemSettings();
    LoadAlarmList();
    actAutostart->setChecked(IsAutostartOn(fPlatform.Autostart));
    miShowFloatingWindow->setChecked(fFrame.AppIni.Read(Setting::ShowFloatingWindow));
    // Centred until the user has placed it.
    CenterFormOnWorkArea(this);
    RestoreFormPlacement(fFrame.AppIni, *this, false, Setting::TMainFormPlacement);
    UpdateListMetrics();
    fFloatingForm->RestorePlacement();
    if (miShowFloatingWindow->isChecked()) {
        fFloatingForm->show();
        StartCaptionClock();
    }
    // The stored value wins; with none, the current StayOnTopActive (false at first) is kept.
    SetStayOnTop(fFrame.AppIni.ReadBool(Setting::StayOnTop.Key, StayOnTopActive));
    tmrAnotherFirstForm.start();
    // From here on, language and locale changes refresh the system settings at once.
    fFrame.Started = true;
    UpdateToolbarLayout();
}

void TMainForm::FormShow()
{
    // Showing writes the window's state anew: once it has, the taskbar entry follows
    // stay-on-top again.
    QTimer::singleShot(0, this, [this] { fPlatform.Screen.SetSkipTaskbar(winId(), StayOnTopActive); });
    fFrame.AppIni.Write(Setting::TMainFormVisible, true);
    UpdateCaption();
    StartCaptionClock();
    FitFormToWorkArea(this);
    KeepFormOnScreen(this);
}

void TMainForm::FormClose()
{
    fFrame.AppIni.Write(Setting::TMainFormVisible, false);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, not from a call to show(), so they do
    // not run FormShow or mark the window as visible.
    if (!event->spontaneous())
        FormShow();
}

void TMainForm::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    StopCaptionClockWhenHidden();
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LocaleChange && fFrame.Started)
        RefreshSystemSettings();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Closing hides the window; the program goes on in the tray.
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMainForm::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    RestartLazySave();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    ApplyToolbarWidth();
    RestartLazySave();
}

void TMainForm::RestartLazySave()
{
    // A hidden window schedules no save, so placement changes made while hidden are not written by
    // this path.
    if (isVisible())
        tmrLazySaveSettings.start();
}

void TMainForm::tmrLazySaveSettingsTimer()
{
    tmrLazySaveSettings.stop();
    // oneWrite spans both writes below, so the flag and the placement are written under the same
    // deferral.
    const TAppIni::TDeferWrites oneWrite(fFrame.AppIni);
    fFrame.AppIni.Write(Setting::ShowFloatingWindow, miShowFloatingWindow->isChecked());
    SaveFormPlacement(fFrame.AppIni, *this, false, Setting::TMainFormPlacement);
}

void TMainForm::trayMainClick()
{
    // The tray icon toggles: a visible window is closed, which only hides it; a hidden one is
    // opened.
    if (isVisible())
        close();
    else
        pmitOpenClick();
}

void TMainForm::pmitOpenClick()
{
    if (!isVisible())
        show();
    // The window is raised 200 ms later, also when it was already visible.
    QTimer::singleShot(200, this, [this] { BringWindowToFront(this); });
}

void TMainForm::CloseProgram(bool save)
{
    // When the program is already closing, dialogs are not dismissed and nothing is saved, but the
    // schedule is still stopped and the event loop ended.
    if (!fFrame.Closing) {
        // End any modal dialog first, so that nothing waits on it while the program goes.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            // A modal widget that is not a dialog cannot be rejected and would stay active, so the
            // loop stops rather than spin on it.
            if (!dialog)
                break;
            dialog->reject();
        }
        if (save)
            SaveState();
    }
    // Nothing may re-plan or save the list once the program is on its way out.
    fSchedule->SetTerminating(true);
    // exit() rather than quit(): quit() first closes every window, and a closed main window
    // would be remembered as hidden.
    QApplication::exit(0);
}

void TMainForm::SaveState()
{
    const TAppIni::TDeferWrites oneWrite(fFrame.AppIni);
    // The list is written from the schedule's current lines, under the same deferral as the
    // settings below.
    SaveAlarmList(&fFrame.AppIni, fSchedule->Alarms().Lines());
    fFrame.AppIni.Write(Setting::ShowFloatingWindow, miShowFloatingWindow->isChecked());
    SaveFormPlacement(fFrame.AppIni, *this, false, Setting::TMainFormPlacement);
}

void TMainForm::SessionQueryEnd()
{
    WriteLog(QStringLiteral("WmQueryEndSession"));
    // SessionEnd later ends the program with CloseProgram(false), so this is where the session's
    // state is written.
    SaveState();
}

void TMainForm::SessionEnd()
{
    WriteLog(QStringLiteral("WmEndSession"));
    CloseProgram(false);
}
