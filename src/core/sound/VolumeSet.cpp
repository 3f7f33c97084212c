#include "sound/VolumeSet.h"

#include "sound/SystemVolume.h"
#include "support/VelLibLog.h"

#include <algorithm>

TVolumeSet::TVolumeSet(SystemVolume& volume) : fVolume(volume)
{
    WriteLog(QStringLiteral("Create Volume Form"));
    InitMixer();
}

void TVolumeSet::InitMixer()
{
    Available = false;
    AcquireEndpoint();
}

// Asked again before every change, so that a switch of the default output between two alarms
// is followed.
void TVolumeSet::AcquireEndpoint()
{
    Available = fVolume.Acquire();
}

bool TVolumeSet::ReadVolume()
{
    const std::optional<int> level = fVolume.ReadVolume();
    if (level)
        Level = *level;
    return level.has_value();
}

bool TVolumeSet::ReadMute()
{
    const std::optional<bool> muted = fVolume.ReadMute();
    if (muted)
        Muted = *muted;
    return muted.has_value();
}

// Reads look for the default output anew as the setters do: read from an output that has
// gone, the level would be 0, and putting that back after an alarm would silence the system.
bool TVolumeSet::GetMute()
{
    AcquireEndpoint();
    LastReadOk = Available && ReadMute();
    return LastReadOk ? Muted : false;
}

int TVolumeSet::GetVolume()
{
    AcquireEndpoint();
    LastReadOk = Available && ReadVolume();
    return LastReadOk ? Level : 0;
}

void TVolumeSet::SetVolume(int level)
{
    if (level >= 100) {
        VolumeUp(100);
        return;
    }
    if (level <= 0) {
        VolumeDown(100);
        return;
    }
    AcquireEndpoint();
    if (!Available || !ReadVolume())
        return;
    ChangeVolume(level);
}

void TVolumeSet::VolumeUp(int n)
{
    if (n < 1 || n > 100)
        return;
    AcquireEndpoint();
    if (!Available || !ReadVolume())
        return;
    ChangeVolume(std::min(Level + n, 100));
}

void TVolumeSet::VolumeDown(int n)
{
    if (n < 1 || n > 100)
        return;
    AcquireEndpoint();
    if (!Available || !ReadVolume())
        return;
    ChangeVolume(n < Level ? Level - n : 0);
}

void TVolumeSet::ChangeVolume(int level)
{
    Level = level;
    fVolume.WriteVolume(level);
    ReadVolume();
    ReadMute();
}

void TVolumeSet::SetMute(bool state)
{
    AcquireEndpoint();
    if (!Available || !ReadMute() || state == Muted)
        return;
    Muted = state;
    fVolume.WriteMute(state);
    ReadVolume();
}
