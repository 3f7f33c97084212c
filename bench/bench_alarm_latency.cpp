// How late an alarm reaches the main thread: the real alarm timer is armed 50 times, each time
// for a whole second 200 ms ahead, and the moment FireDueAlarm starts presenting is compared
// with the due moment. Prints the median and the maximum.
#include "alarms/AlarmSchedule.h"
#include "alarms/Scheduler.h"
#include "platform/WaitableTimerLinux.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

using namespace std::chrono;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int Firings = 50;
    constexpr milliseconds Ahead(200);

    Clock clock;
    // Both timers must exist before the schedule and scheduler can be built on them; if either is
    // missing the run ends with status 1.
    const auto alarmTimer = CreateWaitableTimer(QStringLiteral("Dawnbell"));
    const auto wakeTimer = CreateWaitableTimer(QStringLiteral("Dawnbell Wakeup"));
    if (!alarmTimer || !wakeTimer) {
        std::fprintf(stderr, "Timer is not created!\n");
        return 1;
    }
    TAlarmSchedule schedule({}, clock, *alarmTimer, *wakeTimer);
    TScheduler scheduler(schedule, *alarmTimer, *wakeTimer);
    QEventLoop waiting;
    system_clock::time_point presentedAt;
    // The callback stamps the wall-clock moment and quits the nested loop, so each waiting.exec()
    // below returns after one presentation.
    scheduler.SetShowAlarms([&](const QStringList&) {
        presentedAt = system_clock::now();
        waiting.quit();
    });

    std::vector<double> lateMs;
    for (int i = 0; i < Firings; ++i) {
        // Takes the next whole second at least 200 ms ahead, e.g. now 10.350 s gives 10.550 s,
        // rounded up to 11.000 s; the sleep then waits until 10.800 s, so each alarm is armed
        // exactly 200 ms before it is due.
        const sys_seconds due = ceil<seconds>(system_clock::now() + Ahead);
        std::this_thread::sleep_until(due - Ahead);
        TAlarmRecord alarm;
        alarm.RepeatKind = rkOneTime;
        alarm.Wakeup = false;
        const LocalSeconds localDue = UtcToLocal(due);
        alarm.Date = floor<days>(localDue);
        alarm.Time = localDue - alarm.Date;
        // The list holds only this one alarm each round, so a scheduled alarm has index 0.
        schedule.Alarms().ReplaceAll({EncodeAlarmLine(alarm)});
        schedule.RefreshAlarms();
        if (schedule.DueAlarmIndex() != 0) {
            std::fprintf(stderr, "the alarm was not scheduled\n");
            return 1;
        }
        waiting.exec();
        lateMs.push_back(duration<double, std::milli>(presentedAt - due).count());
    }

    std::sort(lateMs.begin(), lateMs.end());
    // Firings is even, so the median is the mean of the two middle values, indices 24 and 25 of
    // 50.
    const double median = (lateMs[Firings / 2 - 1] + lateMs[Firings / 2]) / 2;
    std::printf("FireDueAlarm start after the due moment, %d firings armed %lld ms ahead:\n",
                Firings, static_cast<long long>(Ahead.count()));
    std::printf("  min %.3f ms  median %.3f ms  p90 %.3f ms  max %.3f ms\n", lateMs.front(), median,
                lateMs[Firings * 9 / 10], lateMs.back());
    return 0;
}
