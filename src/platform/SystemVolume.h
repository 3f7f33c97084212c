#pragma once

#include <memory>
#include <optional>

// The level and mute switch of the system's default audio output: the sound server's default
// output when a server answers, else the audio device's "Master" control.

class SystemVolume
{
public:
    SystemVolume();
    ~SystemVolume();
    SystemVolume(const SystemVolume&) = delete;
    SystemVolume& operator=(const SystemVolume&) = delete;

    /// Looks for the default output anew, so that a change of the default device is followed.
    /// @return whether an output with a volume control was found
    bool Acquire();
    /// @return the level of the output found last, in percent 0..100, or nothing when unreadable
    std::optional<int> ReadVolume();
    /// @return the mute state of the output found last, or nothing when unreadable
    std::optional<bool> ReadMute();
    /// Sets the level in percent, clamped to 0..100.
    /// @return whether it was written
    bool WriteVolume(int percent);
    /// @return whether the mute state was written
    bool WriteMute(bool muted);

private:
    class TPulse;
    class TAlsa;
    std::unique_ptr<TPulse> fPulse;
    std::unique_ptr<TAlsa> fAlsa;
    bool fUsePulse = false;
};
