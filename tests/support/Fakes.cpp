#include "Fakes.h"

#include <QTimer>
#include <algorithm>

TFakeAudioOutput::TStream::~TStream()
{
    // Only the stream made last is cleared, so Current never points at a destroyed stream.
    if (fOutput.Current == this)
        fOutput.Current = nullptr;
}

bool TFakeAudioOutput::TStream::Play()
{
    fActive = true;
    return true;
}

std::unique_ptr<AudioStream> TFakeAudioOutput::CreateStream(const QString& path, bool loop)
{
    Created << path;
    // The path is already recorded in Created; a listed file makes no stream, leaves Current as it
    // was and keeps its error for LastError.
    if (const auto failing = FailingFiles.find(path); failing != FailingFiles.end()) {
        fLastError = failing->second;
        return nullptr;
    }
    fLastError = AudioError::Ok;
    auto stream = std::make_unique<TStream>(*this, path, loop);
    Current = stream.get();
    return stream;
}

std::optional<int> TFakeSystemVolume::ReadVolume()
{
    return Available ? std::optional<int>(Level) : std::nullopt;
}

std::optional<bool> TFakeSystemVolume::ReadMute()
{
    return Available ? std::optional<bool>(Muted) : std::nullopt;
}

bool TFakeSystemVolume::WriteVolume(int percent)
{
    if (!Available)
        return false;
    // Out-of-range levels still succeed, clamped: 120 stores 100, -5 stores 0.
    Level = std::clamp(percent, 0, 100);
    return true;
}

bool TFakeSystemVolume::WriteMute(bool muted)
{
    if (!Available)
        return false;
    Muted = muted;
    return true;
}

namespace {

class TCountingTone final : public ToneOutput
{
public:
    explicit TCountingTone(std::atomic<int>& played) : fPlayed(played) {}
    void Beep(int, int) override { ++fPlayed; }

private:
    std::atomic<int>& fPlayed;
};

} // namespace

ToneOutputOpener TFakeTones::Opener()
{
    // The lambda captures this, so the tones object must outlive every output it opens.
    return [this] { return std::make_unique<TCountingTone>(Played); };
}

class TFakeInstanceChannel final : public InstanceChannel
{
public:
    explicit TFakeInstanceChannel(TFakeInstanceHub& hub) : fHub(hub) {}
    ~TFakeInstanceChannel() override
    {
        // Only the listening channel frees the hub, letting another channel listen afterwards.
        if (fHub.fListener == this) {
            fHub.fListener = nullptr;
            fHub.fReceiver = {};
        }
    }

    bool Listen(Receiver receiver) override
    {
        // The listening channel may listen again and replaces its receiver; any other channel is
        // refused.
        if (fHub.fListener && fHub.fListener != this)
            return false;
        fHub.fListener = this;
        fHub.fReceiver = std::move(receiver);
        return true;
    }
    bool Listening() const override { return fHub.fListener == this; }
    QString Unavailable() override { return QString(); }
    bool Send(const THandoffMessage& message, bool) override
    {
        if (!fHub.fListener || fHub.fListener == this)
            return false;
        // Received from the event loop, as a message from another process would be.
        QTimer::singleShot(0, [receiver = fHub.fReceiver, message] {
            if (receiver)
                receiver(message);
        });
        return true;
    }

private:
    TFakeInstanceHub& fHub;
};

std::unique_ptr<InstanceChannel> TFakeInstanceHub::CreateChannel()
{
    return std::make_unique<TFakeInstanceChannel>(*this);
}
