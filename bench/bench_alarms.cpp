// The schedule of a long alarm list: a refresh of 10,000 alarms (sort, save, three occurrences
// each, timers armed), the line codec and the occurrence rule. Run by hand:
//   build/bench/bench_alarms
#include "TestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/AlarmSort.h"
#include "alarms/NextOccurrence.h"
#include "app/AlarmListStorage.h"
#include "app/AppIniClass.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sys/inotify.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

constexpr int AlarmCount = 10000;

/// Enabled alarms of every repeating kind, so that each contributes three occurrences.
QStringList MixedAlarmLines()
{
    // A fixed seed gives the same list on every run, so timings are comparable.
    std::mt19937 random(20260312);
    const TRepeatKind kinds[] = {rkDaily, rkWeekly, rkMonthly, rkYearly};
    QStringList lines;
    for (int i = 0; i < AlarmCount; ++i) {
        TAlarmRecord alarm;
        // Kinds cycle in order, so each of the four gets 2,500 alarms.
        alarm.RepeatKind = kinds[i % 4];
        alarm.Time = hours(random() % 24) + minutes(random() % 60);
        alarm.Wakeup = random() % 8 == 0;
        alarm.Volume = int(random() % 101);
        for (bool& day : alarm.Days)
            day = random() % 2 == 0;
        // Guarantees a weekly alarm at least one set day, even when the random draw cleared all
        // seven.
        if (alarm.RepeatKind == rkWeekly)
            alarm.Days[random() % 7] = true;
        if (alarm.RepeatKind == rkMonthly || alarm.RepeatKind == rkYearly)
            alarm.Date = SafeEncodeDate(2025, int(1 + random() % 12), int(1 + random() % 31));
        alarm.Label = QStringLiteral("Alarm number %1").arg(i);
        alarm.Sound = i % 3 == 0 ? QStringLiteral("Bells") : QString();
        lines.append(EncodeAlarmLine(alarm));
    }
    return lines;
}

struct TRefreshRig
{
    TRefreshRig()
    {
        ini.SetFileName(dir.filePath(QStringLiteral("Data.ini")));
        // A fixed local moment makes the occurrences, and so the sort order, independent of when
        // the benchmark runs.
        clock.SetLocal(local_days(year(2026) / 3 / 12) + hours(9));
    }
    QTemporaryDir dir;
    TAppIni ini;
    TSettableClock clock;
    TFakeWaitableTimer alarmTimer;
    TFakeWaitableTimer wakeTimer;
};

void BM_RefreshAlarms(benchmark::State& state)
{
    TRefreshRig rig;
    TAlarmSchedule schedule(AlarmListSaver(rig.ini), rig.clock, rig.alarmTimer, rig.wakeTimer);
    // The argument comes from the Arg values registered below, 0 or 4.
    schedule.SetArrangeBy(int(state.range(0)));
    QStringList shuffled = MixedAlarmLines();
    std::mt19937 random(7);
    for (auto _ : state) {
        state.PauseTiming();
        // Every round starts from an unsorted list, so the sort does its full work.
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        schedule.Alarms().ReplaceAll(shuffled);
        // The fake timer keeps every arming in Armed; clearing it with timing paused keeps that
        // record from growing across rounds.
        rig.alarmTimer.Armed.clear();
        state.ResumeTiming();
        schedule.RefreshAlarms();
    }
    state.counters["alarms"] = AlarmCount;
}
BENCHMARK(BM_RefreshAlarms)->Arg(0)->Arg(4)->ArgName("ArrangeBy")->Unit(benchmark::kMillisecond);

void BM_RefreshAlarmsOfASortedList(benchmark::State& state)
{
    TRefreshRig rig;
    TAlarmSchedule schedule(AlarmListSaver(rig.ini), rig.clock, rig.alarmTimer, rig.wakeTimer);
    schedule.Alarms().ReplaceAll(MixedAlarmLines());
    // The first refresh puts the list into order outside the loop, so every timed refresh starts
    // from an already sorted list.
    schedule.RefreshAlarms();
    for (auto _ : state) {
        schedule.RefreshAlarms();
        // Here the clear is inside the timed region and counts toward each round.
        rig.alarmTimer.Armed.clear();
    }
}
BENCHMARK(BM_RefreshAlarmsOfASortedList)->Unit(benchmark::kMillisecond);

// The parts of a refresh on their own.
void BM_SaveAlarmList(benchmark::State& state)
{
    TRefreshRig rig;
    const QStringList lines = MixedAlarmLines();
    for (auto _ : state)
        SaveAlarmList(&rig.ini, lines);
}
BENCHMARK(BM_SaveAlarmList)->Unit(benchmark::kMillisecond);

void BM_SortedAlarmLines(benchmark::State& state)
{
    TSettableClock clock;
    clock.SetLocal(local_days(year(2026) / 3 / 12) + hours(9));
    const QStringList lines = MixedAlarmLines();
    for (auto _ : state)
        benchmark::DoNotOptimize(SortedAlarmLines(lines, int(state.range(0)), clock));
}
BENCHMARK(BM_SortedAlarmLines)
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->ArgName("ArrangeBy")
    ->Unit(benchmark::kMillisecond);

void BM_DecodeAlarmLine(benchmark::State& state)
{
    TSettableClock clock;
    const QStringList lines = MixedAlarmLines();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeAlarmLine(lines.at(i), clock));
        // The index wraps, cycling through all lines so no single line dominates.
        i = (i + 1) % lines.size();
    }
}
BENCHMARK(BM_DecodeAlarmLine);

void BM_EncodeAlarmLine(benchmark::State& state)
{
    TSettableClock clock;
    std::vector<TAlarmRecord> alarms;
    // Records are decoded once before timing, so only the encoding is measured.
    for (const QString& line : MixedAlarmLines())
        alarms.push_back(DecodeAlarmLine(line, clock));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeAlarmLine(alarms[i]));
        i = (i + 1) % alarms.size();
    }
}
BENCHMARK(BM_EncodeAlarmLine);

void BM_NextOccurrence(benchmark::State& state)
{
    TSettableClock clock;
    std::vector<TAlarmRecord> alarms;
    for (const QString& line : MixedAlarmLines())
        alarms.push_back(DecodeAlarmLine(line, clock));
    // The same moment as the refresh rig's clock, 9:00 on 12 March 2026.
    const LocalSeconds reference = local_days(year(2026) / 3 / 12) + hours(9);
    std::size_t i = 0;
    for (auto _ : state) {
        const TAlarmRecord& alarm = alarms[i];
        benchmark::DoNotOptimize(
            NextOccurrence(alarm.RepeatKind, alarm.Days, alarm.Time, alarm.Date, reference));
        i = (i + 1) % alarms.size();
    }
}
BENCHMARK(BM_NextOccurrence);

/// Counts how often one refresh replaces the settings file: each atomic write links (a new
/// file) or renames (over the old one) a finished temporary file onto its name.
int SettingsWritesPerRefresh()
{
    TRefreshRig rig;
    TAlarmSchedule schedule(AlarmListSaver(rig.ini), rig.clock, rig.alarmTimer, rig.wakeTimer);
    schedule.Alarms().ReplaceAll(MixedAlarmLines());
    schedule.RefreshAlarms();
    // Reversing the sorted lines gives the measured refresh a list whose order differs from the
    // one just stored.
    QStringList reversed = schedule.Alarms().Lines();
    std::reverse(reversed.begin(), reversed.end());
    schedule.Alarms().ReplaceAll(reversed);
    // Non-blocking, so read fails once the queued events are drained and the loop below ends; a
    // failed init makes the function return -1.
    const int watch = inotify_init1(IN_NONBLOCK);
    if (watch < 0)
        return -1;
    // The directory is watched rather than the file, because each write puts a new file under the
    // name by link or rename, which shows up as a create or moved-to event for that name.
    inotify_add_watch(watch, QFile::encodeName(rig.dir.path()).constData(),
                      IN_MOVED_TO | IN_CREATE);
    schedule.RefreshAlarms();
    int writes = 0;
    // Aligned for inotify_event so the casts below read the event headers correctly.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t size = read(watch, buffer, sizeof buffer);
        if (size <= 0)
            break;
        // Events vary in length, a fixed header plus len bytes of name, so the offset advances by
        // both.
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A len of zero means the event carries no name and cannot be for Data.ini.
            if ((event->mask & (IN_MOVED_TO | IN_CREATE)) != 0 && event->len > 0 &&
                QString::fromLocal8Bit(event->name) == QStringLiteral("Data.ini"))
                ++writes;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    return writes;
}

} // namespace

int main(int argc, char** argv)
{
    // A fixed time zone makes the local-time conversions the same on every machine; it is set
    // before any benchmark runs.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // The write count is measured and printed before the benchmark library takes the arguments.
    std::printf("Settings file writes in one refresh of %d alarms: %d\n", AlarmCount,
                SettingsWritesPerRefresh());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
