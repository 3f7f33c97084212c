#pragma once

#include "support/Clock.h"

/// A timer that fires once at an absolute local moment and stays signalled until it is set
/// again. The program keeps two: "Dawnbell", on which the timer thread waits, and
/// "Dawnbell Wakeup", set with resume so that the computer wakes from sleep in time.
class WaitableTimer
{
public:
    WaitableTimer() = default;
    WaitableTimer(const WaitableTimer&) = delete;
    WaitableTimer& operator=(const WaitableTimer&) = delete;
    virtual ~WaitableTimer() = default;

    /// Sets the timer to fire once at the local moment; with resume the firing wakes the
    /// computer, and where waking is not possible the timer is set without it.
    /// @return false when the timer could not be set; it then keeps its previous due time
    virtual bool Arm(LocalSeconds moment, bool resume) = 0;

    /// Blocks the calling thread until the timer is signalled; returns at once while it still
    /// is (it stays signalled until it is set again).
    /// @return false when the timer cannot be waited on
    virtual bool Wait() = 0;

    /// Sets the timer to fire about a millisecond from now, without resume, so that a pending
    /// Wait returns.
    /// @return false when the timer could not be set
    virtual bool FireSoon() = 0;
};
