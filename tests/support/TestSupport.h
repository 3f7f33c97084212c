#pragma once

#include "support/Clock.h"

#include <QByteArray>
#include <QString>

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

/// @return the whole content of a file, or an empty array when it cannot be read
QByteArray ReadFileBytes(const QString& fileName);
/// Writes bytes to a file, replacing it; fails the test when that is impossible.
void WriteFileBytes(const QString& fileName, const QByteArray& bytes);

#include "platform/WaitableTimer.h"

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
