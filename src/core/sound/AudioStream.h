#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Playback of sound files: one stream per file, played once or in a loop, on the default audio
// output. Failures are reported as numeric codes whose meaning the program's messages spell
// out (see AudioErrorText).

namespace AudioError {
constexpr int Ok = 0;
constexpr int Memory = 1;
constexpr int FileOpen = 2;     ///< missing or unreadable file
constexpr int Driver = 3;       ///< no output device answers
constexpr int SampleFormat = 6; ///< the output accepts no format the decoder offers
constexpr int Init = 8;         ///< the media framework did not start
constexpr int FileFormat = 41;  ///< not a sound file, or a damaged one
constexpr int Codec = 44;       ///< no decoder for the file's format is installed
constexpr int Busy = 46;        ///< the output device is in use
constexpr int Unknown = -1;
} // namespace AudioError

/// One sound file made ready for playback. Freeing it stops it.
class AudioStream
{
public:
    virtual ~AudioStream() = default;
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    /// Starts playback from the beginning.
    /// @return whether it started; on failure the output's LastError tells why
    virtual bool Play() = 0;
    /// @return whether the stream is playing: false before Play, after its end, after a failure
    /// and after Stop
    virtual bool IsActive() const = 0;
    /// Silences the stream at once.
    virtual void Stop() = 0;

protected:
    AudioStream() = default;
};

/// A decoder the program checks for at start-up because alarm sounds of that format need it.
struct AudioDecoderProblem
{
    QString PluginFile;  ///< the file the decoder lives in
    bool Missing = true; ///< true: not installed; false: installed but it does not load
};

/// The audio library: the media framework and the default output. One lives on the main thread
/// while streams exist; its events are handled by the main event loop.
class AudioOutput
{
public:
    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    virtual ~AudioOutput() = default;

    /// @return whether the media framework started; without it every stream fails
    virtual bool Initialised() const = 0;
    /// @return AudioError::Ok when a sound server or an audio device accepts output, else the
    /// code of the failure
    virtual int CheckOutput() = 0;
    /// @return the decoders of the offered formats that are missing or do not load; empty when
    /// all load
    virtual std::vector<AudioDecoderProblem> CheckDecoders() = 0;
    /// Opens a file and prepares it up to the first sound, so that a missing file, an unknown
    /// format or a missing decoder fail here.
    /// @return the stream, or nothing with LastError set
    virtual std::unique_ptr<AudioStream> CreateStream(const QString& path, bool loop) = 0;
    /// @return the code of the last failure of this output or of one of its streams
    virtual int LastError() const = 0;
};
