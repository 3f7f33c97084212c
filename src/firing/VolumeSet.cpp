#include "firing/VolumeSet.h"

#include "platform/SystemVolume.h"
#include "support/VelLibLog.h"

#include <algorithm>

TVolumeSetForm::TVolumeSetForm(SystemVolume& volume, QWidget* parent)
    : TVelForm(parent, Qt::FramelessWindowHint), fVolume(volume)
{
    setObjectName(QStringLiteral("VolumeSetForm"));
    resize(416, 107);
    WriteLog(QStringLiteral("Create Volume Form"));
    InitMixer();
}

void TVolumeSetForm::InitMixer()
{
    Available = false;
    AcquireEndpoint();
}

// Asked again before every change, so that a switch of the default output between two alarms
// is followed.
void TVolumeSetForm::AcquireEndpoint()
{
    Available = fVolume.Acquire();
}

bool TVolumeSetForm::ReadVolume()
{
    const std::optional<int> level = fVolume.ReadVolume();
    if (level)
        Level = *level;
    return level.has_value();
}

bool TVolumeSetForm::ReadMute()
{
    const std::optional<bool> muted = fVolume.ReadMute();
    if (muted)
        Muted = *muted;
    return muted.has_value();
}

// Reads look for the default output anew as the setters do: read from an output that has
// gone, the level would be 0, and putting that back after an alarm would silence the system.
bool TVolumeSetForm::GetMute()
{
    AcquireEndpoint();
    LastReadOk = Available && ReadMute();
    return LastReadOk ? Muted : false;
}

int TVolumeSetForm::GetVolume()
{
    AcquireEndpoint();
    LastReadOk = Available && ReadVolume();
    return LastReadOk ? Level : 0;
}

void TVolumeSetForm::SetVolume(int level)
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

void TVolumeSetForm::VolumeUp(int n)
{
    if (n < 1 || n > 100)
        return;
    AcquireEndpoint();
    if (!Available || !ReadVolume())
        return;
    ChangeVolume(std::min(Level + n, 100));
}

void TVolumeSetForm::VolumeDown(int n)
{
    if (n < 1 || n > 100)
        return;
    AcquireEndpoint();
    if (!Available || !ReadVolume())
        return;
    ChangeVolume(n < Level ? Level - n : 0);
}

void TVolumeSetForm::ChangeVolume(int level)
{
    Level = level;
    fVolume.WriteVolume(level);
    ReadVolume();
    ReadMute();
}

void TVolumeSetForm::SetMute(bool state)
{
    AcquireEndpoint();
    if (!Available || !ReadMute() || state == Muted)
        return;
    Muted = state;
    fVolume.WriteMute(state);
    ReadVolume();
}
