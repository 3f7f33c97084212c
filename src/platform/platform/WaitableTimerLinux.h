#pragma once

#include "alarms/WaitableTimer.h"

#include <QString>
#include <memory>

/// @param name the timer's name in the log
/// @param wakeHelper the program that sets wake timers for a user who may not set them, or
/// empty where there is none
/// @return a timer of the system clock, or nullptr when the system refuses to create one
std::unique_ptr<WaitableTimer> CreateWaitableTimer(const QString& name,
                                                   const QString& wakeHelper = QString());

/// @return whether a timer that wakes the computer from sleep can be created and armed here,
/// directly or through the helper
bool ProbeWakeTimers(const QString& wakeHelper = QString());
