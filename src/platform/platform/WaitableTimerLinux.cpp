#include "platform/WaitableTimerLinux.h"

#include "platform/TimerFd.h"
#include "support/VelLibLog.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <poll.h>

using namespace std::chrono;

namespace {

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Only CLOCK_REALTIME_ALARM wakes the computer, and only a process with CAP_WAKE_ALARM on a
// machine with a wake-capable real-time clock may use it. Elsewhere the kernel answers EPERM
// or EINVAL, which is what "waking is not supported" looks like here: the timer is then set on
// CLOCK_REALTIME and still fires while the computer runs.
bool WakeRefused(int error)
{
    return error == EPERM || error == EINVAL;
}

class TWaitableTimerLinux final : public WaitableTimer
{
public:
    explicit TWaitableTimerLinux(const QString& name)
        : fName(name), fClock(CLOCK_REALTIME), fWake(CLOCK_REALTIME_ALARM)
    {
    }

    bool Created() const { return fClock.Valid(); }
    int CreateError() const { return fClock.CreateError(); }

    bool Arm(LocalSeconds moment, bool resume) override
    {
        const sys_time<nanoseconds> due = LocalToUtc(moment);
        // Cleared before setting, so that an expiry of the new due time, which may already
        // have passed, is never lost to a late clear.
        const bool wasSignalled = fSignalled.exchange(false);
        if (resume) {
            const int error =
                fWake.Valid() ? (fWake.SetAbsolute(due) ? 0 : errno) : fWake.CreateError();
            if (error == 0) {
                fClock.Disarm();
                return true;
            }
            if (!WakeRefused(error))
                return Failed(wasSignalled, error);
            LogWakeRefused(error);
        }
        if (!fClock.SetAbsolute(due))
            return Failed(wasSignalled, errno);
        if (fWake.Valid())
            fWake.Disarm();
        return true;
    }

    bool Wait() override
    {
        for (;;) {
            if (fSignalled)
                return true;
            pollfd fds[2] = {{fClock.Handle(), POLLIN, 0}, {fWake.Handle(), POLLIN, 0}};
            const nfds_t count = fWake.Valid() ? 2 : 1;
            if (poll(fds, count, -1) < 0) {
                if (errno == EINTR)
                    continue;
                WriteLog(
                    QStringLiteral("Waiting on timer %1 failed: %2").arg(fName, ErrorText(errno)));
                return false;
            }
            for (nfds_t i = 0; i < count; ++i) {
                if (fds[i].revents == 0)
                    continue;
                TTimerFd& timer = i == 0 ? fClock : fWake;
                switch (timer.Read()) {
                case TTimerFd::TReadResult::Expired:
                    fSignalled = true;
                    return true;
                case TTimerFd::TReadResult::NotYet:
                    break;
                case TTimerFd::TReadResult::ClockSet:
                case TTimerFd::TReadResult::Failed:
                    WriteLog(QStringLiteral("Waiting on timer %1 failed: %2")
                                 .arg(fName, ErrorText(errno)));
                    return false;
                }
            }
        }
    }

    bool FireSoon() override
    {
        fSignalled = false;
        if (!fClock.SetRelative(milliseconds(1)))
            return false;
        if (fWake.Valid())
            fWake.Disarm();
        return true;
    }

private:
    bool Failed(bool wasSignalled, int error)
    {
        if (wasSignalled)
            fSignalled = true;
        WriteLog(QStringLiteral("Setting timer %1 failed: %2").arg(fName, ErrorText(error)));
        return false;
    }

    void LogWakeRefused(int error)
    {
        if (fWakeRefusalLogged)
            return;
        fWakeRefusalLogged = true;
        WriteLog(QStringLiteral("Timer %1 cannot wake the computer (%2); it is set without resume")
                     .arg(fName, ErrorText(error)));
    }

    const QString fName;
    TTimerFd fClock;
    TTimerFd fWake;
    // Manual reset: set by the waiting thread when the timer expires, cleared by the next
    // setting on the main thread.
    std::atomic<bool> fSignalled{false};
    bool fWakeRefusalLogged = false;
};

} // namespace

std::unique_ptr<WaitableTimer> CreateWaitableTimer(const QString& name)
{
    auto timer = std::make_unique<TWaitableTimerLinux>(name);
    if (!timer->Created()) {
        WriteLog(QStringLiteral("Creating timer %1 failed: %2")
                     .arg(name, ErrorText(timer->CreateError())));
        return nullptr;
    }
    return timer;
}

bool ProbeWakeTimers()
{
    TTimerFd probe(CLOCK_REALTIME_ALARM);
    return probe.Valid() && probe.SetRelative(milliseconds(100));
}
