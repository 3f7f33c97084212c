#pragma once

#include "platform/TimerFd.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSocketNotifier>
#include <memory>

/// Reports every setting of the system clock and every change of the local time zone, both of
/// which move the moments at which local alarm times fall.
class TClockWatch : public QObject
{
    Q_OBJECT

public:
    /// Watches the clock and the zone file; an empty zoneFile means DefaultZoneFile().
    explicit TClockWatch(const QString& zoneFile = {}, QObject* parent = nullptr);
    ~TClockWatch() override;

    /// @return whether settings of the clock are reported
    bool WatchesClock() const { return fNotifier != nullptr; }
    /// @return the file defining the local time zone whose changes are reported, or empty
    QString ZoneFile() const { return fZoneFile; }

signals:
    /// The clock was set, or the time zone changed (the C library already follows it).
    void SystemTimeChanged();

private:
    void ArmCancelTimer();
    void CancelTimerActivated();
    void ZoneFileMayHaveChanged(const QString& path);

    TTimerFd fCancelTimer;
    std::unique_ptr<QSocketNotifier> fNotifier;
    QString fZoneFile;
    QByteArray fZoneData;
    QFileSystemWatcher fZoneWatcher;
};

/// @return the file the C library reads the local time zone from: the one TZ names, else
/// "/etc/localtime"; empty when TZ holds a rule rather than a zone name
QString DefaultZoneFile();
