/*
 * Builds the alarm list at start-up: the stored alarms come first, and only on a first start whose
 * stored list is empty are four built-in samples encoded as alarm lines and put in their place.
 * The first-start mark is written before that choice, so a start that cannot write the mark gets
 * no samples. Label translation compares a label with the program's own labels in the old
 * language, including the default label with a number after it, and gives the new language's text
 * for any match.
 */
#include "app/SampleAlarms.h"

#include "alarms/AlarmLine.h"
#include "alarms/AlarmSchedule.h"
#include "app/AlarmListStorage.h"
#include "app/AppIniClass.h"
#include "lang/VelLanguages.h"
#include "support/VelLib.h"

using namespace std::chrono;

namespace {

// One built-in alarm; Days holds seven characters with '1' for each day it repeats on, and Label
// is the English default of LabelId.
struct TSample
{
    int Hour;
    int Minute;
    TRepeatKind Kind;
    const char* Days;
    bool Enabled;
    bool Wakeup;
    bool MonitorOn;
    int LabelId;
    const char* Label;
    const char* Sound;
};

constexpr TSample Samples[] = {
    {8, 0, rkWeekly, "0111110", true, true, true, 41, "Good morning!", "Flute"},
    {9, 0, rkWeekly, "1000001", true, true, true, 41, "Good morning!", "Piano"},
    {22, 0, rkWeekly, "1111100", false, false, false, 174, "Bedtime", "Twinkle"},
    {23, 40, rkYearly, "0000000", true, true, true, 97, "Happy New Year!", "Christmas"},
};

} // namespace

QStringList FirstStartSampleAlarms(int volume, const TSoundExists& soundExists)
{
    QStringList lines;
    for (const TSample& sample : Samples) {
        TAlarmRecord alarm;
        alarm.Time = hours(sample.Hour) + minutes(sample.Minute);
        alarm.RepeatKind = sample.Kind;
        // Only '1' switches a day on, so the yearly sample's "0000000" sets no day at all.
        for (int k = 0; k < 7; ++k)
            alarm.Days[k] = sample.Days[k] == '1';
        alarm.Enabled = sample.Enabled;
        alarm.Snooze = true;
        alarm.Wakeup = sample.Wakeup;
        alarm.MonitorOn = sample.MonitorOn;
        alarm.SoundLoop = true;
        alarm.VolumeOn = true;
        alarm.ShowMessage = true;
        alarm.Volume = volume;
        // Only the yearly sample gets a date, 31 December; the weekly ones keep the record's
        // default date.
        if (sample.Kind == rkYearly)
            alarm.Date = local_days(year(2000) / 12 / 31);
        alarm.Label = Lang().Translate(sample.LabelId, QString::fromLatin1(sample.Label));
        const QString sound = QString::fromLatin1(sample.Sound);
        // A sound whose file is missing leaves Sound at the record's default instead of naming a
        // file that cannot play.
        if (soundExists(sound))
            alarm.Sound = sound;
        lines.append(EncodeAlarmLine(alarm));
    }
    return lines;
}

bool MarkFirstStart(TAppIni& appIni)
{
    if (appIni.Read(Setting::FirstStarted))
        return false;
    // The write answers whether the file took it; the in-memory value alone would say yes
    // even in a read-only folder.
    return appIni.Write(Setting::FirstStarted, true);
}

bool LoadAlarmsAtStartUp(TAlarmSchedule& schedule, TAppIni& appIni, int volume,
                         const TSoundExists& soundExists)
{
    // The stored list goes in first, so the count tested below is the count of stored alarms.
    schedule.Alarms().ReplaceAll(LoadAlarmList(appIni, schedule.GetClock()));
    // The mark is written on every start where it is absent, also when stored alarms exist; a user
    // who already had alarms therefore never gets samples on a later start.
    const bool firstStart = MarkFirstStart(appIni);
    if (firstStart && schedule.Alarms().Count() == 0)
        schedule.Alarms().ReplaceAll(FirstStartSampleAlarms(volume, soundExists));
    // The refresh follows both replacements, so the samples are refreshed as well.
    schedule.RefreshAlarms();
    if (schedule.Alarms().Count() > 0)
        schedule.SelectLine(0);
    return firstStart;
}

TProgramLabels CurrentProgramLabels(const TVelLang& lang)
{
    return {lang.Translate(27, QStringLiteral("Alarm")),
            lang.Translate(41, QStringLiteral("Good morning!")),
            lang.Translate(174, QStringLiteral("Bedtime")),
            lang.Translate(97, QStringLiteral("Happy New Year!"))};
}

QString TranslateProgramLabel(const QString& label, const TProgramLabels& from,
                              const TProgramLabels& to)
{
    // An empty text in the old language would claim every empty label.
    const auto same = [&label](const QString& text) { return !text.isEmpty() && label == text; };
    // Sample labels are tried before the default label; a label equal to several of the old texts
    // gets the translation of the first one matched.
    if (same(from.GoodMorning))
        return to.GoodMorning;
    if (same(from.Bedtime))
        return to.Bedtime;
    if (same(from.HappyNewYear))
        return to.HappyNewYear;
    if (same(from.DefaultLabel))
        return to.DefaultLabel;
    // With from.DefaultLabel "Alarm", a split of "Alarm 3" into Base "Alarm" and Number 3 leaves
    // "3" after the base and one character; that equals QString::number(3), so the result is
    // to.DefaultLabel, a blank and "3".
    const TTrailingNumber split = SplitTrailingNumber(label);
    // Only the number as the program writes it: "Alarm 007" or "Alarm +3" was typed by hand.
    if (!from.DefaultLabel.isEmpty() && split.Base == from.DefaultLabel && split.Number > 0 &&
        label.mid(split.Base.size() + 1) == QString::number(split.Number))
        return to.DefaultLabel + u' ' + QString::number(split.Number);
    return label;
}
