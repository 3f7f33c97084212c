/*
 * Subscribes to the login manager's PrepareForSleep announcement and turns its false form into the
 * Resumed signal. fListening records whether the subscription took.
 */
#include "platform/ResumeWatch.h"
#include "support/VelLibLog.h"

#include <QDBusError>

TResumeWatch::TResumeWatch(const QDBusConnection& bus, QObject* parent) : QObject(parent)
{
    if (!bus.isConnected()) {
        WriteLog(QStringLiteral("No resume events: the bus is not connected"));
        return;
    }
    // QtDBus subscribes to a bus signal only by the signature of a slot.
    QDBusConnection connection(bus);
    fListening = connection.connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(PrepareForSleep(bool)));
    if (!fListening)
        WriteLog(QStringLiteral("No resume events: ") + connection.lastError().message());
}

// The announcement carries true before sleeping and false after waking; only the waking is
// reported.
void TResumeWatch::PrepareForSleep(bool start)
{
    if (!start)
        emit Resumed();
}
