/*
 * Turns the alarm list into a schedule. Each refresh sorts the list, saves it now or marks it for
 * later, collects upcoming occurrences of every enabled line, arms the alarm timer for the
 * earliest and the wake timer for the earliest waking one, and builds the next-alarm texts and
 * tray hint. The commands decode the selected line into a record of their own, change it, encode
 * it back through StoreLine and then call RefreshAlarms. Because sorting can move lines, the
 * selection is carried across a sort by the line's text.
 */
#include "alarms/AlarmSchedule.h"

#include "alarms/AlarmSort.h"
#include "alarms/AlarmTexts.h"
#include "alarms/AlarmTimers.h"
#include "alarms/NextOccurrence.h"
#include "support/VelLib.h"

#include <algorithm>
#include <tuple>
#include <utility>

using namespace std::chrono;

// fSelection gets &fAlarms, which is declared earlier and so already constructed; until
// SetSoundDisplayName is called a sound is shown by its stored text.
TAlarmSchedule::TAlarmSchedule(TSaveAlarmList saveList, const Clock& clock,
                               WaitableTimer& alarmTimer, WaitableTimer& wakeTimer, QObject* parent)
    : QObject(parent), fSaveList(std::move(saveList)), fClock(clock), fAlarmTimer(alarmTimer),
      fWakeTimer(wakeTimer), fAlarms(clock), fSelection(&fAlarms),
      fSoundDisplayName([](const QString& sound) { return sound; }), fTrayHint(ProductName())
{
}

QString TAlarmSchedule::TrayIconName() const
{
    // The icon follows whether a line is armed, not whether next-alarm entries exist.
    return fDueAlarmIndex == -1 ? QStringLiteral("ZTRAYSTOP") : QStringLiteral("MAINICON");
}

void TAlarmSchedule::SetSoundDisplayName(std::function<QString(const QString&)> displayName)
{
    fSoundDisplayName = std::move(displayName);
}

void TAlarmSchedule::RefreshAlarms(TListSave save)
{
    if (fTerminating)
        return;
    SortAlarmLines();
    // The flag is reassigned on every refresh, so a Now refresh after a Later one saves the list
    // and clears the pending state.
    fSavePending = save == TListSave::Later;
    if (fSaveList && !fSavePending)
        fSaveList(fAlarms.Lines());

    // Results of the previous refresh are cleared and both timers parked first, so nothing from an
    // older list survives when no occurrence is found.
    fDueAlarmIndex = -1;
    fDueAlarmIndexes.clear();
    // Now is cut to whole seconds in UTC, then made local; the UTC value is also needed by the
    // fall-back check in CollectOccurrences.
    const sys_seconds nowUtc = time_point_cast<seconds>(fClock.NowUtc());
    const LocalSeconds now = UtcToLocal(nowUtc);
    ParkTimer(fAlarmTimer, now);
    ParkTimer(fWakeTimer, now);
    fNextAlarms.clear();

    std::vector<TAlarmItem> items = CollectOccurrences(now, nowUtc);
    // Of alarms due at the same moment the one higher in the list comes first. Only the three
    // earliest occurrences are shown, so only they need putting in order.
    auto earlier = [](const TAlarmItem& a, const TAlarmItem& b) {
        return std::tie(a.Occurrence, a.LineIndex) < std::tie(b.Occurrence, b.LineIndex);
    };
    // The end of the first min(3, size) items: with five items only items[0..2] end up sorted, the
    // other two stay in no set order.
    const auto shown = items.begin() + std::ptrdiff_t(std::min<std::size_t>(3, items.size()));
    std::partial_sort(items.begin(), shown, items.end(), earlier);
    for (auto item = items.begin(); item != shown; ++item)
        fNextAlarms.push_back({NextAlarmEntryText(*item), item->LineIndex, item->Occurrence});
    if (!items.empty()) {
        // After the partial sort the front is the earliest occurrence, and of ties the lowest line
        // index.
        fDueAlarmIndex = items.front().LineIndex;
        ArmTimer(fAlarmTimer, false, items.front().Occurrence);
        // Alarms set for the same moment all ring when it comes, not only the first of them.
        for (const TAlarmItem& item : items) {
            // Every item is scanned, not only the sorted three, since more than three lines may
            // share the earliest moment; sorting the indexes afterwards puts fDueAlarmIndex first.
            if (item.Occurrence == items.front().Occurrence)
                fDueAlarmIndexes.push_back(item.LineIndex);
        }
        std::sort(fDueAlarmIndexes.begin(), fDueAlarmIndexes.end());
    }
    // The wake timer serves the earliest alarm that may wake the computer, shown or not.
    const TAlarmItem* wake = nullptr;
    for (const TAlarmItem& item : items) {
        // Same ordering as the display, so among waking alarms at one moment the line higher in
        // the list wins; unsorted items are scanned too.
        if (item.Wakeup && (wake == nullptr || earlier(item, *wake)))
            wake = &item;
    }
    if (wake != nullptr)
        ArmTimer(fWakeTimer, true, WakeMoment(wake->Occurrence));

    // With nothing scheduled the hint falls back to the product name.
    fTrayHint = fNextAlarms.empty() ? ProductName() : fNextAlarms.front().Text;
    emit Refreshed();
}

void TAlarmSchedule::SavePendingList()
{
    // std::exchange clears the flag even when terminating or a missing callback then blocks the
    // save, so that save is dropped, not retried.
    if (!std::exchange(fSavePending, false) || fTerminating || !fSaveList)
        return;
    fSaveList(fAlarms.Lines());
}

std::vector<TAlarmSchedule::TAlarmItem> TAlarmSchedule::CollectOccurrences(LocalSeconds now,
                                                                           sys_seconds nowUtc) const
{
    std::vector<TAlarmItem> items;
    // Three items per line is the most the loop adds.
    items.reserve(std::size_t(fAlarms.Count()) * 3);
    const QStringList& lines = fAlarms.Lines();
    const bool fellBack = ClockFellBackRecently(nowUtc);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (!ReadLineEnabled(line))
            continue;
        const TRepeatKind kind = ReadLineRepeatKind(line);
        const TWeekDays days = ReadLineDays(line);
        const TimeOfDay time = ReadLineTime(line, fClock);
        const LocalSeconds date = ReadLineDate(line, fClock);
        const LocalSeconds skip = ReadLineSkipDateTime(line, fClock);
        const bool wakeup = ReadLineWakeup(line);

        // A skip still ahead moves the start of the search to the skip moment, so the search
        // begins there instead of at now.
        LocalSeconds first = NextOccurrence(kind, days, time, date, skip > now ? skip : now);
        // In the repeated hour of a fall-back night an occurrence can be ahead by the clock on
        // the wall and yet have rung already, in the first pass of that hour.
        while (fellBack && first != LocalSeconds{} && OccurrencePassed(first, now, nowUtc))
            first = NextOccurrence(kind, days, time, date, first);
        // An empty result from NextOccurrence means no occurrence, and the line adds nothing.
        if (first == LocalSeconds{})
            continue;
        items.push_back({i, first, wakeup});
        // One-time alarms and weekly alarms with no day set add a single item; the others add two
        // more, each searched from the one before, three in all.
        if (kind == rkOneTime || (kind == rkWeekly && days == TWeekDays{}))
            continue;
        const LocalSeconds second = NextOccurrence(kind, days, time, date, first);
        items.push_back({i, second, wakeup});
        items.push_back({i, NextOccurrence(kind, days, time, date, second), wakeup});
    }
    return items;
}

QString TAlarmSchedule::NextAlarmEntryText(const TAlarmItem& item) const
{
    const QString& line = fAlarms.Lines().at(item.LineIndex);
    QString text = NextAlarmText(item.Occurrence) + QStringLiteral(" - ") +
                   ReadLineLabel(line).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    const QString sound = ReadLineSound(line);
    if (!sound.isEmpty())
        text += QStringLiteral(" / ") + fSoundDisplayName(sound);
    return text;
}

void TAlarmSchedule::SortAlarmLines()
{
    // The selected line is captured by text before ReplaceAll resets the model and clears the
    // selection.
    const QString selected = SelectedAlarmLine();
    const QStringList sorted = SortedAlarmLines(fAlarms.Lines(), fArrangeBy, fClock);
    // An unchanged order returns without a reset, so views and selection are left undisturbed.
    if (sorted == fAlarms.Lines())
        return;
    fAlarms.ReplaceAll(sorted);
    // With duplicate lines indexOf finds the first copy; -1 (not found) makes SelectLine clear the
    // selection.
    if (!selected.isEmpty())
        SelectLine(int(sorted.indexOf(selected)));
}

int TAlarmSchedule::SelectedIndex() const
{
    const QModelIndexList rows = fSelection.selectedIndexes();
    // Only the first selected index counts; the list is treated as single-selection.
    return rows.isEmpty() ? -1 : rows.front().row();
}

QString TAlarmSchedule::SelectedAlarmLine() const
{
    return fAlarms.Line(SelectedIndex());
}

void TAlarmSchedule::SelectLine(int index)
{
    if (index < 0 || index >= fAlarms.Count()) {
        fSelection.clearSelection();
        return;
    }
    // ClearAndSelect also makes the row the current index.
    fSelection.setCurrentIndex(fAlarms.index(index), QItemSelectionModel::ClearAndSelect);
}

void TAlarmSchedule::StoreLine(int index, const TAlarmRecord& alarm)
{
    fAlarms.SetLine(index, EncodeAlarmLine(alarm));
}

void TAlarmSchedule::actEnableExecute()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // Emitted before the line changes, so a presented alarm ends before its line is rewritten.
    emit DismissAlarmRequested();
    TAlarmRecord alarm = DecodeAlarmLine(fAlarms.Line(index), fClock);
    alarm.Enabled = !alarm.Enabled;
    // Dropping the skip either way means a re-enabled alarm carries no old skip.
    alarm.SkipDateTime = {};
    StoreLine(index, alarm);
    RefreshAlarms();
}

void TAlarmSchedule::actSkipNextAlarmExecute()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    TAlarmRecord alarm = DecodeAlarmLine(fAlarms.Line(index), fClock);
    // A skip still ahead is taken back; otherwise an enabled alarm takes its next occurrence from
    // now as the skip, and a disabled one, or one with a skip already past, gets none.
    if (alarm.SkipDateTime != LocalSeconds{} && alarm.SkipDateTime > NowToSecond(fClock))
        alarm.SkipDateTime = {};
    else if (alarm.Enabled)
        alarm.SkipDateTime = NextOccurrenceFromNow(alarm, fClock);
    else
        alarm.SkipDateTime = {};
    StoreLine(index, alarm);
    RefreshAlarms();
}

TAlarmActionsState TAlarmSchedule::UpdateAlarmActions() const
{
    TAlarmActionsState state;
    const QString line = SelectedAlarmLine();
    // line is empty when nothing is selected, and every state then stays false.
    if (fAlarms.Count() == 0 || SelectedIndex() < 0)
        return state;
    state.EnableEnabled = true;
    state.EnableChecked = ReadLineEnabled(line);
    const LocalSeconds skip = ReadLineSkipDateTime(line, fClock);
    state.SkipNextAlarmChecked = skip != LocalSeconds{} && skip > NowToSecond(fClock);
    // Skip is offered only while enabled, matching actSkipNextAlarmExecute, which sets no skip for
    // a disabled alarm.
    state.SkipNextAlarmEnabled = state.EnableChecked;
    state.ItemCommandsEnabled = true;
    return state;
}
