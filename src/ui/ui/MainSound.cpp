#include "app/AppFrame.h"
#include "desktop/Desktop.h"
#include "firing/Wakeup.h"
#include "forms/VelMessage.h"
#include "sound/SoundCatalogue.h"
#include "sound/SoundPlayer.h"
#include "sound/VolumeSet.h"
#include "ui/Main.h"

#include <QTimer>

// The sound player, the system volume and the sound catalogue belong to the main window; the
// notification window and the editor play and stop sounds through it.
void TMainForm::CreateSound()
{
    fVolumeSet = std::make_unique<TVolumeSet>(fPlatform.Volume);
    fSoundCatalogue = std::make_unique<TSoundCatalogue>(fFrame.Paths.SoundsDir);
    fSoundCatalogue->BuildSoundCatalogue();
    TDialogs& dialogs = fPlatform.Dialogs;
    Desktop& shell = fPlatform.Shell;
    fSound = std::make_unique<TSoundPlayer>(
        fPlatform.Audio, *fVolumeSet, *fSoundCatalogue, fPlatform.OpenToneOutput,
        [&dialogs](const QString& text) { dialogs.ShowWarning(text); },
        [&shell](const QString& target) { shell.ShellOpen(target); });
    fSound->PlaySoundDuration = fFrame.AppIni.Read(Setting::PlaySoundDuration);
    // A missing output or decoder is reported once the program is up, over its own window,
    // rather than before anything of it is on screen.
    QTimer::singleShot(0, fSound.get(), &TSoundPlayer::CheckAudioDevices);
}

void TMainForm::ApplySoundLanguage()
{
    if (fSoundCatalogue)
        fSoundCatalogue->BuildSoundCatalogue();
}

void TMainForm::ConnectWakeupSound(TWakeupForm& wakeup)
{
    TWakeupForm::THooks& hooks = wakeup.Hooks;
    hooks.PlaySound = [this](const QString& sound, bool loop, bool runOtherFiles,
                             bool reportErrors) {
        fSound->PlaySound(sound, loop, runOtherFiles, reportErrors);
    };
    hooks.StartStopSoundTimer = [this] { fSound->StartStopSoundTimer(); };
    hooks.StopSound = [this] { fSound->StopSound(); };
    hooks.SaveSystemVolume = [this] { fSound->SaveSystemVolume(); };
    hooks.SetMute = [this](bool mute) {
        fVolumeSet->SetMute(mute);
        return fVolumeSet->Available;
    };
    hooks.SetVolume = [this](int percent) {
        fVolumeSet->SetVolume(percent);
        return fVolumeSet->Available;
    };
}
