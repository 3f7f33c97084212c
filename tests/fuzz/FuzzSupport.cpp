/*
 * Holds per-process fuzzing state: the time zone is pinned once, and one temporary folder, on
 * /dev/shm when writable, is made on first use and reused by every input, with ScratchFileOf
 * emptying it before each write.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <ctime>

void PinTimeZone()
{
    // A static initialiser runs the setenv and tzset only on the first call.
    static const bool pinned = [] {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        return true;
    }();
    (void)pinned;
}

namespace {
QTemporaryDir& Scratch()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/dawnbell-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/dawnbell-fuzz-XXXXXX"));
    // Without a folder no reader can run, so the process stops at once.
    if (!dir.isValid())
        std::abort();
    return dir;
}
} // namespace

const QString& ScratchFolder()
{
    static const QString folder = Scratch().path();
    return folder;
}

void ClearScratchFolder()
{
    QDir dir(ScratchFolder());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

QString ScratchFileOf(const QString& name, const QByteArray& bytes)
{
    // Files left behind by the previous input are removed first, so each run sees only its own
    // file.
    ClearScratchFolder();
    const QString path = ScratchFolder() + u'/' + name;
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}
