#pragma once

#include "support/Clock.h"

#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <cstdint>

// One alarm is one line of text, an AlarmLine; the list of lines is the only store of alarms.
// The readers never fail: every unreadable field falls back to a fixed value, so a damaged
// settings file or backup still loads and every line can be shown, edited and saved again.

enum TRepeatKind : std::uint8_t
{
    rkOneTime = 0,
    rkDaily = 1,
    rkWeekly = 2,
    rkMonthly = 3,
    rkYearly = 4,
};

/// Weekday flags, index 0 = Sunday ... 6 = Saturday.
using TWeekDays = std::array<bool, 7>;
/// A time of day: seconds since midnight, 0 .. 86399.
using TimeOfDay = std::chrono::seconds;

/// One decoded alarm. Date is a local midnight or {} for none; SkipDateTime is a local moment
/// or {} for none.
struct TAlarmRecord
{
    LocalSeconds Date{};
    TimeOfDay Time{};
    bool Enabled = true;
    TRepeatKind RepeatKind = rkOneTime;
    bool Snooze = true;
    bool Wakeup = true;
    bool MonitorOn = true;
    bool VolumeOn = true;
    int Volume = 100;
    bool ShowMessage = true;
    bool SoundLoop = true;
    TWeekDays Days{};
    QString Label;
    QString Sound;
    LocalSeconds SkipDateTime{};

    bool operator==(const TAlarmRecord&) const = default;
};

/// What an unreadable date or time text reads as: the current date or time, or none (0).
enum class TParseFallback
{
    Now,
    Empty
};

/// @return "yyyymmdd" of the moment's date
QString FormatDateText(LocalSeconds moment);
/// @return "hhnnss" of a time of day
QString FormatTimeText(TimeOfDay time);
/// @return "yyyymmddhhnnss" of the moment
QString FormatDateTimeText(LocalSeconds moment);

/// @return the local midnight the "yyyymmdd" text spells, or the fallback (today or none)
LocalSeconds ParseDateText(QStringView text, TParseFallback fallback, const Clock& clock);
/// @return the time of day the "hhnnss" text spells, or the fallback (the current time of day
/// to the second, or 0)
TimeOfDay ParseTimeText(QStringView text, TParseFallback fallback, const Clock& clock);
/// @return the moment "yyyymmddhhnnss" spells; date and time part each fall back on their own
LocalSeconds ParseDateTimeText(QStringView text, TParseFallback fallback, const Clock& clock);

// Field readers of the current layout. Each reads one field of a line and nothing else.
LocalSeconds ReadLineDate(const QString& line, const Clock& clock);
TimeOfDay ReadLineTime(const QString& line, const Clock& clock);
bool ReadLineEnabled(const QString& line);
bool ReadLineSnooze(const QString& line);
bool ReadLineWakeup(const QString& line);
QString ReadLineDaysText(const QString& line);
TWeekDays ReadLineDays(const QString& line);
bool ReadLineMonitorOn(const QString& line);
bool ReadLineSoundLoop(const QString& line);
bool ReadLineVolumeOn(const QString& line);
int ReadLineVolume(const QString& line);
bool ReadLineShowMessage(const QString& line);
TRepeatKind ReadLineRepeatKind(const QString& line);
QString ReadLineLabel(const QString& line);
QString ReadLineSound(const QString& line);
LocalSeconds ReadLineSkipDateTime(const QString& line, const Clock& clock);

/// @return whether the text has the shape of an alarm line of either layout (its fixed part of
/// digits and blanks, then the label in the current layout); anything else in a stored list is
/// damage, not an alarm
bool IsAlarmLine(const QString& line);
/// @return the record of a line in the current layout; unreadable fields take their fallbacks
TAlarmRecord DecodeAlarmLine(const QString& line, const Clock& clock);
/// @return the record of a line written by older versions (time in minutes, fixed-width label)
TAlarmRecord DecodeLegacyAlarmLine(const QString& line, const Clock& clock);
/// @return the line of the record, current layout
QString EncodeAlarmLine(const TAlarmRecord& alarm);

struct TSoundNameUpgrade
{
    const char16_t* OldName;
    const char16_t* NewName;
};
/// Built-in sounds renamed since older versions; applied once when an old list is upgraded.
extern const std::array<TSoundNameUpgrade, 7> SoundNameUpgrades;

/// Upgrades a list of the older layout to the current one (renamed sounds included) and
/// removes skips that lie at or before now.
/// @return true when the list was in the older layout and has been rewritten
bool NormalizeAlarmList(QStringList& lines, const Clock& clock);
