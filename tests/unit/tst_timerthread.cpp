#include "TestSupport.h"
#include "alarms/TimerThread.h"
#include "platform/WaitableTimerLinux.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <stdexcept>
#include <thread>

using namespace std::chrono;

namespace {

// A timer that misses its moment is late by a minute or never fires; a loaded machine delays a
// good one by far less than this.
constexpr milliseconds Tolerance(5000);

sys_seconds NextWholeSecondUtc()
{
    return ceil<seconds>(system_clock::now()) + seconds(1);
}

void Park(WaitableTimer& timer)
{
    QVERIFY(timer.Arm(UtcToLocal(floor<seconds>(system_clock::now()) + days(365)), false));
}

struct TFiring
{
    system_clock::time_point At;
    bool OnMainThread = false;
};

} // namespace

class TestTimerThread : public QObject
{
    Q_OBJECT

private slots:
    void firesOnTheMainThreadOncePerArming()
    {
        const auto timer = CreateWaitableTimer(QStringLiteral("Dawnbell"));
        QVERIFY(timer);
        const sys_seconds first = NextWholeSecondUtc();
        const sys_seconds second = first + seconds(1);
        std::vector<TFiring> firings;
        // The firing sets the timer anew, as the refresh after an alarm does; were the thread to
        // wait again before the firing returned, the still signalled timer would fire at once.
        TTimerThread thread(*timer, [&] {
            firings.push_back({system_clock::now(),
                               QThread::currentThread() == QCoreApplication::instance()->thread()});
            QThread::msleep(50);
            if (firings.size() == 1)
                QVERIFY(timer->Arm(UtcToLocal(second), false));
            else
                Park(*timer);
        });
        QVERIFY(timer->Arm(UtcToLocal(first), false));
        thread.Resume();
        QTRY_COMPARE_WITH_TIMEOUT(firings.size(), size_t(2), 20000);
        for (const auto& [firing, due] :
             {std::pair(firings[0], first), std::pair(firings[1], second)}) {
            QVERIFY(firing.OnMainThread);
            QVERIFY2(firing.At >= due, "fired early");
            QVERIFY2(firing.At - due < Tolerance, "fired much too late");
        }
    }

    void anExceptionWhileFiringKeepsTheThreadWaiting()
    {
        const auto timer = CreateWaitableTimer(QStringLiteral("Dawnbell"));
        QVERIFY(timer);
        int firings = 0;
        TTimerThread thread(*timer, [&] {
            ++firings;
            if (firings == 1) {
                QVERIFY(timer->Arm(UtcToLocal(floor<seconds>(system_clock::now())), false));
                throw std::runtime_error("presentation failed");
            }
            Park(*timer);
        });
        QVERIFY(timer->Arm(UtcToLocal(floor<seconds>(system_clock::now()) - seconds(1)), false));
        thread.Resume();
        QTRY_COMPARE_WITH_TIMEOUT(firings, 2, 20000);
        QVERIFY(thread.isRunning());
    }

    void endingWhileWaitingIsPromptAndFiresNothing()
    {
        const auto timer = CreateWaitableTimer(QStringLiteral("Dawnbell"));
        QVERIFY(timer);
        Park(*timer);
        int firings = 0;
        auto thread = std::make_unique<TTimerThread>(*timer, [&] { ++firings; });
        thread->Resume();
        QTRY_VERIFY_WITH_TIMEOUT(thread->isRunning(), 20000);
        QElapsedTimer clock;
        clock.start();
        thread.reset();
        QVERIFY2(clock.elapsed() < 10000, "ending the thread waited for its timer");
        QCoreApplication::processEvents();
        QCOMPARE(firings, 0);
    }

    void endingWhileAFiringWaitsForTheMainThread()
    {
        const auto timer = CreateWaitableTimer(QStringLiteral("Dawnbell"));
        QVERIFY(timer);
        QVERIFY(timer->Arm(UtcToLocal(floor<seconds>(system_clock::now()) - seconds(1)), false));
        int firings = 0;
        auto thread = std::make_unique<TTimerThread>(*timer, [&] { ++firings; });
        thread->Resume();
        // No events are handled here, so the thread's firing stays queued while the main thread
        // ends it: ending must not wait for a call that can no longer run.
        std::this_thread::sleep_for(milliseconds(200));
        QElapsedTimer clock;
        clock.start();
        thread.reset();
        QVERIFY2(clock.elapsed() < 10000, "ending the thread waited for its timer");
        QCoreApplication::processEvents();
        QCOMPARE(firings, 0);
    }

    void aTerminatedThreadDoesNotStart()
    {
        TFakeWaitableTimer timer;
        TTimerThread thread(timer, [] {});
        thread.Terminate();
        thread.Resume();
        QVERIFY(!thread.isRunning());
        QVERIFY(thread.Terminated());
    }
};

QTEST_GUILESS_MAIN(TestTimerThread)
#include "tst_timerthread.moc"
