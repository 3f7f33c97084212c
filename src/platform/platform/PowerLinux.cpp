/*
 * Asks the login manager over a D-Bus connection whether the computer can suspend, then combines
 * that answer with the wake clock's to decide whether wake timers are allowed. Every failure along
 * the way becomes Unknown rather than an error.
 */
#include "platform/Power.h"
#include "support/VelLibLog.h"

#include <QDBusMessage>

TSuspendAbility QueryCanSuspend(const QDBusConnection& bus, int timeoutMs)
{
    if (!bus.isConnected())
        return TSuspendAbility::Unknown;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("CanSuspend"));
    // QDBus::Block waits up to timeoutMs for the answer.
    const QDBusMessage reply = QDBusConnection(bus).call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        WriteLog(QStringLiteral("CanSuspend not answered: ") + reply.errorMessage());
        return TSuspendAbility::Unknown;
    }
    const QString answer = reply.arguments().first().toString();
    const TSuspendAbility ability = ParseCanSuspend(answer);
    // Unknown here means the manager answered with text ParseCanSuspend does not recognise, so the
    // raw text is logged.
    if (ability == TSuspendAbility::Unknown)
        WriteLog(QStringLiteral("CanSuspend answered \"%1\"").arg(answer));
    return ability;
}

bool QueryWakeTimersAllowed(bool wakeClockAccepted)
{
    // Without the wake clock the answer is known: no need to wait for the bus.
    if (!wakeClockAccepted)
        return false;
    return WakeTimersAllowed(true, QueryCanSuspend(QDBusConnection::systemBus()));
}
