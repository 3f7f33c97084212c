/*
 * Drives the alarm scheduler in two ways. The first uses real waitable timers and the system
 * clock: alarms are set one or two seconds ahead, and the test waits for them to ring. The second
 * uses a settable clock and fake timers that record each arming, with moments set by hand. In
 * both, alarms go in as encoded lines and RefreshAlarms plans them. The tests then decode the
 * lines again to check the enabled state, the cleared skip and the next occurrence.
 */
#include "TestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/NextOccurrence.h"
#include "alarms/Scheduler.h"
#include "platform/WaitableTimerLinux.h"
#include "support/VelLibLog.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono;

namespace {

// A timer that misses its moment is late by a minute or never fires; a loaded machine delays a
// good one by far less than this.
constexpr milliseconds Tolerance(5000);

// Splits a moment into the day it falls on and the time into that day. For example, 07:00:05 gives
// that day's date and 7h 0m 5s. Wakeup is forced off; Enabled keeps the record's default.
TAlarmRecord AlarmAt(LocalSeconds moment, TRepeatKind kind, const QString& label)
{
    TAlarmRecord alarm;
    alarm.RepeatKind = kind;
    alarm.Date = floor<days>(moment);
    alarm.Time = moment - floor<days>(moment);
    alarm.Wakeup = false;
    alarm.Label = label;
    return alarm;
}

// One call of the show callback: the labels of every alarm shown together, joined by '+', and the
// wall time of the call.
struct TPresentation
{
    QString Label;
    system_clock::time_point At;
};

// The program's pieces around real timers and the real clock, with the presentation recorded.
struct TRealScheduler
{
    // Members are built in declaration order, so both timers exist before Schedule and Scheduler
    // are given references to them. Reordering the fields would hand over unbuilt timers.
    TRealScheduler()
        : AlarmTimer(CreateWaitableTimer(QStringLiteral("Dawnbell"))),
          WakeTimer(CreateWaitableTimer(QStringLiteral("Dawnbell Wakeup"))),
          Schedule(nullptr, SystemClock, *AlarmTimer, *WakeTimer),
          Scheduler(Schedule, *AlarmTimer, *WakeTimer)
    {
        // The callback gets the encoded lines of the alarms shown in one presentation. Only their
        // labels are kept, so two alarms ringing together read "First+Second".
        Scheduler.SetShowAlarms([this](const QStringList& lines) {
            QStringList labels;
            for (const QString& line : lines)
                labels << ReadLineLabel(line);
            Presented.push_back({labels.join(u'+'), system_clock::now()});
        });
    }

    // Linear search by label over the schedule's current lines; gives -1 when no line has that
    // label, so labels within one test must be unique.
    int IndexOf(const QString& label) const
    {
        for (int i = 0; i < Schedule.Alarms().Count(); ++i)
            if (ReadLineLabel(Schedule.Alarms().Line(i)) == label)
                return i;
        return -1;
    }
    // The label must be present, since the index from IndexOf is used as it comes.
    TAlarmRecord Alarm(const QString& label) const
    {
        return DecodeAlarmLine(Schedule.Alarms().Line(IndexOf(label)), SystemClock);
    }

    Clock SystemClock;
    std::unique_ptr<WaitableTimer> AlarmTimer;
    std::unique_ptr<WaitableTimer> WakeTimer;
    TAlarmSchedule Schedule;
    TScheduler Scheduler;
    std::vector<TPresentation> Presented;
};

// The next whole second at least a second ahead, as UTC and as local time.
std::pair<sys_seconds, LocalSeconds> NextDue()
{
    // Rounding up and adding a second leaves at least one second for planning. For example, now =
    // 10:00:00.300 gives 10:00:02.
    const sys_seconds due = ceil<seconds>(system_clock::now()) + seconds(1);
    return {due, UtcToLocal(due)};
}

} // namespace

class TestScheduler : public QObject
{
    Q_OBJECT

private slots:
    void aDueAlarmFiresOnceAndMovesOn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("enabledAfter");
        QTest::addColumn<int>("daysToNext");
        // The kind travels as an int in the table and is cast back to TRepeatKind in the test.
        QTest::addRow("a one-time alarm ends disabled") << int(rkOneTime) << false << 0;
        QTest::addRow("a daily alarm moves to tomorrow") << int(rkDaily) << true << 1;
    }

    void aDueAlarmFiresOnceAndMovesOn()
    {
        QFETCH(int, kind);
        QFETCH(bool, enabledAfter);
        QFETCH(int, daysToNext);
        TRealScheduler real;
        QVERIFY(real.AlarmTimer && real.WakeTimer);
        const auto [dueUtc, due] = NextDue();
        TAlarmRecord alarm = AlarmAt(due, TRepeatKind(kind), QStringLiteral("Due"));
        // A skip dated a day before the due moment; after the firing, the test expects it reset to
        // the zero moment.
        alarm.SkipDateTime = due - days(1); // a skip already passed, used up by the firing
        real.Schedule.Alarms().Append(EncodeAlarmLine(alarm));
        // A second later comes another alarm: were the first to fire twice, it would show twice
        // before this one.
        real.Schedule.Alarms().Append(
            EncodeAlarmLine(AlarmAt(due + seconds(1), rkOneTime, QStringLiteral("After"))));
        real.Schedule.RefreshAlarms();

        // Waits up to 20 s for two presentations. If Due fired twice, the second entry would read
        // "Due" instead of "After".
        QTRY_COMPARE_WITH_TIMEOUT(real.Presented.size(), size_t(2), 20000);
        QCOMPARE(real.Presented[0].Label, QStringLiteral("Due"));
        QCOMPARE(real.Presented[1].Label, QStringLiteral("After"));
        // Presentation times are wall-clock UTC, so they are compared against the UTC form of the
        // due second.
        QVERIFY2(real.Presented[0].At >= dueUtc, "fired early");
        QVERIFY2(real.Presented[0].At - dueUtc < Tolerance, "fired much too late");
        QVERIFY2(real.Presented[1].At >= dueUtc + seconds(1), "the second alarm fired early");

        const TAlarmRecord after = real.Alarm(QStringLiteral("Due"));
        QCOMPARE(after.Enabled, enabledAfter);
        QCOMPARE(after.SkipDateTime, LocalSeconds{});
        QVERIFY(!real.Alarm(QStringLiteral("After")).Enabled);
        // A daily alarm is still the next due and moves exactly one day on. With the one-time Due
        // and After both disabled, nothing is due and the index is -1.
        if (enabledAfter) {
            QCOMPARE(real.Schedule.DueAlarmIndex(), real.IndexOf(QStringLiteral("Due")));
            QCOMPARE(real.Schedule.NextAlarms().front().Occurrence, due + days(daysToNext));
        } else {
            QCOMPARE(real.Schedule.DueAlarmIndex(), -1);
        }

        // The daily alarm's timer is now armed a day ahead, so ending the thread must not wait for
        // it to expire.
        QElapsedTimer ending;
        ending.start();
        real.Scheduler.EndTimerThread();
        QVERIFY2(ending.elapsed() < 10000, "ending the timer thread waited for its timer");
    }

    void alarmsDueAtTheSameSecondRingTogetherOnce()
    {
        TRealScheduler real;
        QVERIFY(real.AlarmTimer && real.WakeTimer);
        const auto [dueUtc, due] = NextDue();
        real.Schedule.Alarms().Append(
            EncodeAlarmLine(AlarmAt(due, rkDaily, QStringLiteral("First"))));
        real.Schedule.Alarms().Append(
            EncodeAlarmLine(AlarmAt(due, rkDaily, QStringLiteral("Second"))));
        real.Schedule.Alarms().Append(
            EncodeAlarmLine(AlarmAt(due + seconds(1), rkOneTime, QStringLiteral("After"))));
        real.Schedule.RefreshAlarms();

        // Both in one presentation, and neither again before the alarm a second later.
        QTRY_COMPARE_WITH_TIMEOUT(real.Presented.size(), size_t(2), 20000);
        // Both alarms of the same second arrive in one call, in the order they were appended.
        QCOMPARE(real.Presented[0].Label, QStringLiteral("First+Second"));
        QVERIFY2(real.Presented[0].At >= dueUtc, "fired early");
        QCOMPARE(real.Presented[1].Label, QStringLiteral("After"));
        for (const QString& label : {QStringLiteral("First"), QStringLiteral("Second")}) {
            QVERIFY(real.Alarm(label).Enabled);
            // Each daily alarm is expected to move to the same time on the next day, not to fire
            // again.
            QCOMPARE(NextOccurrenceOfLine(real.Schedule.Alarms().Line(real.IndexOf(label)),
                                          real.SystemClock),
                     due + days(1));
        }
    }

    void aClockChangeReplansAfterTheDelay()
    {
        QTemporaryDir logFolder;
        InitLog(logFolder.path(), true);
        TSettableClock clock;
        clock.SetLocal(LocalAt(2026, 3, 10, 6, 0));
        TFakeWaitableTimer alarmTimer;
        TFakeWaitableTimer wakeTimer;
        TAlarmSchedule schedule({}, clock, alarmTimer, wakeTimer);
        TScheduler scheduler(schedule, alarmTimer, wakeTimer);
        schedule.Alarms().Append(
            EncodeAlarmLine(AlarmAt(LocalAt(2026, 3, 10, 7, 0), rkDaily, QStringLiteral("Daily"))));
        schedule.RefreshAlarms();
        // Last() is the most recent arming of the fake timer; the plan starts at 07:00 that day,
        // with a 15000 ms settle delay.
        QCOMPARE(alarmTimer.Last().Moment, LocalAt(2026, 3, 10, 7, 0));
        QCOMPARE(scheduler.tmrFillAlarmsDelayed.interval(), 15000);

        // The clock jumps past the alarm; the plan follows only once the change has settled.
        clock.SetLocal(LocalAt(2026, 3, 10, 7, 30));
        const size_t armings = alarmTimer.Armed.size();
        // The first change starts the delay, so nearly all of its 15 s is left. That is checked as
        // more than 10000 ms.
        scheduler.SystemTimeChanged();
        const int left = scheduler.tmrFillAlarmsDelayed.remainingTime();
        QVERIFY(left > 10000);
        // Real time must pass until at least 100 ms of the delay are used. Only then can the
        // second change show whether it restarts the delay.
        QTRY_VERIFY_WITH_TIMEOUT(scheduler.tmrFillAlarmsDelayed.remainingTime() < left - 100,
                                 20000);
        scheduler.SystemTimeChanged();
        QVERIFY2(scheduler.tmrFillAlarmsDelayed.remainingTime() < left - 100,
                 "a second change restarted the delay");
        // No new arming happens while the delay runs, even though the clock is already past the
        // planned 07:00.
        QCOMPARE(alarmTimer.Armed.size(), armings);
        // Once the delay is over, the plan follows.
        scheduler.tmrFillAlarmsDelayed.setInterval(10);
        QTRY_COMPARE_WITH_TIMEOUT(alarmTimer.Last().Moment, LocalAt(2026, 3, 11, 7, 0), 20000);
        QVERIFY(!scheduler.tmrFillAlarmsDelayed.isActive());

        const QString log =
            QString::fromUtf8(ReadFileBytes(logFolder.filePath(QStringLiteral("Log.txt"))));
        // Each SystemTimeChanged call logs one line, including the call made while the delay ran,
        // which did not restart it.
        QCOMPARE(log.count(QStringLiteral(" : System Time Changed")), 2);
        InitLog(logFolder.path(), false);
    }

    void aLineChangedWhilePresentedIsKept()
    {
        TSettableClock clock;
        clock.SetLocal(LocalAt(2026, 3, 10, 7, 0));
        TFakeWaitableTimer alarmTimer;
        TFakeWaitableTimer wakeTimer;
        TAlarmSchedule schedule({}, clock, alarmTimer, wakeTimer);
        schedule.SetArrangeBy(2); // by label
        TScheduler scheduler(schedule, alarmTimer, wakeTimer);
        const LocalSeconds due = LocalAt(2026, 3, 10, 7, 0, 1);
        schedule.Alarms().Append(EncodeAlarmLine(AlarmAt(due, rkOneTime, QStringLiteral("Once"))));
        schedule.Alarms().Append(EncodeAlarmLine(AlarmAt(due, rkOneTime, QStringLiteral("Twice"))));
        schedule.RefreshAlarms();
        // Both one-time alarms fall in the same second, so both are listed as due.
        QCOMPARE(schedule.DueAlarmIndexes(), std::vector<int>({0, 1}));
        clock.SetLocal(due);

        // The user renames the first alarm while both are shown, and the list takes a new order;
        // the firing must not undo that, and the other alarm still moves on.
        scheduler.SetShowAlarms([&](const QStringList& lines) {
            QCOMPARE(lines.size(), 2);
            TAlarmRecord edited = DecodeAlarmLine(lines.front(), clock);
            edited.Label = QStringLiteral("Wake up");
            schedule.Alarms().SetLine(0, EncodeAlarmLine(edited));
            schedule.RefreshAlarms();
        });
        scheduler.FireDueAlarm();
        QCOMPARE(ReadLineLabel(schedule.Alarms().Line(0)), QStringLiteral("Twice"));
        QVERIFY(!ReadLineEnabled(schedule.Alarms().Line(0)));
        QCOMPARE(ReadLineLabel(schedule.Alarms().Line(1)), QStringLiteral("Wake up"));
        QVERIFY(ReadLineEnabled(schedule.Alarms().Line(1)));
    }

    void aResumeIsNoted()
    {
        TSettableClock clock;
        TFakeWaitableTimer alarmTimer;
        TFakeWaitableTimer wakeTimer;
        TAlarmSchedule schedule({}, clock, alarmTimer, wakeTimer);
        TScheduler scheduler(schedule, alarmTimer, wakeTimer);
        // Before any resume the time is the zero moment.
        QCOMPARE(scheduler.LastResumeTime(), LocalSeconds{});
        clock.SetLocal(LocalAt(2026, 12, 24, 6, 59, 58));
        // The resume time recorded is the clock's local time at the call.
        scheduler.ResumedFromSleep();
        QCOMPARE(scheduler.LastResumeTime(), LocalAt(2026, 12, 24, 6, 59, 58));
    }
};

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
