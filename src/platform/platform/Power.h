#pragma once

#include "app/PowerPlan.h"

#include <QDBusConnection>

/// Asks the login manager (org.freedesktop.login1) whether the computer can be suspended.
/// @param bus the system bus in the program, a private bus in tests
/// @param timeoutMs how long to wait for the answer; the question is asked while a window waits
/// @return its answer, or Unknown when the bus is not connected, nobody owns the name, the call
/// fails or the reply is not one of the documented ones
TSuspendAbility QueryCanSuspend(const QDBusConnection& bus, int timeoutMs = 1000);

/// @return WakeTimersAllowed for the wake clock's answer and the login manager's on the
/// system bus
bool QueryWakeTimersAllowed(bool wakeClockAccepted);
