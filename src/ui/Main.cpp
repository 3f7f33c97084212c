/*
 * Builds and runs the main window: its menus, tray icon, timers, saved state and shutdown. The
 * constructor makes the widgets with empty texts, ApplyLanguage fills them, and FormCreate adds
 * the sound, tray, scheduler, alarm list links, session-end watch and instance listener unless the
 * frame is already closing. StartUp then loads options, list and placement and starts the caption
 * clock. Moves and resizes reach the settings through a 3-second lazy save, and CloseProgram ends
 * modal dialogs, saves, stops the schedule and leaves the event loop.
 */
#include "ui/Main.h"

#include "alarms/AlarmSchedule.h"
#include "alarms/Scheduler.h"
#include "app/AlarmListStorage.h"
#include "app/AppFrame.h"
#include "firing/SoundCatalogue.h"
#include "firing/SoundPlayer.h"
#include "firing/VolumeSet.h"
#include "firing/Wakeup.h"
#include "lang/VelLanguages.h"
#include "platform/AudioStream.h"
#include "platform/ClockWatch.h"
#include "platform/InstanceChannel.h"
#include "platform/ResumeWatch.h"
#include "platform/SessionEnd.h"
#include "platform/SystemVolume.h"
#include "platform/WaitableTimer.h"
#include "support/Clock.h"
#include "support/TextFile.h"
#include "support/VelLib.h"
#include "support/VelLibLog.h"
#include "ui/FormPlacement.h"
#include "ui/VelLibWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QIcon>
#include <QKeyEvent>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {

// The window title, the tray tooltip and the tray's open item all show this name.
const QString ProductName = QStringLiteral("Dawnbell");

} // namespace

// Every widget and action is parented to the form, so Qt deletes them with it.
TMainForm::TMainForm(TAppFrame& frame, Clock& clock, InstanceChannel* instanceChannel, QWidget* parent)
    : TVelForm(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      fFrame(frame), fClock(clock), fInstanceChannel(instanceChannel)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ProductName);
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON.svg")));
    resize(ScaleValue(560), ScaleValue(440));

    actAdd = new QAction(this);
    actAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(actAdd, &QAction::triggered, this, &TMainForm::actAddExecute);
    actExit = new QAction(this);
    // Exit saves on the way out; the session end closes without saving.
    connect(actExit, &QAction::triggered, this, [this] { CloseProgram(true); });

    mmMain = new QMenuBar(this);
    // Menu titles start empty: ApplyLanguage, called at the end of the constructor, sets every
    // text.
    miFile = mmMain->addMenu(QString());
    miFile->addAction(actExit);
    miOptions = mmMain->addMenu(QString());
    miShowFloatingWindow = miOptions->addAction(QString());
    miShowFloatingWindow->setCheckable(true);
    connect(miShowFloatingWindow, &QAction::triggered, this, &TMainForm::miShowFloatingWindowClick);

    lbAlarmView = new QListView(this);
    lbAlarmView->setObjectName(QStringLiteral("lbAlarmView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(mmMain);
    layout->addWidget(lbAlarmView);

    CreateAlarmActions();
    CreateSnoozeActions();

    pmTray = new QMenu(this);
    pmitOpen = pmTray->addAction(QString());
    pmTray->setDefaultAction(pmitOpen);
    connect(pmitOpen, &QAction::triggered, this, &TMainForm::pmitOpenClick);
    pmTray->addSeparator();
    pmTray->addAction(actAdd);
    pmTray->addSeparator();
    pmTray->addAction(actExit);

    tmrCaption.setTimerType(Qt::PreciseTimer);
    connect(&tmrCaption, &QTimer::timeout, this, &TMainForm::tmrCaptionTimer);
    tmrLazySaveSettings.setSingleShot(true);
    // Single shot, restarted by every move and resize, so the placement is written once, 3 seconds
    // after the last change.
    tmrLazySaveSettings.setInterval(3000);
    connect(&tmrLazySaveSettings, &QTimer::timeout, this, &TMainForm::tmrLazySaveSettingsTimer);
    tmrAnotherFirstForm.setInterval(2000);
    connect(&tmrAnotherFirstForm, &QTimer::timeout, this, &TMainForm::tmrAnotherFirstFormTimer);
    tmrBringAlarmFormToForeground.setSingleShot(true);
    tmrBringAlarmFormToForeground.setInterval(500);
    connect(&tmrBringAlarmFormToForeground, &QTimer::timeout, this, &TMainForm::tmrBringAlarmFormToForegroundTimer);

    ApplyLanguage();
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::ApplyLanguage()
{
    const TVelLang& lang = Lang();
    miFile->setTitle(lang.Translate(13, QStringLiteral("File")));
    miOptions->setTitle(lang.Translate(104, QStringLiteral("Options")));
    miShowFloatingWindow->setText(lang.Translate(109, QStringLiteral("Show Clock in Floating Window")));
    actAdd->setText(lang.Translate(1, QStringLiteral("Add")));
    actAdd->setToolTip(QStringLiteral("Add New Alarm"));
    actExit->setText(lang.Translate(9, QStringLiteral("Exit")));
    actExit->setToolTip(actExit->text());
    pmitOpen->setText(ProductName + QStringLiteral(" Portable ") + GetFileVersionText());
    ApplyAlarmLanguage();
    ApplySoundLanguage();
    ApplySnoozeLanguage();
}

void TMainForm::FormCreate()
{
    // A process that is giving way makes no sound, tray, scheduler or listener, so Schedule(),
    // Scheduler() and Sound() stay null in it.
    if (fFrame.Closing)
        return;
    CreateSound();
    trayMain = new QSystemTrayIcon(QIcon(QStringLiteral(":/MAINICON.svg")), this);
    trayMain->setToolTip(ProductName);
    trayMain->setContextMenu(pmTray);
    connect(trayMain, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Left and middle clicks toggle the window; the context menu handles the right click.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick)
            trayMainClick();
    });
    trayMain->show();
    CreateScheduler();
    ConnectAlarmList();

    fSessionEnd = new SessionEndWatch(this);
    connect(fSessionEnd, &SessionEndWatch::QueryEndSession, this, &TMainForm::SessionQueryEnd);
    connect(fSessionEnd, &SessionEndWatch::EndSession, this, &TMainForm::SessionEnd);
    ListenForInstances();
}

void TMainForm::StartUp()
{
    // Only the instance that holds the executable's lock knows that no other one is writing.
    if (fInstanceChannel && fInstanceChannel->Listening())
        RemoveStaleTemporaries(fFrame.ExeFolder,
                               {QStringLiteral("Data.ini"), QStringLiteral("Log.txt")});
    WatchSettingsFile();
    miShowFloatingWindow->setChecked(fFrame.AppIni.ReadBool(QStringLiteral("ShowFloatingWindow"), false));
    LoadAlarmList();
    RestoreFormPlacement(fFrame.AppIni, *this, false, QStringLiteral("TMainForm"));

    // The first tick falls on the next whole second, so the caption clock turns with the
    // system clock.
    const auto now = fClock.NowUtc().time_since_epoch();
    // A worked example: 12 345 678 ms since the epoch is 678 ms past the second, so the first tick
    // comes 322 ms later; at exactly 0 ms past the second the wait is a full 1000.
    tmrCaption.start(int(1000 - std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000));

    tmrAnotherFirstForm.start();
    // Set last, once the list, placement and clocks are in place.
    fFrame.Started = true;
}

void TMainForm::FormShow()
{
    // The visibility is kept in the settings so the next start knows whether to show the window.
    fFrame.AppIni.WriteBool(QStringLiteral("TMainFormVisible"), true);
    UpdateCaption();
    FitFormToWorkArea(this);
    KeepFormOnScreen(this);
}

void TMainForm::FormClose()
{
    fFrame.AppIni.WriteBool(QStringLiteral("TMainFormVisible"), false);
}

void TMainForm::showEvent(QShowEvent* event)
{
    TVelForm::showEvent(event);
    // Only shows the program asks for run FormShow; spontaneous ones, which come from the window
    // system, do not.
    if (!event->spontaneous())
        FormShow();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Closing hides the window; the program goes on in the tray.
    FormClose();
    TVelForm::closeEvent(event);
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    // A dialog closes on Esc; the main window does not.
    if (event->key() == Qt::Key_Escape) {
        // Ignored, so the key goes on to the parent and the window stays open.
        event->ignore();
        return;
    }
    TVelForm::keyPressEvent(event);
}

void TMainForm::moveEvent(QMoveEvent* event)
{
    TVelForm::moveEvent(event);
    RestartLazySave();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    TVelForm::resizeEvent(event);
    RestartLazySave();
}

void TMainForm::RestartLazySave()
{
    // Moves and resizes of a hidden window write nothing.
    if (isVisible())
        tmrLazySaveSettings.start();
}

void TMainForm::tmrLazySaveSettingsTimer()
{
    tmrLazySaveSettings.stop();
    fFrame.AppIni.WriteBool(QStringLiteral("ShowFloatingWindow"), miShowFloatingWindow->isChecked());
    SaveFormPlacement(fFrame.AppIni, *this, false, QStringLiteral("TMainForm"));
}

void TMainForm::miShowFloatingWindowClick()
{
    // The flag is written with the placement 3 seconds later, even while the window is hidden.
    tmrLazySaveSettings.start();
}

void TMainForm::tmrCaptionTimer()
{
    // After the first, shorter tick set in StartUp, the timer settles on whole seconds.
    if (tmrCaption.interval() != 1000)
        tmrCaption.setInterval(1000);
    UpdateCaption();
    if (fWakeupForm && fWakeupForm->isVisible())
        fWakeupForm->UpdateTimeAndOverdue();
}

void TMainForm::UpdateCaption()
{
    // A hidden window's title is not updated; FormShow refreshes it when the window appears.
    if (!isVisible())
        return;
    // fromMSecsSinceEpoch gives local time, shown in the system locale's long date and time
    // formats.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(fClock.NowUtc().time_since_epoch().count());
    const QLocale locale;
    setWindowTitle(locale.toString(now.date(), QLocale::LongFormat) + u' ' +
                   locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(" - ") + ProductName);
}

void TMainForm::trayMainClick()
{
    // close() only hides the window, through closeEvent.
    if (isVisible())
        close();
    else
        pmitOpenClick();
}

void TMainForm::pmitOpenClick()
{
    if (!isVisible())
        show();
    // Raised 200 ms later, after show() has gone back through the event loop.
    QTimer::singleShot(200, this, [this] { BringWindowToFront(this); });
}

void TMainForm::CloseProgram(bool save)
{
    // A process that is already closing skips the dialogs and the save, leaving the settings as
    // the running instance wrote them.
    if (!fFrame.Closing) {
        // End any modal dialog first, so that nothing waits on it while the program goes.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            // reject() works only on a QDialog; looping on any other modal widget would never end.
            if (!dialog || dialog == this)
                break;
            // Rejecting closes the dialog, so the next pass sees the modal widget beneath it, if
            // any.
            dialog->reject();
        }
        if (save)
            SaveState();
    }
    // Nothing may re-plan or save the list once the program is on its way out.
    if (fSchedule)
        fSchedule->SetTerminating(true);
    // exit() rather than quit(): quit() first closes every window, and a closed main window
    // would be remembered as hidden.
    QApplication::exit(0);
}

void TMainForm::SaveState()
{
    // Without a schedule only the flag and the placement are written.
    if (fSchedule)
        SaveAlarmList(&fFrame.AppIni, fSchedule->Alarms().Lines());
    fFrame.AppIni.WriteBool(QStringLiteral("ShowFloatingWindow"), miShowFloatingWindow->isChecked());
    SaveFormPlacement(fFrame.AppIni, *this, false, QStringLiteral("TMainForm"));
}

void TMainForm::SessionQueryEnd()
{
    WriteLog(QStringLiteral("WmQueryEndSession"));
    // The query only saves; the program keeps running until EndSession arrives.
    SaveState();
}

void TMainForm::SessionEnd()
{
    WriteLog(QStringLiteral("WmEndSession"));
    // No save here: the state on disk is what SessionQueryEnd wrote, if it ran first.
    CloseProgram(false);
}
