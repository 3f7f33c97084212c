#pragma once

#include <QThread>
#include <condition_variable>
#include <functional>
#include <mutex>

class WaitableTimer;

/// Waits on the alarm timer and, each time it is signalled, runs the firing on the thread that
/// owns this object (the main thread), blocking until it has returned, so that the firing can
/// set the timer anew before the next wait. Created suspended: Resume starts it.
class TTimerThread : public QThread
{
    Q_OBJECT

public:
    TTimerThread(WaitableTimer& alarmTimer, std::function<void()> fire, QObject* parent = nullptr);
    /// Ends the thread (see Terminate) and waits until it has left its loop.
    ~TTimerThread() override;

    /// Starts waiting, unless the thread was started before or was terminated.
    void Resume();
    /// Marks the thread terminated and makes a pending wait return; the thread then ends without
    /// firing. Returns at once.
    void Terminate();
    bool Terminated() const;

protected:
    void run() override;

private:
    void FireOnOwnerThread();

    WaitableTimer& fAlarmTimer;
    const std::function<void()> fFire;
    mutable std::mutex fMutex;
    std::condition_variable fFiringDone;
    bool fFiring = false;
    bool fTerminated = false;
    bool fResumed = false;
};
