#include "app/PowerPlan.h"

TSuspendAbility ParseCanSuspend(const QString& reply)
{
    if (reply == QStringLiteral("yes"))
        return TSuspendAbility::Yes;
    if (reply == QStringLiteral("challenge"))
        return TSuspendAbility::Challenge;
    if (reply == QStringLiteral("no"))
        return TSuspendAbility::No;
    if (reply == QStringLiteral("na"))
        return TSuspendAbility::NotApplicable;
    return TSuspendAbility::Unknown;
}

bool WakeTimersAllowed(bool wakeClockAccepted, TSuspendAbility canSuspend)
{
    if (!wakeClockAccepted)
        return false;
    // Nothing known is no reason to hide the option: a system that says nothing about sleeping
    // may still sleep, and the wake clock was accepted.
    return canSuspend != TSuspendAbility::No && canSuspend != TSuspendAbility::NotApplicable;
}
