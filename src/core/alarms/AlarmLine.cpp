#include "alarms/AlarmLine.h"

#include "alarms/NextOccurrence.h"
#include "support/TextFile.h"
#include "support/VelLib.h"

#include <algorithm>
#include <limits>

using namespace std::chrono;

const std::array<TSoundNameUpgrade, 7> SoundNameUpgrades = {{
    {u"Alarm1", u"Classic"},
    {u"Alarm2", u"Classic2"},
    {u"Alarm3", u"Classic3"},
    {u"Alarm4", u"Alarm"},
    {u"Bells1", u"Bells"},
    {u"SleighBells", u"Bells7"},
    {u"Phone", u"PhoneCall"},
}};

namespace {

// The flag block starts at this 1-based position; the readers address fields from it.
constexpr int CurrentBase = 15;
constexpr int LegacyBase = 5;

constexpr int EnabledOffset = 0;
constexpr int SnoozeOffset = 1;
constexpr int WakeupOffset = 2;
constexpr int DaysOffset = 3;
constexpr int MonitorOnOffset = 10;
constexpr int SoundLoopOffset = 11;
constexpr int VolumeOnOffset = 12;
constexpr int VolumeOffset = 13;
constexpr int ShowMessageOffset = 16;
constexpr int RepeatKindOffset = 17;

const QString LabelOpen = QStringLiteral("<AlarmLabel>");
const QString LabelClose = QStringLiteral("</AlarmLabel>");
const QString SoundOpen = QStringLiteral("<AlarmSound>");
const QString SoundClose = QStringLiteral("</AlarmSound>");
const QString SkipOpen = QStringLiteral("<AlarmSkipDateTime>");
const QString SkipClose = QStringLiteral("</AlarmSkipDateTime>");

/// @return the characters from the 1-based position on, at most count of them
QStringView Slice(QStringView text, int position, int count)
{
    if (position < 1 || position > text.size())
        return {};
    return text.mid(position - 1, count);
}

/// @return the decimal integer the whole text spells (an optional sign, then digits), or the
/// default; blanks around it make it unreadable, as in StrToIntDef. Every field of every line
/// passes through here, hence no detour through a general number parser.
int ReadInteger(QStringView text, int defaultValue)
{
    qsizetype at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        at = 1;
    }
    if (at == text.size())
        return defaultValue;
    qint64 value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text.at(at).unicode();
        if (c < u'0' || c > u'9')
            return defaultValue;
        value = value * 10 + (c - u'0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return defaultValue;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max())
        return defaultValue;
    return int(value);
}

/// Trims the way the line always has: every character up to the blank counts, so control
/// characters go with the spaces.
QString TrimBlanks(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.mid(first, last - first).toString();
}

bool ReadFlag(QStringView line, int base, int offset)
{
    const int position = base + offset;
    return position > line.size() || line.at(position - 1) != u'0';
}

QString ReadDaysText(QStringView line, int base)
{
    return Slice(line, base + DaysOffset, 7).toString();
}

TWeekDays DaysOfText(QStringView daysText)
{
    TWeekDays days{};
    if (daysText.size() != 7)
        return days;
    for (int k = 0; k < 7; ++k)
        days[k] = daysText.at(k) != u'0';
    return days;
}

int ReadVolume(QStringView line, int base)
{
    const QString text = TrimBlanks(Slice(line, base + VolumeOffset, 3));
    return std::clamp(ReadInteger(text, 100), 0, 100);
}

TRepeatKind ReadRepeatKind(QStringView line, int base)
{
    const QStringView text = Slice(line, base + RepeatKindOffset, 1);
    if (text == u" ")
        return ReadDaysText(line, base) == QStringLiteral("0000000") ? rkOneTime : rkWeekly;
    const int value = ReadInteger(text, 0);
    return value >= rkYearly ? rkYearly : TRepeatKind(std::max(value, 0));
}

/// @return the text between the first opening and the first closing tag; empty when either is
/// missing or the closing tag comes first
QStringView TagText(QStringView line, const QString& open, const QString& close)
{
    const qsizetype start = line.indexOf(open);
    const qsizetype end = line.indexOf(close);
    if (start < 0 || end < 0 || end < start + open.size())
        return {};
    return line.mid(start + open.size(), end - start - open.size());
}

LocalSeconds ReadSkipDateTime(QStringView line, const Clock& clock)
{
    if (line.indexOf(SkipOpen) < 0)
        return {};
    return ParseDateTimeText(TagText(line, SkipOpen, SkipClose), TParseFallback::Empty, clock);
}

/// @return the time of the legacy layout: minutes since midnight in the first four characters
TimeOfDay ReadLegacyTime(QStringView line)
{
    int minutesOfDay = ReadInteger(TrimBlanks(Slice(line, 1, 4)), 480);
    // A negative count cannot name a time of day; read it like any other unreadable text.
    if (minutesOfDay < 0)
        minutesOfDay = 480;
    return TimeFromMinutes(minutesOfDay);
}

/// @return the label as it is stored: every line break as "||". A lone CR or LF (as the text
/// editors of this desktop write them) counts as a line break too; left raw, it would split the
/// line in the settings file and in backups.
QString StoredLabel(const QString& label)
{
    QString text = label;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    text.replace(u'\n', QStringLiteral("\r\n"));
    return TrimBlanks(EscapeLineBreaks(text));
}

char16_t FlagChar(bool value)
{
    return value ? u'1' : u'0';
}

QString FourDigits(int value)
{
    return QString::number(value).rightJustified(4, u'0');
}

} // namespace

QString FormatDateText(LocalSeconds moment)
{
    const year_month_day date(floor<days>(moment));
    return FourDigits(int(date.year())) + TwoDigits(int(unsigned(date.month()))) +
           TwoDigits(int(unsigned(date.day())));
}

QString FormatTimeText(TimeOfDay time)
{
    const hh_mm_ss clock(time);
    return TwoDigits(int(clock.hours().count())) + TwoDigits(int(clock.minutes().count())) +
           TwoDigits(int(clock.seconds().count()));
}

QString FormatDateTimeText(LocalSeconds moment)
{
    const auto day = floor<days>(moment);
    return FormatDateText(moment) + FormatTimeText(moment - day);
}

LocalSeconds ParseDateText(QStringView text, TParseFallback fallback, const Clock& clock)
{
    const int yearPart = ReadInteger(text.mid(0, 4), -1);
    const int monthPart = ReadInteger(text.size() > 4 ? text.mid(4, 2) : QStringView(), -1);
    const int dayPart = ReadInteger(text.size() > 6 ? text.mid(6, 2) : QStringView(), -1);
    if (yearPart >= 1 && yearPart <= 9999 && monthPart >= 1 && dayPart >= 1) {
        const year_month_day date{year(yearPart), month(unsigned(monthPart)),
                                  day(unsigned(dayPart))};
        if (date.ok())
            return local_days(date);
    }
    return fallback == TParseFallback::Now ? clock.Today() : LocalSeconds{};
}

TimeOfDay ParseTimeText(QStringView text, TParseFallback fallback, const Clock& clock)
{
    const int hourPart = ReadInteger(text.mid(0, 2), -1);
    const int minutePart = ReadInteger(text.size() > 2 ? text.mid(2, 2) : QStringView(), -1);
    const int secondPart = ReadInteger(text.size() > 4 ? text.mid(4, 2) : QStringView(), -1);
    if (hourPart >= 0 && hourPart < 24 && minutePart >= 0 && minutePart < 60 && secondPart >= 0 &&
        secondPart < 60)
        return hours(hourPart) + minutes(minutePart) + seconds(secondPart);
    if (fallback == TParseFallback::Empty)
        return {};
    const LocalSeconds now = clock.Now();
    return now - floor<days>(now);
}

LocalSeconds ParseDateTimeText(QStringView text, TParseFallback fallback, const Clock& clock)
{
    return ParseDateText(text.mid(0, 8), fallback, clock) +
           ParseTimeText(text.size() > 8 ? text.mid(8) : QStringView(), fallback, clock);
}

LocalSeconds ReadLineDate(const QString& line, const Clock& clock)
{
    const QStringView text = Slice(line, 1, 8);
    if (text == u"00000000")
        return {};
    return ParseDateText(text, TParseFallback::Now, clock);
}

TimeOfDay ReadLineTime(const QString& line, const Clock& clock)
{
    return ParseTimeText(Slice(line, 9, 6), TParseFallback::Now, clock);
}

bool ReadLineEnabled(const QString& line)
{
    return ReadFlag(line, CurrentBase, EnabledOffset);
}

bool ReadLineSnooze(const QString& line)
{
    return ReadFlag(line, CurrentBase, SnoozeOffset);
}

bool ReadLineWakeup(const QString& line)
{
    return ReadFlag(line, CurrentBase, WakeupOffset);
}

QString ReadLineDaysText(const QString& line)
{
    return ReadDaysText(line, CurrentBase);
}

TWeekDays ReadLineDays(const QString& line)
{
    return DaysOfText(Slice(line, CurrentBase + DaysOffset, 7));
}

bool ReadLineMonitorOn(const QString& line)
{
    return ReadFlag(line, CurrentBase, MonitorOnOffset);
}

bool ReadLineSoundLoop(const QString& line)
{
    return ReadFlag(line, CurrentBase, SoundLoopOffset);
}

bool ReadLineVolumeOn(const QString& line)
{
    return ReadFlag(line, CurrentBase, VolumeOnOffset);
}

int ReadLineVolume(const QString& line)
{
    return ReadVolume(line, CurrentBase);
}

bool ReadLineShowMessage(const QString& line)
{
    return ReadFlag(line, CurrentBase, ShowMessageOffset);
}

TRepeatKind ReadLineRepeatKind(const QString& line)
{
    return ReadRepeatKind(line, CurrentBase);
}

QString ReadLineLabel(const QString& line)
{
    return UnescapeLineBreaks(TagText(line, LabelOpen, LabelClose).toString());
}

QString ReadLineSound(const QString& line)
{
    return TagText(line, SoundOpen, SoundClose).toString();
}

LocalSeconds ReadLineSkipDateTime(const QString& line, const Clock& clock)
{
    return ReadSkipDateTime(line, clock);
}

namespace {

/// Reads the fields both layouts keep in the flag block.
void ReadFlagBlock(TAlarmRecord& alarm, QStringView line, int base)
{
    alarm.Enabled = ReadFlag(line, base, EnabledOffset);
    alarm.RepeatKind = ReadRepeatKind(line, base);
    alarm.Snooze = ReadFlag(line, base, SnoozeOffset);
    alarm.Wakeup = ReadFlag(line, base, WakeupOffset);
    alarm.MonitorOn = ReadFlag(line, base, MonitorOnOffset);
    alarm.VolumeOn = ReadFlag(line, base, VolumeOnOffset);
    alarm.Volume = ReadVolume(line, base);
    alarm.ShowMessage = ReadFlag(line, base, ShowMessageOffset);
    alarm.SoundLoop = ReadFlag(line, base, SoundLoopOffset);
    alarm.Days = DaysOfText(Slice(line, base + DaysOffset, 7));
}

} // namespace

TAlarmRecord DecodeAlarmLine(const QString& line, const Clock& clock)
{
    TAlarmRecord alarm;
    alarm.Date = ReadLineDate(line, clock);
    alarm.Time = ReadLineTime(line, clock);
    ReadFlagBlock(alarm, line, CurrentBase);
    alarm.Label = ReadLineLabel(line);
    alarm.Sound = ReadLineSound(line);
    alarm.SkipDateTime = ReadSkipDateTime(line, clock);
    return alarm;
}

bool IsAlarmLine(const QString& line)
{
    // Date, time, flags and volume: what the writers put there, and the signs a hand-edited
    // number may carry.
    const auto numbersUpTo = [&line](qsizetype end) {
        return line.size() >= end && std::all_of(line.cbegin(), line.cbegin() + end, [](QChar c) {
                   return (c >= u'0' && c <= u'9') || c == u' ' || c == u'+' || c == u'-';
               });
    };
    constexpr qsizetype LabelAt = CurrentBase + 17;
    if (line.indexOf(LabelOpen) >= 0)
        return numbersUpTo(LabelAt) && QStringView(line).sliced(LabelAt).startsWith(LabelOpen);
    // The older layout, or a current line cut before its label: the readers still find its
    // time and flags.
    return numbersUpTo(LegacyBase + RepeatKindOffset);
}

TAlarmRecord DecodeLegacyAlarmLine(const QString& line, const Clock& clock)
{
    TAlarmRecord alarm;
    alarm.Time = ReadLegacyTime(line);
    ReadFlagBlock(alarm, line, LegacyBase);
    alarm.Label = UnescapeLineBreaks(TrimBlanks(Slice(line, 27, 300)));
    // The fixed columns count UTF-16 units, so they may cut a character in two.
    ReplaceUnpairedSurrogates(alarm.Label);
    const qsizetype soundEnd = line.indexOf(QStringLiteral("<Alarm"));
    const qsizetype soundStart = 326;
    if (line.size() > soundStart) {
        const qsizetype end = soundEnd < 0 ? line.size() : soundEnd;
        if (end > soundStart)
            alarm.Sound = TrimBlanks(QStringView(line).mid(soundStart, end - soundStart));
    }
    ReplaceUnpairedSurrogates(alarm.Sound);
    alarm.SkipDateTime = ReadSkipDateTime(line, clock);
    return alarm;
}

QString EncodeAlarmLine(const TAlarmRecord& alarm)
{
    QString line;
    line.reserve(64 + alarm.Label.size() + alarm.Sound.size());
    line += alarm.Date == LocalSeconds{} ? QStringLiteral("00000000") : FormatDateText(alarm.Date);
    line += FormatTimeText(alarm.Time);
    line += FlagChar(alarm.Enabled);
    line += FlagChar(alarm.Snooze);
    line += FlagChar(alarm.Wakeup);
    for (const bool day : alarm.Days)
        line += FlagChar(day);
    line += FlagChar(alarm.MonitorOn);
    line += FlagChar(alarm.SoundLoop);
    line += FlagChar(alarm.VolumeOn);
    line += (QString::number(alarm.Volume) + QStringLiteral("   ")).left(3);
    line += FlagChar(alarm.ShowMessage);
    line += QString::number(std::min<int>(alarm.RepeatKind, 9));
    line += LabelOpen + StoredLabel(alarm.Label) + LabelClose;
    const QString sound = TrimBlanks(alarm.Sound);
    if (!sound.isEmpty())
        line += SoundOpen + sound + SoundClose;
    if (alarm.SkipDateTime != LocalSeconds{})
        line += SkipOpen + FormatDateTimeText(alarm.SkipDateTime) + SkipClose;
    return line;
}

bool NormalizeAlarmList(QStringList& lines, const Clock& clock)
{
    const LocalSeconds now = clock.Now();
    // The whole list decides, not its first line: after a save the first line may be a blank
    // or damaged one, and taking such a list for an old one would turn every alarm in it into
    // nonsense. A current line is never read as an old one, nor blank lines as a list.
    const bool legacy =
        std::none_of(lines.cbegin(), lines.cend(),
                     [](const QString& line) { return line.contains(LabelOpen); }) &&
        std::any_of(lines.cbegin(), lines.cend(),
                    [](const QString& line) { return !line.trimmed().isEmpty(); });
    if (legacy) {
        for (QString& line : lines)
            line = EncodeAlarmLine(DecodeLegacyAlarmLine(line, clock));
        for (QString& line : lines) {
            const QString sound = ReadLineSound(line);
            for (const TSoundNameUpgrade& upgrade : SoundNameUpgrades) {
                if (sound == QStringView(upgrade.OldName)) {
                    TAlarmRecord alarm = DecodeAlarmLine(line, clock);
                    alarm.Sound = QString::fromUtf16(upgrade.NewName);
                    line = EncodeAlarmLine(alarm);
                    break;
                }
            }
        }
    }
    for (QString& line : lines) {
        const LocalSeconds skip = ReadLineSkipDateTime(line, clock);
        if (skip != LocalSeconds{} && skip <= now) {
            TAlarmRecord alarm = DecodeAlarmLine(line, clock);
            alarm.SkipDateTime = {};
            line = EncodeAlarmLine(alarm);
        }
    }
    return legacy;
}
