#pragma once

#include <QString>

// Whether the computer may be woken for an alarm. Linux has no power plan that switches wake
// timers off; what comes closest is whether the system can be put to sleep at all (the login
// manager's answer) and whether this user may set the clock that wakes it.

/// The login manager's answer to whether the computer can be suspended.
enum class TSuspendAbility
{
    Unknown,       ///< no answer (no system bus, no login manager, a reply it should not give)
    Yes,           ///< this user may suspend it
    Challenge,     ///< it can be suspended after the user authenticates
    No,            ///< policy forbids this user to suspend it
    NotApplicable, ///< the system cannot be suspended (no support, or switched off)
};

/// @return the ability a "CanSuspend" reply names ("yes", "challenge", "no", "na"); anything
/// else is Unknown
TSuspendAbility ParseCanSuspend(const QString& reply);

/// @return whether the alarm editor may offer waking the computer: false when the wake-capable
/// clock was refused or the computer cannot (or may not) be suspended; true otherwise, also
/// when nothing is known about suspending
bool WakeTimersAllowed(bool wakeClockAccepted, TSuspendAbility canSuspend);
