#pragma once

#include "support/Clock.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

/// A clock the test sets; it stands still until set again.
class TSettableClock : public Clock
{
public:
    SysMilliseconds NowUtc() const override { return fNow; }
    void SetUtc(SysMilliseconds now) { fNow = now; }
    /// Sets the clock to a local wall-clock time of the pinned time zone.
    void SetLocal(LocalSeconds local);

private:
    SysMilliseconds fNow{};
};

/// @return the local moment of a date and time, for readable test tables
LocalSeconds LocalAt(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                     int second = 0);

/// @return the pattern of the offscreen platform's notes: it has no window manager and no tray,
/// and says so for every raise, grab, opacity, size hint and tray icon
QRegularExpression OffscreenPlatformNote();

/// @return the whole content of a file, or an empty array when it cannot be read
QByteArray ReadFileBytes(const QString& fileName);
/// Writes bytes to a file, replacing it; fails the test when that is impossible.
void WriteFileBytes(const QString& fileName, const QByteArray& bytes);

/// Sets an environment variable of the test and the programs it starts for one scope, and puts
/// back what was there (or nothing) at its end.
class TScopedVariable
{
public:
    TScopedVariable(const char* name, const QByteArray& value)
        : fName(name), fWasSet(qEnvironmentVariableIsSet(name)), fOld(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~TScopedVariable()
    {
        if (fWasSet)
            qputenv(fName, fOld);
        else
            qunsetenv(fName);
    }
    TScopedVariable(const TScopedVariable&) = delete;
    TScopedVariable& operator=(const TScopedVariable&) = delete;

private:
    const char* fName;
    bool fWasSet;
    QByteArray fOld;
};

/// A small file system in memory on a temporary folder, seen by this process (and what it
/// starts) only: the first one moves the process into a mount namespace of its own.
class TPrivateTmpfs
{
public:
    explicit TPrivateTmpfs(const QString& size);
    ~TPrivateTmpfs();
    TPrivateTmpfs(const TPrivateTmpfs&) = delete;
    TPrivateTmpfs& operator=(const TPrivateTmpfs&) = delete;

    /// @return false when mounting takes privileges this process lacks
    bool IsMounted() const { return fMounted; }
    QString Path() const { return fDir.path(); }
    QString FilePath(const QString& name) const { return fDir.filePath(name); }

private:
    QTemporaryDir fDir;
    bool fMounted = false;
};

/// Fills the file system that holds the file with it until the file system is full.
void FillDisk(const QString& fileName);

#include "alarms/WaitableTimer.h"

#include <condition_variable>
#include <mutex>
#include <vector>

/// Records what the program armed instead of setting a real timer; it is signalled only when
/// the test calls Signal (or FireSoon runs), and stays signalled until armed again.
class TFakeWaitableTimer : public WaitableTimer
{
public:
    struct TArming
    {
        LocalSeconds Moment;
        bool Resume = false;
    };

    bool Arm(LocalSeconds moment, bool resume) override
    {
        std::lock_guard lock(fMutex);
        Armed.push_back({moment, resume});
        fSignalled = false;
        return true;
    }
    bool Wait() override
    {
        std::unique_lock lock(fMutex);
        fChanged.wait(lock, [this] { return fSignalled; });
        return true;
    }
    bool FireSoon() override
    {
        Signal();
        return true;
    }
    void Signal()
    {
        {
            std::lock_guard lock(fMutex);
            fSignalled = true;
        }
        fChanged.notify_all();
    }
    /// @return the last arming, or a default one when the timer was never set
    TArming Last() const { return Armed.empty() ? TArming{} : Armed.back(); }

    std::vector<TArming> Armed;

private:
    std::mutex fMutex;
    std::condition_variable fChanged;
    bool fSignalled = false;
};
