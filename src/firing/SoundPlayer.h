#pragma once

#include <QObject>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

class AudioOutput;
class AudioStream;
class TSoundCatalogue;
class TVolumeSetForm;

/// Plays the fallback beep pattern until asked to stop; it deletes itself when it ends.
class TBeepThread : public QThread
{
    Q_OBJECT

public:
    using QThread::QThread;

protected:
    void run() override;
};

/// Everything audible: one alarm sound at a time, the beep pattern when a sound cannot be
/// played, the limit on how long a sound plays, and the system volume around an alarm.
class TSoundPlayer : public QObject
{
    Q_OBJECT

public:
    using TTextHandler = std::function<void(const QString&)>;

    /// showWarning shows a warning to the user; shellOpen hands a file, folder, URL or program
    /// to the desktop.
    TSoundPlayer(AudioOutput& audio, TVolumeSetForm& volume, const TSoundCatalogue& catalogue,
                 TTextHandler showWarning, TTextHandler shellOpen, QObject* parent = nullptr);
    ~TSoundPlayer() override;

    /// Warns about a missing audio output and missing WMA or FLAC decoders.
    void CheckAudioDevices();

    /// Starts a sound, stopping the one before. An empty sound plays nothing; a sound that
    /// cannot be played is reported when reportErrors is set, else the beep pattern starts.
    /// With runOtherFiles, what is not a sound file (a URL, a program, a document, a folder
    /// without sounds) is opened by the desktop instead.
    void PlaySound(const QString& sound, bool loop, bool runOtherFiles, bool reportErrors);
    /// Stops the sound, the beep pattern and the play timers, and restores the volume.
    void StopSound();
    /// Arms the stop of the sound after the chosen play duration (PlaySoundDuration).
    void StartStopSoundTimer();
    /// Remembers the mute state and level, once until they are restored.
    void SaveSystemVolume();
    /// Puts the remembered mute state and level back.
    void RestoreSystemVolume();
    void StartBeep();
    void StopBeep();
    /// @return whether the current sound is playing
    bool SoundPlaying() const;

    std::unique_ptr<AudioStream> SoundChannel;
    TBeepThread* BeepThread = nullptr;
    QTimer tmrCheckActivePlaying;
    QTimer tmrStopSound;
    int PlaySoundDuration = 0; ///< 0: until the alarm is closed; 1..5: 1, 5, 10, 30, 60 minutes
    bool VolumeSaved = false;
    bool SavedMute = true;
    int SavedVolume = 100;

signals:
    /// A sound started or ended; the editor's Play button shows Stop while one plays.
    void PlayingChanged(bool playing);

private:
    void tmrCheckActivePlayingTimer();
    void FreeSoundChannel();
    void Fail(const QString& text, bool reportErrors);

    AudioOutput& fAudio;
    TVolumeSetForm& fVolume;
    const TSoundCatalogue& fCatalogue;
    TTextHandler fShowWarning;
    TTextHandler fShellOpen;
    bool fSavedMuteKnown = false;
    bool fSavedVolumeKnown = false;
};
