#pragma once

#include "app/InstanceChannel.h"
#include "desktop/Desktop.h"
#include "desktop/Display.h"
#include "sound/AudioStream.h"
#include "sound/Beep.h"
#include "sound/SystemVolume.h"

#include <QStringList>
#include <atomic>
#include <map>
#include <memory>

// Stand-ins for the system the program runs on, for tests that need the program's logic and
// windows but not the real desktop, sound server or timers. Each records what the program asked
// of it and answers as the test sets it up.

/// Plays nothing; a stream is active from Play until Stop or End.
class TFakeAudioOutput final : public AudioOutput
{
public:
    class TStream final : public AudioStream
    {
    public:
        TStream(TFakeAudioOutput& output, QString path, bool loop)
            : Path(std::move(path)), Loop(loop), fOutput(output)
        {
        }
        ~TStream() override;
        bool Play() override;
        bool IsActive() const override { return fActive; }
        void Stop() override { fActive = false; }
        /// The file has played to its end.
        void End() { fActive = false; }

        const QString Path;
        const bool Loop;

    private:
        TFakeAudioOutput& fOutput;
        bool fActive = false;
    };

    bool Initialised() const override { return true; }
    int CheckOutput() override { return OutputError; }
    std::vector<AudioDecoderProblem> CheckDecoders() override { return DecoderProblems; }
    std::unique_ptr<AudioStream> CreateStream(const QString& path, bool loop) override;
    int LastError() const override { return fLastError; }

    /// What CheckOutput answers.
    int OutputError = AudioError::Ok;
    std::vector<AudioDecoderProblem> DecoderProblems;
    /// Files that fail to open, with the error each gives.
    std::map<QString, int> FailingFiles;
    /// Every file a stream was made for, in order.
    QStringList Created;
    /// The stream made last, while it exists.
    TStream* Current = nullptr;

private:
    int fLastError = AudioError::Ok;
};

/// A volume control that keeps its level and mute state in memory.
class TFakeSystemVolume final : public SystemVolume
{
public:
    bool Acquire() override { return Available; }
    std::optional<int> ReadVolume() override;
    std::optional<bool> ReadMute() override;
    bool WriteVolume(int percent) override;
    bool WriteMute(bool muted) override;

    bool Available = true;
    int Level = 50;
    bool Muted = false;
};

/// Counts the tones of the beep pattern instead of playing them; each takes no time.
class TFakeTones
{
public:
    /// @return an opener whose outputs count into this object, which must outlive them
    ToneOutputOpener Opener();
    std::atomic<int> Played{0};
};

/// A display with no screen to wake and no other window to hand the focus back to; it counts
/// the screen wakes.
class TFakeDisplayServer final : public DisplayServer
{
public:
    void WakeScreen() override { ++ScreenWakes; }
    void NudgePointer() override { ++PointerNudges; }
    WindowId ActiveWindow() const override { return 0; }
    void ActivateWindow(WindowId) override {}
    void SetSkipTaskbar(WindowId, bool skip) override { SkipsTaskbar = skip; }
    void ChangeOwnWindowQuietly(WindowId, const std::function<void()>& change) override
    {
        ++QuietChanges;
        change();
    }

    int ScreenWakes = 0;
    int QuietChanges = 0;
    int PointerNudges = 0;
    bool SkipsTaskbar = false;
};

/// A desktop whose appearance the test sets; what the program opens is recorded.
class TFakeDesktop final : public Desktop
{
public:
    void ShellOpen(const QString& target) override { Opened << target; }
    bool StorePackaged() const override { return Packaged; }
    bool SystemUsesLightTheme() const override { return LightTheme; }
    bool SystemUsesHighContrast() const override { return HighContrast; }
    void WatchAppearance(std::function<void()> changed) override { AppearanceChanged = std::move(changed); }
    /// Remembers the question; Fetch, when set, answers it, else the answer is left pending.
    void FetchUrlText(const QString& address, std::function<void(const QString&)> done) override
    {
        Fetched << address;
        if (Fetch)
            Fetch(address, std::move(done));
        else
            PendingFetch = std::move(done);
    }

    QStringList Opened;
    QStringList Fetched;
    std::function<void(const QString&, std::function<void(const QString&)>)> Fetch;
    /// The last question left unanswered.
    std::function<void(const QString&)> PendingFetch;
    /// What the program does when the desktop's appearance changes.
    std::function<void()> AppearanceChanged;
    bool Packaged = false;
    bool LightTheme = true;
    bool HighContrast = false;
};

/// The meeting point of the instances of one executable inside the test process: channels made
/// from one hub meet each other, the first to listen being the instance that listens.
class TFakeInstanceHub
{
public:
    /// @return a channel of this hub, which must outlive it
    std::unique_ptr<InstanceChannel> CreateChannel();

private:
    friend class TFakeInstanceChannel;
    InstanceChannel* fListener = nullptr;
    InstanceChannel::Receiver fReceiver;
};
