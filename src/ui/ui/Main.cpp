#include "ui/Main.h"

#include "alarms/AlarmSchedule.h"
#include "alarms/Scheduler.h"
#include "app/AlarmListStorage.h"
#include "app/AppFrame.h"
#include "app/InstanceChannel.h"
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

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QIcon>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>

TMainForm::TMainForm(TAppFrame& frame, const TPlatform& platform, QWidget* parent)
    : QMainWindow(parent), TVelForm(static_cast<QWidget&>(*this)), fFrame(frame),
      fPlatform(platform), fClock(platform.SystemClock)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ProductName());
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON.svg")));
    resize(ScaleValue(560), ScaleValue(440));

    actAdd = new QAction(this);
    actAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(actAdd, &QAction::triggered, this, &TMainForm::actAddExecute);
    actExit = new QAction(this);
    connect(actExit, &QAction::triggered, this, [this] { CloseProgram(true); });

    miFile = menuBar()->addMenu(QString());
    miFile->addAction(actExit);
    miOptions = menuBar()->addMenu(QString());
    miShowFloatingWindow = miOptions->addAction(QString());
    miShowFloatingWindow->setCheckable(true);
    connect(miShowFloatingWindow, &QAction::triggered, this, &TMainForm::miShowFloatingWindowClick);

    lbAlarmView = new QListView(this);
    lbAlarmView->setObjectName(QStringLiteral("lbAlarmView"));
    setCentralWidget(lbAlarmView);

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
    tmrLazySaveSettings.setInterval(3000);
    connect(&tmrLazySaveSettings, &QTimer::timeout, this, &TMainForm::tmrLazySaveSettingsTimer);
    tmrAnotherFirstForm.setInterval(2000);
    connect(&tmrAnotherFirstForm, &QTimer::timeout, this, &TMainForm::tmrAnotherFirstFormTimer);
    tmrBringAlarmFormToForeground.setSingleShot(true);
    tmrBringAlarmFormToForeground.setInterval(500);
    connect(&tmrBringAlarmFormToForeground, &QTimer::timeout, this,
            &TMainForm::tmrBringAlarmFormToForegroundTimer);

    ApplyLanguage();
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::ApplyLanguage()
{
    TVelForm::ApplyLanguage();
    const TVelLang& lang = Lang();
    miFile->setTitle(lang.Translate(13, QStringLiteral("File")));
    miOptions->setTitle(lang.Translate(104, QStringLiteral("Options")));
    miShowFloatingWindow->setText(
        lang.Translate(109, QStringLiteral("Show Clock in Floating Window")));
    actAdd->setText(lang.Translate(1, QStringLiteral("Add")));
    actAdd->setToolTip(QStringLiteral("Add New Alarm"));
    actExit->setText(lang.Translate(9, QStringLiteral("Exit")));
    actExit->setToolTip(actExit->text());
    pmitOpen->setText(ProductName() + QStringLiteral(" Portable ") + GetFileVersionText());
    ApplyAlarmLanguage();
    ApplySoundLanguage();
    ApplySnoozeLanguage();
}

void TMainForm::FormCreate()
{
    CreateSound();
    trayMain = new QSystemTrayIcon(QIcon(QStringLiteral(":/MAINICON.svg")), this);
    trayMain->setToolTip(ProductName());
    trayMain->setContextMenu(pmTray);
    connect(trayMain, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick)
                    trayMainClick();
            });
    trayMain->show();
    CreateScheduler();
    ConnectAlarmList();
    ListenForInstances();
}

void TMainForm::StartUp()
{
    // Only the instance that holds the executable's lock knows that no other one is writing.
    if (fPlatform.Instances && fPlatform.Instances->Listening())
        RemoveStaleTemporaries(fFrame.ExeFolder,
                               {QStringLiteral("Data.ini"), QStringLiteral("Log.txt")});
    WatchSettingsFile();
    miShowFloatingWindow->setChecked(fFrame.AppIni.Read(Setting::ShowFloatingWindow));
    LoadAlarmList();
    RestoreFormPlacement(fFrame.AppIni, *this, false, Setting::TMainFormPlacement);

    // The first tick falls on the next whole second, so the caption clock turns with the
    // system clock.
    const auto now = fClock.NowUtc().time_since_epoch();
    tmrCaption.start(
        int(1000 - std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000));

    tmrAnotherFirstForm.start();
    fFrame.Started = true;
}

void TMainForm::FormShow()
{
    fFrame.AppIni.Write(Setting::TMainFormVisible, true);
    UpdateCaption();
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
    if (!event->spontaneous())
        FormShow();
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
    RestartLazySave();
}

void TMainForm::RestartLazySave()
{
    if (isVisible())
        tmrLazySaveSettings.start();
}

void TMainForm::tmrLazySaveSettingsTimer()
{
    tmrLazySaveSettings.stop();
    fFrame.AppIni.Write(Setting::ShowFloatingWindow, miShowFloatingWindow->isChecked());
    SaveFormPlacement(fFrame.AppIni, *this, false, Setting::TMainFormPlacement);
}

void TMainForm::miShowFloatingWindowClick()
{
    tmrLazySaveSettings.start();
}

void TMainForm::tmrCaptionTimer()
{
    if (tmrCaption.interval() != 1000)
        tmrCaption.setInterval(1000);
    UpdateCaption();
    if (fWakeupForm && fWakeupForm->isVisible())
        fWakeupForm->UpdateTimeAndOverdue();
}

void TMainForm::UpdateCaption()
{
    if (!isVisible())
        return;
    const QDateTime now =
        QDateTime::fromMSecsSinceEpoch(fClock.NowUtc().time_since_epoch().count());
    const QLocale locale;
    setWindowTitle(locale.toString(now.date(), QLocale::LongFormat) + u' ' +
                   locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(" - ") +
                   ProductName());
}

void TMainForm::trayMainClick()
{
    if (isVisible())
        close();
    else
        pmitOpenClick();
}

void TMainForm::pmitOpenClick()
{
    if (!isVisible())
        show();
    QTimer::singleShot(200, this, [this] { BringWindowToFront(this); });
}

void TMainForm::CloseProgram(bool save)
{
    if (!fFrame.Closing) {
        // End any modal dialog first, so that nothing waits on it while the program goes.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            auto* dialog = qobject_cast<QDialog*>(modal);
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
    SaveAlarmList(&fFrame.AppIni, fSchedule->Alarms().Lines());
    fFrame.AppIni.Write(Setting::ShowFloatingWindow, miShowFloatingWindow->isChecked());
    SaveFormPlacement(fFrame.AppIni, *this, false, Setting::TMainFormPlacement);
}

void TMainForm::SessionQueryEnd()
{
    WriteLog(QStringLiteral("WmQueryEndSession"));
    SaveState();
}

void TMainForm::SessionEnd()
{
    WriteLog(QStringLiteral("WmEndSession"));
    CloseProgram(false);
}
