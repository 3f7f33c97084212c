#pragma once

#include "app/Autostart.h"
#include "sound/Beep.h"

class AudioOutput;
class Clock;
class Desktop;
class DisplayServer;
class InstanceChannel;
class SystemVolume;
class TDialogs;
class WaitableTimer;

/// What the windows use of the system they run on. The program's entry makes each of these
/// once and keeps them until the windows are gone; tests hand in stand-ins.
struct TPlatform
{
    const Clock& SystemClock;
    AudioOutput& Audio;
    /// Opens the output of the fallback beep pattern, on the thread that plays it.
    ToneOutputOpener OpenToneOutput;
    SystemVolume& Volume;
    /// "Dawnbell", on which the timer thread waits for the next alarm.
    WaitableTimer& AlarmTimer;
    /// "Dawnbell Wakeup", which wakes the computer ten seconds before an alarm that may.
    WaitableTimer& WakeTimer;
    /// Whether the wake timer can wake the computer here.
    bool WakeTimersSupported = false;
    /// Whether the system lets this user's alarms wake the computer.
    bool WakeTimersAllowed = false;
    DisplayServer& Screen;
    Desktop& Shell;
    TDialogs& Dialogs;
    /// The meeting point of this executable's instances; none: no hand-off, no twin watch.
    InstanceChannel* Instances = nullptr;
    /// Where starting at logon is set.
    TAutostartSetup Autostart;
};
