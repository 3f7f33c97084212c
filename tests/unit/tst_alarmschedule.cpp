/*
 * Drives TAlarmSchedule, its alarm list model and the sort helpers through a settable clock and
 * two fake waitable timers that record every arming. The alarm list is saved to an ini file in a
 * fresh temporary directory. Each test fills the list with lines built by AlarmSketch, then calls
 * RefreshAlarms or an action. It then checks the next occurrences, the due line, the moments and
 * resume flags the timers were armed with, the saved and sorted lines, and the model's signals.
 * init fixes a UK English locale so that day names and Monday as first weekday are known, and the
 * final two tests trace daylight-saving nights through local and UTC moments.
 */
#include "TestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/TimeFormat.h"
#include "alarms/AlarmSort.h"
#include "alarms/AlarmTexts.h"
#include "app/AlarmListStorage.h"
#include "app/AppIniClass.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace std::chrono;

namespace {

/// An alarm for the tables: daily at 07:00, enabled, no wake-up, label "Alarm", unless told.
class AlarmSketch
{
public:
    AlarmSketch()
    {
        fAlarm.RepeatKind = rkDaily;
        fAlarm.Time = hours(7);
        fAlarm.Wakeup = false;
        fAlarm.Label = QStringLiteral("Alarm");
    }
    AlarmSketch& Kind(TRepeatKind kind)
    {
        fAlarm.RepeatKind = kind;
        return *this;
    }
    // Replaces the hour and keeps the minutes, since floor<minutes>(Time) % hours(1) is the
    // minutes past the hour. So 07:30 with Hour(9) gives 09:30, and any seconds are dropped.
    AlarmSketch& Hour(int hour)
    {
        fAlarm.Time = hours(hour) + floor<minutes>(fAlarm.Time) % hours(1);
        return *this;
    }
    AlarmSketch& Minute(int minute)
    {
        // Keeps the whole hours and replaces the rest, so 09:30 with Minute(15) gives 09:15.
        fAlarm.Time = floor<hours>(fAlarm.Time) + minutes(minute);
        return *this;
    }
    AlarmSketch& Enabled(bool enabled)
    {
        fAlarm.Enabled = enabled;
        return *this;
    }
    AlarmSketch& Wakeup(bool wakeup)
    {
        fAlarm.Wakeup = wakeup;
        return *this;
    }
    AlarmSketch& Label(const QString& label)
    {
        fAlarm.Label = label;
        return *this;
    }
    // Reads exactly seven characters, so the string needs at least seven. Index 0 is Sunday, and
    // only '1' sets a day.
    AlarmSketch& Days(const char* days)
    {
        for (int k = 0; k < 7; ++k)
            fAlarm.Days[k] = days[k] == '1';
        return *this;
    }
    AlarmSketch& Date(LocalSeconds date)
    {
        fAlarm.Date = date;
        return *this;
    }
    AlarmSketch& Sound(const QString& sound)
    {
        fAlarm.Sound = sound;
        return *this;
    }
    AlarmSketch& Skip(LocalSeconds skip)
    {
        fAlarm.SkipDateTime = skip;
        return *this;
    }
    const TAlarmRecord& Record() const { return fAlarm; }

private:
    TAlarmRecord fAlarm;
};

QString Line(const AlarmSketch& sketch)
{
    return EncodeAlarmLine(sketch.Record());
}

// Empty moments print as "none", so a missing moment gives a readable QCOMPARE mismatch.
QString Text(LocalSeconds moment)
{
    return moment == LocalSeconds{} ? QStringLiteral("none") : IsoDateTimeText(moment);
}

QStringList OccurrenceTexts(const std::vector<TNextAlarmEntry>& entries)
{
    QStringList texts;
    for (const TNextAlarmEntry& entry : entries)
        texts << Text(entry.Occurrence);
    return texts;
}

// Comparing labels gives a readable failure message where whole lines would not.
QStringList Labels(const QStringList& lines)
{
    QStringList labels;
    for (const QString& line : lines)
        labels << ReadLineLabel(line);
    return labels;
}

} // namespace

class TestAlarmSchedule : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> fDir;
    // Each init replaces the directory and the ini file inside it, so no saved list carries over
    // from one test to the next.
    std::unique_ptr<TAppIni> fIni;
    TSettableClock fClock;
    // Each fake keeps the arguments of every arming in Armed, oldest first; Last() gives the
    // latest one.
    TFakeWaitableTimer fAlarmTimer;
    TFakeWaitableTimer fWakeTimer;
    // Declared after the clock and timers it is given, so it is destroyed before them; cleanup
    // resets it even earlier.
    std::unique_ptr<TAlarmSchedule> fSchedule;

    // Replaces the whole model content. It does not refresh the schedule, so tests call
    // RefreshAlarms where they need occurrences and timers recomputed.
    void SetLines(const QStringList& lines) { fSchedule->Alarms().ReplaceAll(lines); }
    QStringList Lines() const { return fSchedule->Alarms().Lines(); }

private slots:
    void init()
    {
        // A fixed locale makes the short day names ("Mon, Wed") and the first weekday (Monday)
        // known. SetFormatSettings must follow so the formatting helpers pick the locale up.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        SetFormatSettings(ReadTimeFormat(QLocale()));
        fDir = std::make_unique<QTemporaryDir>();
        fIni = std::make_unique<TAppIni>();
        fIni->SetFileName(fDir->filePath(QStringLiteral("Data.ini")));
        fAlarmTimer.Armed.clear();
        fWakeTimer.Armed.clear();
        fSchedule = std::make_unique<TAlarmSchedule>(AlarmListSaver(*fIni), fClock, fAlarmTimer,
                                                     fWakeTimer);
    }
    void cleanup()
    {
        // The schedule goes first, while the ini file and directory it was built with still exist.
        fSchedule.reset();
        QLocale::setDefault(QLocale::c());
        SetFormatSettings(ReadTimeFormat(QLocale()));
    }

    void aDailyAlarmListsItsNextThreeDaysAndArmsBothTimers()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 8, 0));
        // At 08:00 today's 07:00 has passed, so the three entries start tomorrow.
        SetLines({Line(AlarmSketch().Wakeup(true))});
        fSchedule->RefreshAlarms();
        QCOMPARE(
            OccurrenceTexts(fSchedule->NextAlarms()),
            (QStringList{"2026-03-10T07:00:00", "2026-03-11T07:00:00", "2026-03-12T07:00:00"}));
        QCOMPARE(fSchedule->DueAlarmIndex(), 0);
        // Both timers are parked a year ahead first, then armed.
        QCOMPARE(fAlarmTimer.Armed.size(), std::size_t(2));
        // The park comes first, at the same local time one year on from the clock.
        QCOMPARE(Text(fAlarmTimer.Armed[0].Moment), Text(LocalAt(2027, 3, 9, 8, 0)));
        QCOMPARE(Text(fAlarmTimer.Last().Moment), Text(LocalAt(2026, 3, 10, 7, 0)));
        QCOMPARE(fAlarmTimer.Last().Resume, false);
        // A wake-up alarm arms the wake timer 10 seconds before the alarm, with Resume true; the
        // alarm timer itself is armed without Resume.
        QCOMPARE(Text(fWakeTimer.Last().Moment), Text(LocalAt(2026, 3, 10, 6, 59, 50)));
        QCOMPARE(fWakeTimer.Last().Resume, true);
        // With an alarm ahead, the tray shows the main icon and uses the first entry's text as its
        // hint.
        QCOMPARE(fSchedule->TrayIconName(), QStringLiteral("MAINICON"));
        QCOMPARE(fSchedule->TrayHint(), fSchedule->NextAlarms().front().Text);
    }

    void occurrencesOfSeveralAlarmsInterleave()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 7, 0));
        // The one-time alarm is listed first but rings later in the day than the daily one.
        SetLines({Line(AlarmSketch()
                           .Kind(rkOneTime)
                           .Hour(9)
                           .Label(QStringLiteral("Once"))
                           .Date(LocalAt(2026, 3, 9))),
                  Line(AlarmSketch().Hour(8).Label(QStringLiteral("Daily")))});
        fSchedule->RefreshAlarms();
        // Sorted by time of day: the daily alarm is now the first line.
        QCOMPARE(Labels(Lines()), (QStringList{"Daily", "Once"}));
        QCOMPARE(
            OccurrenceTexts(fSchedule->NextAlarms()),
            (QStringList{"2026-03-09T08:00:00", "2026-03-09T09:00:00", "2026-03-10T08:00:00"}));
        QCOMPARE(fSchedule->NextAlarms()[1].LineIndex, 1);
        QCOMPARE(fSchedule->NextAlarms()[2].LineIndex, 0);
        QCOMPARE(fSchedule->DueAlarmIndex(), 0);
        // No alarm may wake the computer: the wake timer stays parked.
        QCOMPARE(fWakeTimer.Armed.size(), std::size_t(1));
        QCOMPARE(Text(fWakeTimer.Last().Moment), Text(LocalAt(2027, 3, 9, 7, 0)));
    }

    void onlyDisabledAlarmsScheduleNothing()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 7, 0));
        // The first line may wake but is disabled, so it arms nothing.
        SetLines({Line(AlarmSketch().Enabled(false).Wakeup(true)), Line(AlarmSketch().Hour(9).Enabled(false))});
        fSchedule->RefreshAlarms();
        QVERIFY(fSchedule->NextAlarms().empty());
        // With nothing enabled there is no due line (-1), the hint falls back to "Dawnbell" and
        // the stop icon shows. Each timer is armed once, with the year-ahead park only.
        QCOMPARE(fSchedule->DueAlarmIndex(), -1);
        QCOMPARE(fSchedule->TrayHint(), QStringLiteral("Dawnbell"));
        QCOMPARE(fSchedule->TrayIconName(), QStringLiteral("ZTRAYSTOP"));
        QCOMPARE(fAlarmTimer.Armed.size(), std::size_t(1));
        QCOMPARE(Text(fAlarmTimer.Last().Moment), Text(LocalAt(2027, 3, 9, 7, 0)));
        QCOMPARE(fWakeTimer.Armed.size(), std::size_t(1));
    }

    void theWakeTimerFollowsTheFirstAlarmThatMayWake()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 8, 0));
        // The clock reads 08:00 on the 9th, so A and B next ring on the 10th.
        SetLines({Line(AlarmSketch().Hour(7).Label(QStringLiteral("A"))),
                  Line(AlarmSketch().Hour(7).Minute(30).Label(QStringLiteral("B"))),
                  Line(AlarmSketch()
                           .Kind(rkOneTime)
                           .Hour(6)
                           .Wakeup(true)
                           .Label(QStringLiteral("C"))
                           .Date(LocalAt(2026, 3, 12)))});
        fSchedule->RefreshAlarms();
        // In time order A, B, A, B and then C, the fifth occurrence.
        QCOMPARE(Text(fAlarmTimer.Last().Moment), Text(LocalAt(2026, 3, 10, 7, 0)));
        // NextAlarms keeps only three entries, yet the wake timer still finds C beyond them: 06:00
        // on the 12th less 10 seconds.
        QCOMPARE(Text(fWakeTimer.Last().Moment), Text(LocalAt(2026, 3, 12, 5, 59, 50)));
        QCOMPARE(fWakeTimer.Last().Resume, true);
        QCOMPARE(fSchedule->NextAlarms().size(), std::size_t(3));
    }

    void theEntryTextNamesLabelAndSound()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        // The callback maps the stored sound to the name shown; here it appends "!".
        fSchedule->SetSoundDisplayName(
            [](const QString& sound) { return sound + QStringLiteral("!"); });
        SetLines({Line(AlarmSketch().Label(QStringLiteral("Get\r\nup")).Sound(QStringLiteral("Flute"))),
                  Line(AlarmSketch().Hour(8).Label(QStringLiteral("Quiet")))});
        fSchedule->RefreshAlarms();
        const LocalSeconds seven = LocalAt(2026, 3, 9, 7, 0);
        // The CRLF in the label shows as a single space, and the sound follows after " / ". The
        // second alarm has no sound, so only its label is shown.
        QCOMPARE(fSchedule->NextAlarms()[0].Text,
                 NextAlarmText(seven) + QStringLiteral(" - Get up / Flute!"));
        QCOMPARE(fSchedule->NextAlarms()[1].Text,
                 NextAlarmText(LocalAt(2026, 3, 9, 8, 0)) + QStringLiteral(" - Quiet"));
    }

    void theRefreshLeavesTheEditedRecordAlone()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        TAlarmRecord edited;
        edited.Label = QStringLiteral("Being edited");
        edited.Enabled = false;
        // CurrentAlarm is the record being edited. Neither a refresh nor toggling a line's enabled
        // flag may overwrite it.
        fSchedule->CurrentAlarm = edited;
        SetLines({Line(AlarmSketch().Label(QStringLiteral("Other")))});
        fSchedule->RefreshAlarms();
        fSchedule->SelectLine(0);
        fSchedule->actEnableExecute();
        QCOMPARE(fSchedule->CurrentAlarm, edited);
    }

    void theRefreshSavesTheSortedList()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        const QStringList lines{Line(AlarmSketch().Hour(9)), Line(AlarmSketch().Hour(8))};
        SetLines(lines);
        fSchedule->RefreshAlarms();
        // A second TAppIni on the same file shows what was written to disk under "Alarms": the two
        // lines in sorted order.
        TAppIni reread;
        reread.SetFileName(fIni->FileName());
        QCOMPARE(reread.ReadList(QStringLiteral("Alarms")), (QStringList{lines[1], lines[0]}));
    }

    void nothingHappensOnceTerminating()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        SetLines({Line(AlarmSketch())});
        // Once terminating, RefreshAlarms neither arms a timer nor emits Refreshed.
        fSchedule->SetTerminating(true);
        QSignalSpy refreshed(fSchedule.get(), &TAlarmSchedule::Refreshed);
        fSchedule->RefreshAlarms();
        QVERIFY(fAlarmTimer.Armed.empty());
        QCOMPARE(refreshed.count(), 0);
    }

    void skipNextAlarmTogglesTheSkip()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        SetLines({Line(AlarmSketch())});
        fSchedule->RefreshAlarms();
        fSchedule->SelectLine(0);
        // Skipping stores the line's next occurrence, today at 07:00. The first entry and the
        // alarm timer then move to tomorrow.
        fSchedule->actSkipNextAlarmExecute();
        QCOMPARE(Text(ReadLineSkipDateTime(Lines()[0], fClock)), Text(LocalAt(2026, 3, 9, 7, 0)));
        QCOMPARE(Text(fSchedule->NextAlarms().front().Occurrence),
                 Text(LocalAt(2026, 3, 10, 7, 0)));
        QCOMPARE(Text(fAlarmTimer.Last().Moment), Text(LocalAt(2026, 3, 10, 7, 0)));
        QVERIFY(fSchedule->UpdateAlarmActions().SkipNextAlarmChecked);

        // A second skip on the same line clears it again, and today's 07:00 is next once more.
        fSchedule->actSkipNextAlarmExecute();
        QCOMPARE(ReadLineSkipDateTime(Lines()[0], fClock), LocalSeconds{});
        QCOMPARE(Text(fSchedule->NextAlarms().front().Occurrence), Text(LocalAt(2026, 3, 9, 7, 0)));
        QVERIFY(!fSchedule->UpdateAlarmActions().SkipNextAlarmChecked);
    }

    void skipNextAlarmOnADisabledAlarmSetsNoSkip()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        SetLines({Line(AlarmSketch().Enabled(false))});
        fSchedule->SelectLine(0);
        // The selected line is disabled and no refresh has run, so the skip stays empty.
        fSchedule->actSkipNextAlarmExecute();
        QCOMPARE(ReadLineSkipDateTime(Lines()[0], fClock), LocalSeconds{});
    }

    void enablingTogglesAndDropsThePendingSkip()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        SetLines({Line(AlarmSketch().Skip(LocalAt(2026, 3, 9, 7, 0)))});
        fSchedule->SelectLine(0);
        QSignalSpy dismissed(fSchedule.get(), &TAlarmSchedule::DismissAlarmRequested);
        // Disabling a line asks once to dismiss a ringing alarm, clears its pending skip and
        // leaves no due line. The skip action then turns unavailable, while the enable action
        // stays usable.
        fSchedule->actEnableExecute();
        QCOMPARE(dismissed.count(), 1);
        QVERIFY(!ReadLineEnabled(Lines()[0]));
        QCOMPARE(ReadLineSkipDateTime(Lines()[0], fClock), LocalSeconds{});
        QCOMPARE(fSchedule->DueAlarmIndex(), -1);
        QCOMPARE(fSchedule->UpdateAlarmActions(),
                 (TAlarmActionsState{.EnableEnabled = true,
                                     .EnableChecked = false,
                                     .SkipNextAlarmEnabled = false,
                                     .SkipNextAlarmChecked = false,
                                     .ItemCommandsEnabled = true}));

        // Enabling again does not bring back the dropped skip, so today's 07:00 is armed.
        fSchedule->actEnableExecute();
        QVERIFY(ReadLineEnabled(Lines()[0]));
        QCOMPARE(Text(fAlarmTimer.Last().Moment), Text(LocalAt(2026, 3, 9, 7, 0)));
    }

    void commandsWithoutASelectionDoNothing()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        const QStringList lines{Line(AlarmSketch())};
        SetLines(lines);
        QSignalSpy refreshed(fSchedule.get(), &TAlarmSchedule::Refreshed);
        // No line has been selected, so both commands return without refreshing or changing a
        // line, and the action state keeps all its defaults.
        fSchedule->actEnableExecute();
        fSchedule->actSkipNextAlarmExecute();
        QCOMPARE(refreshed.count(), 0);
        QCOMPARE(Lines(), lines);
        QCOMPARE(fSchedule->SelectedAlarmLine(), QString());
        QCOMPARE(fSchedule->UpdateAlarmActions(), TAlarmActionsState{});
    }

    // Each row gives the arrange code, the lines, and the expected order as indices into those
    // lines. The codes are 0 time ascending, 1 time descending, 2 and 3 label, 4 and 5 next alarm;
    // any other value keeps the list as it is.
    void sortOrders_data()
    {
        QTest::addColumn<int>("arrangeBy");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("order");
        const QStringList times{Line(AlarmSketch().Hour(9).Label(QStringLiteral("nine"))),
                                Line(AlarmSketch().Hour(7).Label(QStringLiteral("seven"))),
                                Line(AlarmSketch().Hour(8).Label(QStringLiteral("eight")))};
        QTest::addRow("time ascending") << 0 << times << QList<int>{1, 2, 0};
        QTest::addRow("time descending") << 1 << times << QList<int>{0, 2, 1};
        QTest::addRow("an unknown order keeps the list") << 9 << times << QList<int>{0, 1, 2};

        const QStringList sameTime{
            Line(AlarmSketch().Kind(rkWeekly).Label(QStringLiteral("weekly Sat")).Days("0000001")),
            Line(AlarmSketch().Kind(rkDaily).Label(QStringLiteral("daily"))),
            Line(AlarmSketch().Kind(rkWeekly).Label(QStringLiteral("weekly Mon")).Days("0100000")),
            Line(AlarmSketch().Kind(rkWeekly).Label(QStringLiteral("weekly Sun")).Days("1000000"))};
        // All four ring at 07:00. The daily alarm comes first, then the weekly ones by their day
        // in a Monday-first week, giving Mon, Sat, Sun.
        QTest::addRow("equal times by kind, then by weekday in the week's order")
            << 0 << sameTime << QList<int>{1, 2, 0, 3};

        const QStringList labels{Line(AlarmSketch().Hour(9).Label(QStringLiteral("b"))),
                                 Line(AlarmSketch().Hour(8).Label(QStringLiteral("Zed"))),
                                 Line(AlarmSketch().Hour(9).Label(QStringLiteral("a"))),
                                 Line(AlarmSketch().Hour(7).Label(QStringLiteral("b")))};
        // "Zed" sorts before "a". The two "b" lines are ordered by time, 07:00 first, in both
        // directions.
        QTest::addRow("label ascending puts upper case first and equal labels by time")
            << 2 << labels << QList<int>{1, 2, 3, 0};
        QTest::addRow("label descending still orders equal labels by ascending time")
            << 3 << labels << QList<int>{3, 0, 2, 1};

        const QStringList next{
            Line(AlarmSketch().Hour(6).Enabled(false).Label(QStringLiteral("off six"))),
            Line(AlarmSketch().Hour(12).Label(QStringLiteral("noon"))),
            Line(AlarmSketch().Hour(20).Enabled(false).Label(QStringLiteral("off twenty"))),
            Line(AlarmSketch().Hour(11).Label(QStringLiteral("eleven tomorrow"))),
            Line(AlarmSketch().Hour(13).Label(QStringLiteral("one pm")).Skip(LocalAt(2026, 3, 9, 13, 0)))};
        // At 11:30 on 9 March, noon rings today, "eleven tomorrow" rings tomorrow at 11:00, and
        // "one pm" rings tomorrow at 13:00 because today's ring is skipped. The disabled lines
        // follow by time of day.
        QTest::addRow("next alarm ascending: enabled by next occurrence, then disabled by time")
            << 4 << next << QList<int>{1, 3, 4, 0, 2};
        // Descending reverses the enabled alarms and, separately, the disabled ones (20:00 before
        // 06:00), but disabled lines stay last.
        QTest::addRow("next alarm descending still lists enabled alarms first")
            << 5 << next << QList<int>{4, 3, 1, 2, 0};
    }
    void sortOrders()
    {
        QFETCH(int, arrangeBy);
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, order);
        fClock.SetLocal(LocalAt(2026, 3, 9, 11, 30));
        QStringList expected;
        for (const int index : order)
            expected << lines.at(index);
        // Labels are compared first for a readable failure, then the exact lines.
        QCOMPARE(Labels(SortedAlarmLines(lines, arrangeBy, fClock)), Labels(expected));
        QCOMPARE(SortedAlarmLines(lines, arrangeBy, fClock), expected);
    }

    void comparatorsAgreeWithTheSort()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 11, 30));
        const QString early = Line(AlarmSketch().Hour(7).Label(QStringLiteral("b")));
        const QString late = Line(AlarmSketch().Hour(8).Label(QStringLiteral("a")));
        // The comparators answer like a three-way compare, and the descending code flips the sign.
        QVERIFY(TimeOrder(early, late, 0, fClock) < 0);
        QVERIFY(TimeOrder(early, late, 1, fClock) > 0);
        QCOMPARE(TimeOrder(early, early, 0, fClock), 0);
        QVERIFY(LabelOrder(early, late, 2, fClock) > 0);
        // At 11:30 both alarms next ring tomorrow, and 07:00 comes before 08:00.
        QVERIFY(NextAlarmOrder(early, late, 4, fClock) < 0);
        const QString off = Line(AlarmSketch().Hour(6).Enabled(false));
        // A disabled line sorts after an enabled one even under the descending code 5.
        QVERIFY(NextAlarmOrder(off, late, 5, fClock) > 0);
    }

    void daySortKeyFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("sundayKey");
        QTest::addRow("Sunday first") << QLocale(QLocale::English, QLocale::UnitedStates) << 10;
        QTest::addRow("Monday first") << QLocale(QLocale::English, QLocale::UnitedKingdom) << 70;
    }
    void daySortKeyFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, sundayKey);
        QLocale::setDefault(locale);
        SetFormatSettings(ReadTimeFormat(QLocale()));
        // Each set day adds ten times its place in the locale's week. Sunday is day 1 (key 10) in
        // a Sunday-first week and day 7 (key 70) in a Monday-first week, and all seven days give
        // 10 + 20 + … + 70 = 280 in either case.
        QCOMPARE(DaySortKey(Line(AlarmSketch().Kind(rkWeekly).Days("1000000"))), sundayKey);
        QCOMPARE(DaySortKey(Line(AlarmSketch().Kind(rkWeekly).Days("1111111"))), 280);
        // This hand-written line ends at column 19, so its days field is incomplete and reads as
        // no day, which gives key 0.
        QCOMPARE(DaySortKey(QStringLiteral("0000000007000011101")), 0);
    }

    void sortingKeepsTheSelectionAndLeavesAnOrderedListAlone()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        const QStringList lines{Line(AlarmSketch().Hour(9).Label(QStringLiteral("nine"))),
                                Line(AlarmSketch().Hour(7).Label(QStringLiteral("seven")))};
        SetLines(lines);
        fSchedule->SelectLine(0);
        QSignalSpy reset(&fSchedule->Alarms(), &QAbstractItemModel::modelReset);
        // Sorting moves "seven" to the front. The model is reset once, and the selection follows
        // its line to index 1.
        fSchedule->RefreshAlarms();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(Labels(Lines()), (QStringList{"seven", "nine"}));
        QCOMPARE(fSchedule->SelectedIndex(), 1);
        QCOMPARE(fSchedule->SelectedAlarmLine(), lines[0]);

        // An already sorted list is left as it is, with no second reset.
        fSchedule->RefreshAlarms();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(fSchedule->SelectedIndex(), 1);
    }

    void aModelShowsItsLines()
    {
        fClock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        const QString line =
            Line(AlarmSketch().Kind(rkWeekly).Enabled(false).Label(QStringLiteral("Gym")).Days("0101000"));
        SetLines({line});
        const TAlarmList& model = fSchedule->Alarms();
        QCOMPARE(model.rowCount(), 1);
        // AlarmLineRole gives the raw line, and CheckStateRole reflects the enabled flag. The
        // display text holds the label and the short names of the set days.
        QCOMPARE(model.data(model.index(0), TAlarmList::AlarmLineRole).toString(), line);
        QCOMPARE(model.data(model.index(0), Qt::CheckStateRole).value<Qt::CheckState>(),
                 Qt::Unchecked);
        const QString shown = model.data(model.index(0), Qt::DisplayRole).toString();
        QVERIFY2(shown.contains(QStringLiteral("Gym")) &&
                     shown.contains(QStringLiteral("Mon, Wed")),
                 qPrintable(shown));
        // A row past the end gives an empty QVariant.
        QCOMPARE(model.data(model.index(1), TAlarmList::AlarmLineRole), QVariant());
    }

    void theModelTellsItsViewsOfEveryChange()
    {
        TAlarmList& model = fSchedule->Alarms();
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QString first = Line(AlarmSketch().Label(QStringLiteral("first")));
        const QString second = Line(AlarmSketch().Label(QStringLiteral("second")));
        // Each Append inserts one row. SetLine signals a change only when the row exists and the
        // text actually differs.
        model.Append(first);
        model.Append(second);
        QCOMPARE(inserted.count(), 2);
        model.SetLine(1, first);
        QCOMPARE(changed.count(), 1);
        model.SetLine(1, first);
        model.SetLine(5, second);
        QCOMPARE(changed.count(), 1);
        fSchedule->SelectLine(1);
        // Removing the selected row clears the selection to -1. Removing a row that does not exist
        // emits nothing, and Line on a missing row returns an empty string.
        model.Remove(1);
        model.Remove(7);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.Lines(), QStringList{first});
        QCOMPARE(fSchedule->SelectedIndex(), -1);
        QCOMPARE(model.Line(3), QString());
    }

    // Daylight saving in Berlin, 2026: the clock springs from 02:00 to 03:00 on 29 March and
    // falls back from 03:00 to 02:00 on 25 October. An alarm at 02:30 rings exactly once on
    // either night: when the clock jumps past 02:30 in spring, at the first 02:30 in autumn.
    void aDailyAlarmAtHalfPastTwoRingsOnceOnTheSpringNight()
    {
        SetLines({Line(AlarmSketch().Hour(2).Minute(30).Wakeup(true))});
        // Ten minutes before the gap; 02:30 lies inside the hour the clock skips.
        fClock.SetLocal(LocalAt(2026, 3, 29, 1, 50));
        fSchedule->RefreshAlarms();
        const LocalSeconds armed = fAlarmTimer.Last().Moment;
        QCOMPARE(Text(armed), Text(LocalAt(2026, 3, 29, 2, 30)));
        // The wall clock never shows 02:30 that night: the timer fires when it jumps to 03:00.
        QCOMPARE(LocalToUtc(armed), sys_days(2026y / 3 / 29) + hours(1));
        // The wake timer's local moment, converted to UTC and back, reads 01:59:50, which is still
        // before the gap.
        QCOMPARE(UtcToLocal(LocalToUtc(fWakeTimer.Last().Moment)), LocalAt(2026, 3, 29, 1, 59, 50));
        QCOMPARE(LocalToUtc(fWakeTimer.Last().Moment), LocalToUtc(armed) - seconds(10));

        // At the jump the alarm fires; the refresh after it plans the next night.
        fClock.SetUtc(SysMilliseconds(LocalToUtc(armed)));
        // Setting the clock to the armed UTC moment shows 03:00 on the wall clock.
        QCOMPARE(Text(fClock.Now()), Text(LocalAt(2026, 3, 29, 3, 0)));
        fSchedule->RefreshAlarms();
        QCOMPARE(Text(fAlarmTimer.Last().Moment), Text(LocalAt(2026, 3, 30, 2, 30)));
    }

    void aDailyAlarmAtHalfPastTwoRingsOnceOnTheAutumnNight()
    {
        SetLines({Line(AlarmSketch().Hour(2).Minute(30).Wakeup(true))});
        fClock.SetLocal(LocalAt(2026, 10, 25, 1, 50));
        fSchedule->RefreshAlarms();
        const LocalSeconds armed = fAlarmTimer.Last().Moment;
        QCOMPARE(Text(armed), Text(LocalAt(2026, 10, 25, 2, 30)));
        // The first 02:30 (summer time, UTC+2) is the one that rings.
        QCOMPARE(LocalToUtc(armed), sys_days(2026y / 10 / 25) + minutes(30));
        // In UTC terms, the wake timer stays exactly 10 seconds ahead of the alarm.
        QCOMPARE(LocalToUtc(fWakeTimer.Last().Moment), LocalToUtc(armed) - seconds(10));

        fClock.SetUtc(SysMilliseconds(LocalToUtc(armed)));
        // At the ring, the refresh plans the next night at 02:30.
        fSchedule->RefreshAlarms();
        QCOMPARE(Text(fAlarmTimer.Last().Moment), Text(LocalAt(2026, 10, 26, 2, 30)));

        // A refresh in the repeated hour (02:10 winter time): 02:30 lies ahead on the wall clock
        // but has rung already, so the next night is planned, not a second ring.
        fClock.SetUtc(SysMilliseconds(sys_days(2026y / 10 / 25) + hours(1) + minutes(10)));
        QCOMPARE(Text(fClock.Now()), Text(LocalAt(2026, 10, 25, 2, 10)));
        fSchedule->RefreshAlarms();
        QCOMPARE(Text(fAlarmTimer.Last().Moment), Text(LocalAt(2026, 10, 26, 2, 30)));
        // The listed next occurrence agrees with the armed timer.
        QCOMPARE(Text(fSchedule->NextAlarms().front().Occurrence),
                 Text(LocalAt(2026, 10, 26, 2, 30)));
    }
};

// Runs the tests with a core application only. The moc include provides the meta-object code for
// the Q_OBJECT class defined here.
QTEST_GUILESS_MAIN(TestAlarmSchedule)
#include "tst_alarmschedule.moc"
