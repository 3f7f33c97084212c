#pragma once

#include <optional>

/// The level and mute switch of the system's default audio output.
class SystemVolume
{
public:
    SystemVolume() = default;
    SystemVolume(const SystemVolume&) = delete;
    SystemVolume& operator=(const SystemVolume&) = delete;
    virtual ~SystemVolume() = default;

    /// Looks for the default output anew, so that a change of the default device is followed.
    /// @return whether an output with a volume control was found
    virtual bool Acquire() = 0;
    /// @return the level of the output found last, in percent 0..100, or nothing when unreadable
    virtual std::optional<int> ReadVolume() = 0;
    /// @return the mute state of the output found last, or nothing when unreadable
    virtual std::optional<bool> ReadMute() = 0;
    /// Sets the level in percent, clamped to 0..100.
    /// @return whether it was written
    virtual bool WriteVolume(int percent) = 0;
    /// @return whether the mute state was written
    virtual bool WriteMute(bool muted) = 0;
};
