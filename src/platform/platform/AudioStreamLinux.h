#pragma once

#include "sound/AudioStream.h"

/// Sound files played through GStreamer, on an explicit PulseAudio sink when a sound server
/// answers, else on ALSA: never on an automatic sink, which plays into nothing without either.
class GstAudioOutput final : public AudioOutput
{
public:
    GstAudioOutput();
    ~GstAudioOutput() override;

    bool Initialised() const override;
    int CheckOutput() override;
    std::vector<AudioDecoderProblem> CheckDecoders() override;
    std::unique_ptr<AudioStream> CreateStream(const QString& path, bool loop) override;
    int LastError() const override;

private:
    friend class GstAudioStream;
    bool fInitialised = false;
    int fLastError = AudioError::Ok;
};
