#pragma once

#include <chrono>
#include <ctime>

/// Owns one timerfd of a clock; the descriptor is closed with the object. Reads never block.
class TTimerFd
{
public:
    enum class TReadResult
    {
        Expired,
        NotYet,
        ClockSet,
        Failed
    };

    /// Creates the descriptor; on refusal Valid() is false and CreateError() holds errno.
    explicit TTimerFd(clockid_t clock);
    TTimerFd(const TTimerFd&) = delete;
    TTimerFd& operator=(const TTimerFd&) = delete;
    ~TTimerFd();

    /// Takes over a timer descriptor made elsewhere (and closes the one held), keeping the
    /// descriptor's number once there is one, so that a thread polling it follows the change.
    void Replace(int fd);

    bool Valid() const { return fFd >= 0; }
    int Handle() const { return fFd; }
    int CreateError() const { return fCreateError; }

    /// Fires once when the clock reaches the moment; with cancelOnSet a read after any setting
    /// of the clock reports ClockSet instead. On failure errno tells why.
    /// @return whether the timer was set
    bool SetAbsolute(std::chrono::sys_time<std::chrono::nanoseconds> due, bool cancelOnSet = false);
    /// @return whether the timer was set to fire once after the delay
    bool SetRelative(std::chrono::nanoseconds delay);
    /// @return whether the timer was stopped
    bool Disarm();
    /// Consumes an expiry if there is one.
    /// @return what the descriptor had to tell
    TReadResult Read();

private:
    int fFd = -1;
    int fCreateError = 0;
};
