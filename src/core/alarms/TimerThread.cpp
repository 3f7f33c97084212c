#include "alarms/TimerThread.h"

#include "alarms/WaitableTimer.h"
#include "support/VelLibLog.h"

#include <exception>

TTimerThread::TTimerThread(WaitableTimer& alarmTimer, std::function<void()> fire, QObject* parent)
    : QThread(parent), fAlarmTimer(alarmTimer), fFire(std::move(fire))
{
}

TTimerThread::~TTimerThread()
{
    Terminate();
    wait();
}

void TTimerThread::Resume()
{
    {
        std::lock_guard lock(fMutex);
        if (fResumed || fTerminated)
            return;
        fResumed = true;
    }
    start();
}

void TTimerThread::Terminate()
{
    {
        std::lock_guard lock(fMutex);
        fTerminated = true;
    }
    fFiringDone.notify_all();
    fAlarmTimer.FireSoon();
}

bool TTimerThread::Terminated() const
{
    std::lock_guard lock(fMutex);
    return fTerminated;
}

void TTimerThread::run()
{
    while (!Terminated()) {
        if (!fAlarmTimer.Wait()) {
            WriteLog(QStringLiteral("The timer thread ends: its wait failed"));
            return;
        }
        if (Terminated())
            return;
        FireOnOwnerThread();
    }
}

// A blocking queued call of its own rather than Qt::BlockingQueuedConnection: the owner thread
// may be waiting in the destructor for this thread to end, and Terminate must be able to free
// this thread from waiting for a call that will then never run. The call is posted to this
// object, so it is dropped with it.
void TTimerThread::FireOnOwnerThread()
{
    {
        std::lock_guard lock(fMutex);
        fFiring = true;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!Terminated()) {
                try {
                    fFire();
                } catch (const std::exception& error) {
                    WriteLog(QStringLiteral("Firing the alarm failed: ") +
                             QString::fromUtf8(error.what()));
                } catch (...) {
                    WriteLog(QStringLiteral("Firing the alarm failed"));
                }
            }
            {
                std::lock_guard lock(fMutex);
                fFiring = false;
            }
            fFiringDone.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(fMutex);
    fFiringDone.wait(lock, [this] { return !fFiring || fTerminated; });
}
