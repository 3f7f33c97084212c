// Any bytes as a backup file loaded from the File menu: every line of it becomes an item of the
// list (upgraded when the file is of the older layout), the schedule is made from them, and the
// list saved to a backup and loaded again is the same list.
#include "FuzzSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/WaitableTimer.h"
#include "app/AlarmListStorage.h"

namespace {

class TStillTimer final : public WaitableTimer
{
public:
    bool Arm(LocalSeconds moment, bool) override
    {
        Moment = moment;
        return true;
    }
    bool Wait() override { return false; }
    bool FireSoon() override { return true; }

    LocalSeconds Moment{};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PinTimeZone();
    const QByteArray bytes = InputBytes(data, size);
    const QString fileName = ScratchFileOf(QStringLiteral("backup.alm"), bytes);
    const TFixedClock clock;
    TStillTimer alarmTimer;
    TStillTimer wakeTimer;
    QStringList saved;
    TAlarmSchedule schedule([&saved](const QStringList& lines) { saved = lines; }, clock,
                            alarmTimer, wakeTimer);
    Check(LoadAlarmBackup(fileName, schedule));
    const QStringList lines = schedule.Alarms().Lines();
    Check(lines.size() == BackupLines(bytes).size());
    Check(saved == lines);

    const std::vector<TNextAlarmEntry>& next = schedule.NextAlarms();
    Check(next.size() <= 3);
    const LocalSeconds now = clock.Now();
    for (std::size_t i = 0; i < next.size(); ++i) {
        Check(next[i].Occurrence > now);
        Check(next[i].LineIndex >= 0 && next[i].LineIndex < lines.size());
        Check(i == 0 || next[i - 1].Occurrence <= next[i].Occurrence);
    }
    for (const int index : schedule.DueAlarmIndexes()) {
        Check(index >= 0 && index < lines.size() && ReadLineEnabled(lines.at(index)));
        Check(next.front().Occurrence == alarmTimer.Moment);
    }

    const QString copyName = ScratchFolder() + QStringLiteral("/copy.alm");
    Check(SaveAlarmBackup(copyName, lines));
    TAlarmSchedule reloaded({}, clock, alarmTimer, wakeTimer);
    Check(LoadAlarmBackup(copyName, reloaded));
    Check(reloaded.Alarms().Lines() == lines);
    return 0;
}
