#include "platform/ClockWatch.h"
#include "support/VelLibLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <ctime>

using namespace std::chrono;

namespace {

QByteArray ReadZoneData(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The C library reads /etc/localtime again when it changed, but keeps a zone named by TZ for as
// long as the variable holds the same text; a different text for a moment makes it read the
// zone file anew. Only the main thread converts local times, and it is the one running here.
void ReloadTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ")) {
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "UTC0");
        tzset();
        qputenv("TZ", zone);
    }
    tzset();
}

} // namespace

QString DefaultZoneFile()
{
    QString zone = qEnvironmentVariable("TZ");
    if (!qEnvironmentVariableIsSet("TZ"))
        return QStringLiteral("/etc/localtime");
    if (zone.startsWith(u':'))
        zone.remove(0, 1);
    if (zone.isEmpty())
        return {};
    const QString fileName =
        QDir::isAbsolutePath(zone) ? zone : QStringLiteral("/usr/share/zoneinfo/") + zone;
    return QFileInfo(fileName).isFile() ? fileName : QString();
}

TClockWatch::TClockWatch(const QString& zoneFile, QObject* parent)
    : QObject(parent), fCancelTimer(CLOCK_REALTIME),
      fZoneFile(zoneFile.isEmpty() ? DefaultZoneFile() : zoneFile)
{
    if (fCancelTimer.Valid()) {
        ArmCancelTimer();
        fNotifier = std::make_unique<QSocketNotifier>(fCancelTimer.Handle(), QSocketNotifier::Read);
        connect(fNotifier.get(), &QSocketNotifier::activated, this,
                &TClockWatch::CancelTimerActivated);
    } else {
        WriteLog(QStringLiteral("Clock settings are not watched: ") +
                 QString::fromLocal8Bit(std::strerror(fCancelTimer.CreateError())));
    }
    if (fZoneFile.isEmpty())
        return;
    fZoneData = ReadZoneData(fZoneFile);
    // The folder too: tools replace the zone file (or its link) by renaming a new one over it,
    // after which a watch on the file alone would be gone.
    fZoneWatcher.addPath(QFileInfo(fZoneFile).absolutePath());
    fZoneWatcher.addPath(fZoneFile);
    connect(&fZoneWatcher, &QFileSystemWatcher::fileChanged, this,
            &TClockWatch::ZoneFileMayHaveChanged);
    connect(&fZoneWatcher, &QFileSystemWatcher::directoryChanged, this,
            &TClockWatch::ZoneFileMayHaveChanged);
}

TClockWatch::~TClockWatch() = default;

// A timer far ahead on the real-time clock whose reads fail with ECANCELED after every setting
// of the clock, however small; it does not need to fire.
void TClockWatch::ArmCancelTimer()
{
    const auto farAhead = time_point_cast<nanoseconds>(system_clock::now()) + years(100);
    if (!fCancelTimer.SetAbsolute(farAhead, true))
        WriteLog(QStringLiteral("Clock settings are not watched: ") +
                 QString::fromLocal8Bit(std::strerror(errno)));
}

void TClockWatch::CancelTimerActivated()
{
    switch (fCancelTimer.Read()) {
    case TTimerFd::TReadResult::ClockSet:
        ArmCancelTimer();
        emit SystemTimeChanged();
        break;
    case TTimerFd::TReadResult::Expired:
        ArmCancelTimer();
        break;
    case TTimerFd::TReadResult::NotYet:
        break;
    case TTimerFd::TReadResult::Failed:
        WriteLog(QStringLiteral("Clock settings are no longer watched: ") +
                 QString::fromLocal8Bit(std::strerror(errno)));
        fNotifier->setEnabled(false);
        break;
    }
}

void TClockWatch::ZoneFileMayHaveChanged(const QString& path)
{
    Q_UNUSED(path);
    if (!fZoneWatcher.files().contains(fZoneFile) && QFileInfo::exists(fZoneFile))
        fZoneWatcher.addPath(fZoneFile);
    const QByteArray data = ReadZoneData(fZoneFile);
    // Half-written or removed for a moment while being replaced: wait for the next change.
    if (data.isEmpty() || data == fZoneData)
        return;
    fZoneData = data;
    ReloadTimeZone();
    emit SystemTimeChanged();
}
