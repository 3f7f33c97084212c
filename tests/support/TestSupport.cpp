/*
 * Gathers helpers the tests share: setting a fake clock by local time, building local moments,
 * whole-file reads and writes, and a file system in memory that only this process sees, which a
 * test can fill to the last byte.
 */
#include "TestSupport.h"

#include <QFile>
#include <QTest>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace std::chrono;

void TSettableClock::SetLocal(LocalSeconds local)
{
    fNow = LocalToUtc(local);
}

LocalSeconds LocalAt(int year, unsigned month, unsigned day, int hour, int minute, int second)
{
    return local_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)) +
           hours(hour) + minutes(minute) + seconds(second);
}

QRegularExpression OffscreenPlatformNote()
{
    return QRegularExpression(
        QStringLiteral("^This plugin does not support |"
                       "^QObject::connect: No such signal "
                       "QPlatformNativeInterface::systemTrayWindowChanged\\(QScreen\\*\\)$"));
}

QByteArray ReadFileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFileBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        QFAIL(qPrintable(QStringLiteral("cannot write ") + fileName));
}

TPrivateTmpfs::TPrivateTmpfs(const QString& size)
{
    // This is done once per process. Unsharing needs root, and marking every mount private keeps
    // the tmpfs mounts from spreading back to the host's namespace.
    static const bool ownNamespace =
        geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    // The size goes into the mount options as written, so "1M" gives "size=1M".
    fMounted = ownNamespace && ::mount("tmpfs", QFile::encodeName(fDir.path()).constData(), "tmpfs",
                                       0, ("size=" + size.toLatin1()).constData()) == 0;
}

TPrivateTmpfs::~TPrivateTmpfs()
{
    if (fMounted)
        ::umount2(QFile::encodeName(fDir.path()).constData(), MNT_DETACH);
}

void FillDisk(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QFAIL(qPrintable(QStringLiteral("cannot create ") + fileName));
    const QByteArray block(4096, 'x');
    // Unbuffered makes each write reach the file system, so a short write shows it is full. Single
    // bytes then take up what no whole block fits.
    while (file.write(block) == block.size()) {
    }
    // The last blocks may be smaller than the chunk.
    while (file.write(block.left(1)) == 1) {
    }
}
