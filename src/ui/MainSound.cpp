#include "ui/Main.h"

#include "app/AppFrame.h"
#include "firing/SoundCatalogue.h"
#include "firing/SoundPlayer.h"
#include "firing/VolumeSet.h"
#include "firing/Wakeup.h"
#include "platform/AudioStream.h"
#include "platform/Desktop.h"
#include "platform/SystemVolume.h"
#include "ui/VelMessage.h"

#include <QTimer>

// The audio output, the system volume and the sound catalogue belong to the main window; the
// notification window and the editor play and stop sounds through it.
void TMainForm::CreateSound()
{
    fAudio = std::make_unique<AudioOutput>();
    fSystemVolume = std::make_unique<SystemVolume>();
    fVolumeSetForm = std::make_unique<TVolumeSetForm>(*fSystemVolume);
    fSoundCatalogue = std::make_unique<TSoundCatalogue>(fFrame.SoundsDir);
    fSoundCatalogue->BuildSoundCatalogue();
    fSound = std::make_unique<TSoundPlayer>(*fAudio, *fVolumeSetForm, *fSoundCatalogue, &ShowWarning, &ShellOpen);
    fSound->PlaySoundDuration = fFrame.AppIni.ReadInteger(QStringLiteral("PlaySoundDuration"), 0);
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
    if (!fSound)
        return;
    TWakeupForm::THooks& hooks = wakeup.Hooks;
    hooks.PlaySound = [this](const QString& sound, bool loop, bool runOtherFiles, bool reportErrors) {
        fSound->PlaySound(sound, loop, runOtherFiles, reportErrors);
    };
    hooks.StartStopSoundTimer = [this] { fSound->StartStopSoundTimer(); };
    hooks.StopSound = [this] { fSound->StopSound(); };
    hooks.SaveSystemVolume = [this] { fSound->SaveSystemVolume(); };
    hooks.SetMute = [this](bool mute) {
        fVolumeSetForm->SetMute(mute);
        return fVolumeSetForm->Available;
    };
    hooks.SetVolume = [this](int percent) {
        fVolumeSetForm->SetVolume(percent);
        return fVolumeSetForm->Available;
    };
}
