/*
 * Plays one alarm sound at a time through the audio output and falls back to a repeating beep
 * pattern on its own thread when a sound cannot be played and errors are not reported. PlaySound
 * starts a stream that PrepareSound made earlier when the sound and loop flag match, and otherwise
 * creates one. Three timers drive the rest. tmrCheckActivePlaying polls for a sound that has
 * ended, tmrStopSound ends playback after the chosen duration, and tmrRestoreVolume puts back the
 * level SaveSystemVolume read, a short wait after a stop. StopSound is the common end path, and
 * PlayingChanged reports each start and end.
 */
#include "sound/SoundPlayer.h"

#include "sound/AudioStream.h"
#include "sound/Beep.h"
#include "sound/Sound.h"
#include "sound/SoundCatalogue.h"
#include "sound/VolumeSet.h"
#include "support/VelLibLog.h"

#include <QFileInfo>

namespace {

// One step of the beep pattern, which repeats every 5700 ms: 3×300 + 900 + 300 + 3×300 + 900 +
// 1800.
struct TTone
{
    int Frequency; ///< Hz; 0 is a pause, waited in slices of 100 ms
    int Milliseconds;
};

// Two phrases of four notes, each followed by a pause.
constexpr TTone BeepPattern[] = {
    {659, 300}, {523, 300}, {587, 300}, {440, 900}, {0, 300},
    {440, 300}, {587, 300}, {659, 300}, {523, 900}, {0, 1800},
};

// A pause checks for interruption once per slice, so a stop during a pause takes effect within
// about 100 ms.
constexpr int PauseSlice = 100;

} // namespace

TBeepThread::TBeepThread(ToneOutputOpener openToneOutput, QObject* parent)
    : QThread(parent), fOpenToneOutput(std::move(openToneOutput))
{
}

void TBeepThread::run()
{
    // Opened inside run, so the tone output is created on the beep thread.
    const std::unique_ptr<ToneOutput> output = fOpenToneOutput();
    while (!isInterruptionRequested()) {
        for (const TTone& tone : BeepPattern) {
            if (tone.Frequency > 0) {
                // Beep blocks for the whole tone, so a stop request is seen only after the tone
                // ends, up to 900 ms later.
                output->Beep(tone.Frequency, tone.Milliseconds);
                if (isInterruptionRequested())
                    return;
                continue;
            }
            // Rounds up to whole slices: a 300 ms pause sleeps at slept = 0, 100 and 200, three
            // slices.
            for (int slept = 0; slept < tone.Milliseconds; slept += PauseSlice) {
                msleep(PauseSlice);
                if (isInterruptionRequested())
                    return;
            }
        }
    }
}

TSoundPlayer::TSoundPlayer(AudioOutput& audio, TVolumeSet& volume, const TSoundCatalogue& catalogue,
                           ToneOutputOpener openToneOutput, TTextHandler showWarning,
                           TTextHandler shellOpen, QObject* parent)
    : QObject(parent), fAudio(audio), fVolume(volume), fCatalogue(catalogue),
      fOpenToneOutput(std::move(openToneOutput)), fShowWarning(std::move(showWarning)),
      fShellOpen(std::move(shellOpen))
{
    // Repeating, not single-shot: it polls every 100 ms until the sound is found inactive.
    tmrCheckActivePlaying.setInterval(100);
    tmrStopSound.setSingleShot(true);
    // Let a stopped stream fall silent before the level changes back.
    tmrRestoreVolume.setSingleShot(true);
    tmrRestoreVolume.setInterval(100);
    connect(&tmrRestoreVolume, &QTimer::timeout, this, &TSoundPlayer::tmrRestoreVolumeTimer);
    connect(&tmrCheckActivePlaying, &QTimer::timeout, this,
            &TSoundPlayer::tmrCheckActivePlayingTimer);
    connect(&tmrStopSound, &QTimer::timeout, this, &TSoundPlayer::StopSound);
}

TSoundPlayer::~TSoundPlayer()
{
    // StopBeep only asks the thread to end and forgets it; the threads are waited on below.
    StopBeep();
    FreeSoundChannel();
    DropPreparedSound();
    // The program may end within the short wait: the user's level still comes back.
    if (tmrRestoreVolume.isActive())
        tmrRestoreVolumeTimer();
    // A stopped beep thread finishes its tone first; it must not outlive the player.
    for (TBeepThread* thread : findChildren<TBeepThread*>()) {
        thread->requestInterruption();
        thread->wait();
    }
}

void TSoundPlayer::CheckAudioDevices()
{
    if (!fAudio.Initialised())
        fShowWarning(QStringLiteral("The default sound device has not been configured.") +
                     AudioErrorText(AudioError::Init));
    if (const int code = fAudio.CheckOutput(); code != AudioError::Ok)
        fShowWarning(QStringLiteral("The output sound device has not been initialized.") +
                     AudioErrorText(code));
    for (const AudioDecoderProblem& problem : fAudio.CheckDecoders()) {
        if (problem.Missing)
            fShowWarning(QStringLiteral("File %1 is not found.").arg(problem.PluginFile));
        else
            fShowWarning(QStringLiteral("Plugin %1 could not be loaded.").arg(problem.PluginFile) +
                         AudioErrorText(AudioError::Codec));
    }
    WriteLog(QStringLiteral("Sound devices checked"));
}

void TSoundPlayer::PlaySound(const QString& sound, bool loop, bool runOtherFiles, bool reportErrors)
{
    if (sound.isEmpty())
        return;
    // Only the playing stream is freed here; a prepared stream survives and may be the one started
    // next.
    FreeSoundChannel();
    // The match is on the sound text, not the resolved path, so a prepared random file from a
    // folder is the one that plays.
    if (fPrepared && fPrepared->Sound == sound && fPrepared->Loop == loop) {
        SoundChannel = std::move(fPrepared->Stream);
        // Cleared whether Play succeeds or not, so a failed start falls through to a fresh stream
        // below.
        fPrepared.reset();
        if (SoundChannel->Play()) {
            StartedPlaying();
            return;
        }
        // Prepared a while ago, the stream may have lost its output since: it is made anew.
        SoundChannel.reset();
    }
    const QString path = PlayablePath(sound);
    if (runOtherFiles && !IsAudioFile(path)) {
        // Handed off without StartedPlaying, so no PlayingChanged is emitted and the polling timer
        // stays off.
        fShellOpen(path);
        return;
    }
    if (!QFileInfo(path).isFile()) {
        Fail(QStringLiteral("File %1 is not found!").arg(path), reportErrors);
        return;
    }
    // A null stream means creation failed; LastError supplies the reason for the warning.
    SoundChannel = fAudio.CreateStream(path, loop);
    if (!SoundChannel) {
        Fail(QStringLiteral("Sound channel has not been initialized!") +
                 AudioErrorText(fAudio.LastError()) + QStringLiteral(".\r\nFile: ") + path,
             reportErrors);
        return;
    }
    if (!SoundChannel->Play()) {
        Fail(QStringLiteral("Cannot play sound!") + AudioErrorText(fAudio.LastError()) +
                 QStringLiteral(".\r\nFile: ") + path,
             reportErrors);
        return;
    }
    StartedPlaying();
}

void TSoundPlayer::StartedPlaying()
{
    // A sound now plays, so a beep started by an earlier failure ends.
    StopBeep();
    emit PlayingChanged(true);
    tmrCheckActivePlaying.start();
}

QString TSoundPlayer::PlayablePath(const QString& sound) const
{
    const QString path = fCatalogue.ResolveSoundPath(sound);
    const QFileInfo info(path);
    if (!info.isFile() && info.isDir())
        return PickRandomSoundFile(path);
    return path;
}

void TSoundPlayer::PrepareSound(const QString& sound, bool loop)
{
    // The stream already prepared for this sound and loop flag is kept rather than made again.
    if (fPrepared && fPrepared->Sound == sound && fPrepared->Loop == loop)
        return;
    DropPreparedSound();
    if (sound.isEmpty())
        return;
    const QString path = PlayablePath(sound);
    // Non-audio targets and missing files are never prepared; PlaySound deals with them.
    if (!IsAudioFile(path) || !QFileInfo(path).isFile())
        return;
    std::unique_ptr<AudioStream> stream = fAudio.CreateStream(path, loop);
    if (stream)
        fPrepared = TPrepared{sound, loop, std::move(stream)};
}

void TSoundPlayer::DropPreparedSound()
{
    if (!fPrepared)
        return;
    if (fPrepared->Stream)
        fPrepared->Stream->Stop();
    fPrepared.reset();
}

void TSoundPlayer::Fail(const QString& text, bool reportErrors)
{
    // Either the warning or the beep, never both.
    if (reportErrors)
        fShowWarning(text);
    else
        StartBeep();
}

void TSoundPlayer::FreeSoundChannel()
{
    if (!SoundChannel)
        return;
    SoundChannel->Stop();
    SoundChannel.reset();
}

// A sound that was not looped ends on its own: the volume goes back as soon as it has, while
// the alarm window may stay on screen.
void TSoundPlayer::tmrCheckActivePlayingTimer()
{
    if (SoundPlaying())
        return;
    tmrCheckActivePlaying.stop();
    emit PlayingChanged(false);
    RestoreSystemVolume();
}

bool TSoundPlayer::SoundPlaying() const
{
    // With no stream at all this is false, so the poll treats that as ended.
    return SoundChannel && SoundChannel->IsActive();
}

void TSoundPlayer::StopSound()
{
    // The duration timer is stopped too, so a manual stop is not followed by a second, late
    // StopSound.
    tmrStopSound.stop();
    tmrCheckActivePlaying.stop();
    StopBeep();
    FreeSoundChannel();
    emit PlayingChanged(false);
    RestoreSystemVolume();
}

void TSoundPlayer::StartStopSoundTimer()
{
    tmrStopSound.stop();
    static constexpr int Minutes[] = {0, 1, 5, 10, 30, 60};
    // Example: PlaySoundDuration 3 gives Minutes[3] = 10, an interval of 600000 ms. Value 0 or
    // anything out of range leaves the timer stopped.
    if (PlaySoundDuration < 1 || PlaySoundDuration > 5)
        return;
    tmrStopSound.setInterval(Minutes[PlaySoundDuration] * 60000);
    tmrStopSound.start();
}

void TSoundPlayer::SaveSystemVolume()
{
    // A restore still waiting would put back the level of before over this alarm's own.
    tmrRestoreVolume.stop();
    // A second save before the restore runs keeps the first values, which are the user's own
    // level.
    if (VolumeSaved)
        return;
    VolumeSaved = true;
    // What could not be read is not put back: a level of 0 or a mute that was never there.
    const bool muted = fVolume.GetMute();
    // LastReadOk belongs to the read just made, so it must be taken before the next Get.
    fSavedMuteKnown = fVolume.LastReadOk;
    if (fSavedMuteKnown)
        SavedMute = muted;
    const int level = fVolume.GetVolume();
    fSavedVolumeKnown = fVolume.LastReadOk;
    if (fSavedVolumeKnown)
        SavedVolume = level;
}

void TSoundPlayer::RestoreSystemVolume()
{
    // An already running wait is not restarted, so repeated stops do not push the restore later.
    if (VolumeSaved && !tmrRestoreVolume.isActive())
        tmrRestoreVolume.start();
}

void TSoundPlayer::tmrRestoreVolumeTimer()
{
    if (!VolumeSaved)
        return;
    // Cleared first, so a second call, such as from the destructor, does nothing.
    VolumeSaved = false;
    if (fSavedMuteKnown)
        fVolume.SetMute(SavedMute);
    if (fSavedVolumeKnown)
        fVolume.SetVolume(SavedVolume);
}

void TSoundPlayer::StartBeep()
{
    if (BeepThread)
        return;
    auto* thread = new TBeepThread(fOpenToneOutput, this);
    // StopBeep may already have cleared BeepThread or replaced it with a newer thread. Only a
    // pointer to this thread is cleared.
    connect(thread, &QThread::finished, this, [this, thread] {
        if (BeepThread == thread)
            BeepThread = nullptr;
        thread->deleteLater();
    });
    BeepThread = thread;
    thread->start();
}

void TSoundPlayer::StopBeep()
{
    if (!BeepThread)
        return;
    BeepThread->requestInterruption();
    // Does not wait: the old thread ends after its current tone, and StartBeep may start a new one
    // meanwhile.
    BeepThread = nullptr;
}
