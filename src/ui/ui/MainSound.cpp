#include "alarms/AlarmSchedule.h"
#include "app/AppFrame.h"
#include "desktop/Desktop.h"
#include "firing/Wakeup.h"
#include "forms/VelMessage.h"
#include "sound/SoundCatalogue.h"
#include "sound/SoundPlayer.h"
#include "sound/VolumeSet.h"
#include "ui/Main.h"

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace {

// How long before its time an alarm's sound is made ready: long enough for the slowest
// preparation, short enough that nothing stays open for long.
constexpr std::chrono::milliseconds SoundLead(3000);
// A QTimer holds at most about 24 days; a later alarm is looked at again on the way.
constexpr std::chrono::milliseconds LongestWait(std::chrono::hours(24));

} // namespace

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

void TMainForm::PlanSoundPreparation()
{
    tmrPrepareSound.stop();
    const int index = fSchedule->DueAlarmIndex();
    if (index < 0 || fSchedule->NextAlarms().empty()) {
        fSound->DropPreparedSound();
        return;
    }
    const LocalSeconds due = fSchedule->NextAlarms().front().Occurrence;
    const auto nowUtc = fClock.NowUtc();
    const auto now = UtcToLocal(std::chrono::floor<std::chrono::seconds>(nowUtc)) +
                     (nowUtc - std::chrono::floor<std::chrono::seconds>(nowUtc));
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - SoundLead - now);
    if (wait.count() > 0) {
        // Another alarm may have come first: what was prepared is not for this one.
        fSound->DropPreparedSound();
        tmrPrepareSound.start(int(std::min(wait, LongestWait).count()));
        return;
    }
    const TAlarmRecord alarm = DecodeAlarmLine(fSchedule->Alarms().Line(index), fClock);
    fSound->PrepareSound(alarm.Sound, alarm.SoundLoop);
}
