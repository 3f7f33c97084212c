#pragma once

#include "alarms/WaitableTimer.h"

#include <QString>
#include <memory>

/// @return a timer of the system clock with that name (the name appears in the log), or
/// nullptr when the system refuses to create one
std::unique_ptr<WaitableTimer> CreateWaitableTimer(const QString& name);

/// @return whether a timer that wakes the computer from sleep can be created and armed here
bool ProbeWakeTimers();
