#pragma once

#include <QDBusConnection>
#include <QObject>

/// Reports the computer's return from sleep as the login manager announces it
/// (PrepareForSleep(false) of org.freedesktop.login1).
class TResumeWatch : public QObject
{
    Q_OBJECT

public:
    /// Listens on the bus where the login manager speaks: the system bus in the program, a
    /// private bus in tests. A bus that is not connected gives no events.
    explicit TResumeWatch(const QDBusConnection& bus, QObject* parent = nullptr);

    /// @return whether the watch receives the login manager's announcements
    bool Listening() const { return fListening; }

signals:
    void Resumed();

private slots:
    void PrepareForSleep(bool start);

private:
    bool fListening = false;
};
