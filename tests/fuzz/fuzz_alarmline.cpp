// Any bytes, read as a backup file: every line decodes with its fallbacks, encodes to one line
// again, and the list survives the upgrade, the tidy-up, the orders and the occurrence rule.
#include "FuzzSupport.h"
#include "alarms/AlarmLine.h"
#include "alarms/AlarmSort.h"
#include "alarms/AlarmTexts.h"
#include "alarms/NextOccurrence.h"
#include "app/AlarmListStorage.h"

using namespace std::chrono;

namespace {

void CheckLine(const QString& line, const Clock& clock)
{
    const TAlarmRecord alarm = DecodeAlarmLine(line, clock);
    Check(alarm.Volume >= 0 && alarm.Volume <= 100);
    Check(alarm.RepeatKind <= rkYearly);
    Check(alarm.Time >= seconds(0) && alarm.Time < hours(24));
    Check(ReadLineVolume(line) == alarm.Volume);
    Check(ReadLineLabel(line) == alarm.Label);

    const QString encoded = EncodeAlarmLine(alarm);
    // A line that split in two would corrupt the list in every file it is stored in.
    Check(!encoded.contains(u'\r') && !encoded.contains(u'\n'));
    Check(encoded.contains(QStringLiteral("<AlarmLabel>")));
    const TAlarmRecord again = DecodeAlarmLine(encoded, clock);
    Check(again.Enabled == alarm.Enabled && again.Days == alarm.Days &&
          again.Volume == alarm.Volume && again.Time == alarm.Time && again.Date == alarm.Date &&
          again.RepeatKind == alarm.RepeatKind);

    const LocalSeconds now = clock.Now();
    LocalSeconds reference = now;
    for (int step = 0; step < 3; ++step) {
        const LocalSeconds next =
            NextOccurrence(alarm.RepeatKind, alarm.Days, alarm.Time, alarm.Date, reference);
        if (next == LocalSeconds{})
            break;
        Check(next > reference);
        reference = next;
    }
    NextOccurrenceOfLine(line, clock);
    WeekdayDescription(line);
    DecodeLegacyAlarmLine(line, clock);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PinTimeZone();
    const TFixedClock clock;
    QStringList lines = BackupLines(InputBytes(data, size));
    if (lines.size() > 64)
        lines.resize(64);
    for (const QString& line : lines)
        CheckLine(line, clock);
    const qsizetype count = lines.size();
    const bool upgraded = NormalizeAlarmList(lines, clock);
    Check(lines.size() == count);
    for (const QString& line : lines) {
        // An upgraded list is wholly in the current layout.
        Check(!upgraded || line.contains(QStringLiteral("<AlarmLabel>")));
        CheckLine(line, clock);
    }
    for (int arrangeBy = 0; arrangeBy <= 5; ++arrangeBy)
        Check(SortedAlarmLines(lines, arrangeBy, clock).size() == lines.size());
    return 0;
}
