#pragma once

#include "sound/Beep.h"

#include <QObject>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class AudioOutput;
class AudioStream;
class TSoundCatalogue;
class TVolumeSet;

/// Plays the fallback beep pattern until asked to stop; it deletes itself when it ends.
class TBeepThread : public QThread
{
    Q_OBJECT

public:
    /// The tone output is opened on the thread itself, which it belongs to.
    TBeepThread(ToneOutputOpener openToneOutput, QObject* parent);

protected:
    void run() override;

private:
    ToneOutputOpener fOpenToneOutput;
};

/// Everything audible: one alarm sound at a time, the beep pattern when a sound cannot be
/// played, the limit on how long a sound plays, and the system volume around an alarm.
class TSoundPlayer : public QObject
{
    Q_OBJECT

public:
    using TTextHandler = std::function<void(const QString&)>;

    /// openToneOutput gives the beep pattern somewhere to sound; showWarning shows a warning to
    /// the user; shellOpen hands a file, folder, URL or program to the desktop.
    TSoundPlayer(AudioOutput& audio, TVolumeSet& volume, const TSoundCatalogue& catalogue,
                 ToneOutputOpener openToneOutput, TTextHandler showWarning, TTextHandler shellOpen,
                 QObject* parent = nullptr);
    ~TSoundPlayer() override;

    /// Warns about a missing audio output and missing WMA or FLAC decoders.
    void CheckAudioDevices();

    /// Starts a sound, stopping the one before. An empty sound plays nothing; a sound that
    /// cannot be played is reported when reportErrors is set, else the beep pattern starts.
    /// With runOtherFiles, what is not a sound file (a URL, a program, a document, a folder
    /// without sounds) is opened by the desktop instead.
    void PlaySound(const QString& sound, bool loop, bool runOtherFiles, bool reportErrors);
    /// Makes the stream of a sound about to play ready to start at once: the next PlaySound of
    /// the same sound and loop starts that stream, with its file read, its decoder loaded and
    /// its output connected. A sound that cannot be prepared is left to PlaySound, which
    /// reports it or beeps as always.
    void PrepareSound(const QString& sound, bool loop);
    /// Lets go of a prepared stream (the alarm it was for will not ring next).
    void DropPreparedSound();
    /// @return the sound a stream is prepared for, or an empty text
    QString PreparedSound() const { return fPrepared ? fPrepared->Sound : QString(); }
    /// Stops the sound, the beep pattern and the play timers, and restores the volume.
    void StopSound();
    /// Arms the stop of the sound after the chosen play duration (PlaySoundDuration).
    void StartStopSoundTimer();
    /// Remembers the mute state and level, once until they are restored.
    void SaveSystemVolume();
    /// Puts the remembered mute state and level back, once the stopped sound has fallen silent;
    /// a level saved again before then keeps the values remembered first.
    void RestoreSystemVolume();
    void StartBeep();
    void StopBeep();
    /// @return whether the current sound is playing
    bool SoundPlaying() const;

    std::unique_ptr<AudioStream> SoundChannel;
    TBeepThread* BeepThread = nullptr;
    QTimer tmrCheckActivePlaying;
    QTimer tmrStopSound;
    /// The short wait between stopping a sound and putting the volume back.
    QTimer tmrRestoreVolume;
    int PlaySoundDuration = 0; ///< 0: until the alarm is closed; 1..5: 1, 5, 10, 30, 60 minutes
    bool VolumeSaved = false;
    bool SavedMute = true;
    int SavedVolume = 100;

signals:
    /// A sound started or ended; the editor's Play button shows Stop while one plays.
    void PlayingChanged(bool playing);

private:
    void tmrCheckActivePlayingTimer();
    void tmrRestoreVolumeTimer();
    void FreeSoundChannel();
    void Fail(const QString& text, bool reportErrors);
    /// @return the file the sound names: a folder's file picked at random
    QString PlayablePath(const QString& sound) const;
    void StartedPlaying();

    struct TPrepared
    {
        QString Sound;
        bool Loop = false;
        std::unique_ptr<AudioStream> Stream;
    };
    std::optional<TPrepared> fPrepared;

    AudioOutput& fAudio;
    TVolumeSet& fVolume;
    const TSoundCatalogue& fCatalogue;
    ToneOutputOpener fOpenToneOutput;
    TTextHandler fShowWarning;
    TTextHandler fShellOpen;
    bool fSavedMuteKnown = false;
    bool fSavedVolumeKnown = false;
};
