#pragma once

class SystemVolume;

/// The one owner of the system volume: reads and sets the default output's level (percent) and
/// mute state. Lives as long as the program.
class TVolumeSet
{
public:
    explicit TVolumeSet(SystemVolume& volume);
    TVolumeSet(const TVolumeSet&) = delete;
    TVolumeSet& operator=(const TVolumeSet&) = delete;

    /// @return the mute state of the current default output; false when there is no output or
    /// it cannot be read
    bool GetMute();
    /// @return the level of the current default output, 0..100; 0 when there is no output or it
    /// cannot be read
    int GetVolume();
    /// Switches mute on or off; nothing happens without a readable output.
    void SetMute(bool state);
    /// Sets the level; 100 and above mean the maximum, 0 the minimum.
    void SetVolume(int level);
    /// Raises the level by n percent, up to 100; n outside 1..100 does nothing.
    void VolumeUp(int n);
    /// Lowers the level by n percent, down to 0; n outside 1..100 does nothing.
    void VolumeDown(int n);

    bool Available = false;  ///< an output with a volume control was found
    int Level = 0;           ///< the level last read or set
    bool Muted = false;      ///< the mute state last read or set
    bool LastReadOk = false; ///< the last GetMute or GetVolume read a real value

private:
    void InitMixer();
    void AcquireEndpoint();
    bool ReadVolume();
    bool ReadMute();
    void ChangeVolume(int level);

    SystemVolume& fVolume;
};
