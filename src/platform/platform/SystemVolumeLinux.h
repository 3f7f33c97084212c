#pragma once

#include "sound/SystemVolume.h"

#include <memory>

/// The sound server's default output when a server answers, else the audio device's "Master"
/// control.
class PulseSystemVolume final : public SystemVolume
{
public:
    PulseSystemVolume();
    ~PulseSystemVolume() override;

    bool Acquire() override;
    std::optional<int> ReadVolume() override;
    std::optional<bool> ReadMute() override;
    bool WriteVolume(int percent) override;
    bool WriteMute(bool muted) override;

private:
    class TPulse;
    class TAlsa;
    std::unique_ptr<TPulse> fPulse;
    std::unique_ptr<TAlsa> fAlsa;
    bool fUsePulse = false;
};
