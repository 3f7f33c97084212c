// The main window's side of the alarm list: the list view over the schedule's model, the
// commands that change one alarm, the backup files and the tray's state after every refresh.
// The logic lives in the schedule (src/alarms) and the list storage (src/app).
#include "alarms/AlarmSchedule.h"
#include "app/AlarmListStorage.h"
#include "app/AppFrame.h"
#include "app/AppIniClass.h"
#include "app/SampleAlarms.h"
#include "forms/VelMessage.h"
#include "lang/VelLanguages.h"
#include "sound/SoundCatalogue.h"
#include "sound/VolumeSet.h"
#include "ui/Images.h"
#include "ui/Main.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <utility>

void TMainForm::ConnectAlarmList()
{
    lbAlarmView->setModel(&fSchedule->Alarms());
    lbAlarmView->setSelectionModel(&fSchedule->Selection());
    lbAlarmView->setSelectionMode(QAbstractItemView::SingleSelection);
    const TSoundCatalogue* catalogue = fSoundCatalogue.get();
    const auto displayName = [catalogue](const QString& sound) { return catalogue->SoundFileToDisplayName(sound); };
    fSchedule->SetSoundDisplayName(displayName);
    fItemDelegate->SoundDisplayName = displayName;
    connect(&fSchedule->Selection(), &QItemSelectionModel::selectionChanged, this,
            &TMainForm::UpdateAlarmActions);
    connect(fSchedule.get(), &TAlarmSchedule::Refreshed, this, &TMainForm::AlarmsRefreshed);
    UpdateAlarmActions();
}

void TMainForm::LoadAlarmList()
{
    const TSoundCatalogue* catalogue = fSoundCatalogue.get();
    LoadAlarmsAtStartUp(*fSchedule, fFrame.AppIni, fVolumeSet->GetVolume(),
                        [catalogue](const QString& sound) {
                            return QFile::exists(catalogue->ResolveSoundPath(sound));
                        });
    UpdateAlarmActions();
    if (const auto& problem = fFrame.AppIni.ReadProblem()) {
        const QString fileName = fFrame.AppIni.FileName();
        const QString text =
            problem->CopyName.isEmpty()
                ? QStringLiteral(
                      "%1 could not be read cleanly: %2.\r\nNo copy of it could be made, so "
                      "Dawnbell leaves it as it is and keeps your changes only while it runs.")
                      .arg(fileName, problem->Reason)
                : QStringLiteral(
                      "%1 could not be read cleanly: %2.\r\nA copy of it as it was is kept in %3.")
                      .arg(fileName, problem->Reason, problem->CopyName);
        QTimer::singleShot(0, this, [this, text] { fPlatform.Dialogs.ShowWarning(text); });
    }
}

void TMainForm::WatchSettingsFile()
{
    TAppIni& appIni = fFrame.AppIni;
    // Once: a full disk fails every later write too, and the list lives on in memory meanwhile.
    appIni.SetWriteFailedHandler([this, &appIni](const QString& reason) {
        if (std::exchange(fSaveFailureReported, true))
            return;
        const QString text =
            QStringLiteral("Your alarms could not be saved to %1: %2.\r\nDawnbell keeps "
                           "them while it runs and saves them with the next change; "
                           "make room on the disk so that nothing is lost.")
                .arg(appIni.FileName(), reason);
        QTimer::singleShot(0, this, [this, text] { fPlatform.Dialogs.ShowError(text); });
    });
}

void TMainForm::AlarmsRefreshed()
{
    trayMain->setToolTip(fSchedule->TrayHint());
    UpdateTrayIcon();
    FillNextAlarms();
    lbAlarmView->viewport()->update();
    UpdateAlarmActions();
    PlanSoundPreparation();
}

void TMainForm::UpdateTrayIcon()
{
    // One icon object per name for the life of the window: every new one renders its images
    // into the pixmap cache under keys nobody asks for again, so each refresh and each answered
    // alarm would leave a few kilobytes behind until the cache is full.
    const QString name = fSchedule->TrayIconName();
    auto icon = fTrayIcons.constFind(name);
    if (icon == fTrayIcons.constEnd())
        icon = fTrayIcons.insert(name, ProgramIcon(name));
    if (trayMain->icon().cacheKey() != icon->cacheKey())
        trayMain->setIcon(*icon);
}

void TMainForm::UpdateAlarmActions()
{
    const TAlarmActionsState state = fSchedule->UpdateAlarmActions();
    actEnable->setEnabled(state.EnableEnabled);
    actEnable->setChecked(state.EnableChecked);
    actSkipNextAlarm->setEnabled(state.SkipNextAlarmEnabled);
    actSkipNextAlarm->setChecked(state.SkipNextAlarmChecked);
    for (QAction* action : {actEdit, actDelete, actClone, actOpenWebsite})
        action->setEnabled(state.ItemCommandsEnabled);
}

void TMainForm::actEnableExecute()
{
    fSchedule->actEnableExecute();
    // The schedule answers for the checked state, not the click.
    UpdateAlarmActions();
}

void TMainForm::actSkipNextAlarmExecute()
{
    fSchedule->actSkipNextAlarmExecute();
    UpdateAlarmActions();
}

void TMainForm::miSaveClick()
{
    const QString chosen =
        fPlatform.Dialogs.ChooseFileToSave(this, fBackupSaveFolder, BackupFileFilter());
    if (chosen.isEmpty())
        return;
    const QString fileName = BackupFileName(chosen);
    // The user counts on this copy of the alarms: a failed write must not pass in silence.
    if (!SaveAlarmBackup(fileName, fSchedule->Alarms().Lines()))
        fPlatform.Dialogs.ShowError(
            QStringLiteral("The alarms could not be saved to %1.").arg(fileName));
    fBackupSaveFolder = QFileInfo(fileName).absolutePath();
}

void TMainForm::miLoadClick()
{
    const QString fileName =
        fPlatform.Dialogs.ChooseFileToOpen(this, fBackupOpenFolder, BackupFileFilter());
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    fBackupOpenFolder = QFileInfo(fileName).absolutePath();
    if (!LoadAlarmBackup(fileName, *fSchedule))
        fPlatform.Dialogs.ShowError(
            QStringLiteral("The alarms could not be read from %1.").arg(fileName));
}
