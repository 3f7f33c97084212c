/*
 * Wraps a non-blocking timerfd: arming it at an absolute moment or after a delay, disarming it,
 * and reading one expiry as a TReadResult. Replace swaps in another timer under the same
 * descriptor number, so a thread polling that number follows the change.
 */
#include "platform/TimerFd.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/timerfd.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

timespec ToTimespec(nanoseconds span)
{
    // floor keeps tv_nsec within 0..999999999 even for spans before the epoch: -1.5 s becomes {-2,
    // 500000000}.
    const auto whole = floor<seconds>(span);
    return timespec{time_t(whole.count()), long((span - whole).count())};
}

} // namespace

TTimerFd::TTimerFd(clockid_t clock)
    : fFd(timerfd_create(clock, TFD_CLOEXEC | TFD_NONBLOCK)), fCreateError(fFd < 0 ? errno : 0)
{
}

TTimerFd::~TTimerFd()
{
    if (fFd >= 0)
        close(fFd);
}

void TTimerFd::Replace(int fd)
{
    if (fFd < 0) {
        fFd = fd;
    } else if (fd != fFd) {
        // dup3 closes the old timer and makes fFd refer to fd's timer. Closing fd afterwards
        // leaves a single descriptor.
        dup3(fd, fFd, O_CLOEXEC);
        close(fd);
    }
    fCreateError = 0;
}

bool TTimerFd::SetAbsolute(sys_time<nanoseconds> due, bool cancelOnSet)
{
    itimerspec setting{};
    setting.it_value = ToTimespec(due.time_since_epoch());
    // A zero value would disarm the timer instead of firing it at once.
    if (setting.it_value.tv_sec <= 0 && setting.it_value.tv_nsec == 0)
        setting.it_value.tv_nsec = 1;
    const int flags = TFD_TIMER_ABSTIME | (cancelOnSet ? TFD_TIMER_CANCEL_ON_SET : 0);
    return timerfd_settime(fFd, flags, &setting, nullptr) == 0;
}

bool TTimerFd::SetRelative(nanoseconds delay)
{
    itimerspec setting{};
    // A zero delay would disarm the timer; 1 ns fires it at once.
    setting.it_value = ToTimespec(std::max(delay, nanoseconds(1)));
    return timerfd_settime(fFd, 0, &setting, nullptr) == 0;
}

bool TTimerFd::Disarm()
{
    const itimerspec setting{};
    return timerfd_settime(fFd, 0, &setting, nullptr) == 0;
}

TTimerFd::TReadResult TTimerFd::Read()
{
    for (;;) {
        std::uint64_t expirations = 0;
        // The 8 bytes hold an expiry count, but any number of expiries is reported as a single
        // Expired.
        if (read(fFd, &expirations, sizeof expirations) == sizeof expirations)
            return TReadResult::Expired;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN)
            return TReadResult::NotYet;
        // ECANCELED comes only from an absolute timer set with cancelOnSet, after the realtime
        // clock was changed.
        return errno == ECANCELED ? TReadResult::ClockSet : TReadResult::Failed;
    }
}
