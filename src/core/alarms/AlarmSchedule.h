#pragma once

#include "alarms/AlarmLine.h"
#include "alarms/AlarmList.h"

#include <QItemSelectionModel>
#include <QObject>
#include <functional>
#include <vector>

class WaitableTimer;

/// Stores the alarm list after every refresh.
using TSaveAlarmList = std::function<void(const QStringList& lines)>;

/// One of the (at most three) next alarms shown under the list.
struct TNextAlarmEntry
{
    QString Text;
    int LineIndex = -1;
    LocalSeconds Occurrence{};
};

/// The checked and enabled states of the alarm commands for the selected line.
struct TAlarmActionsState
{
    bool EnableEnabled = false;
    bool EnableChecked = false;
    bool SkipNextAlarmEnabled = false;
    bool SkipNextAlarmChecked = false;
    /// Edit, Delete, Open website and Clone
    bool ItemCommandsEnabled = false;

    bool operator==(const TAlarmActionsState&) const = default;
};

/// The alarm list and the schedule made from it: the list model and its selection, the record
/// the editor works on, the line the alarm timer is armed for, the next-alarm entries and the
/// tray's hint and icon. Everything here runs on the main thread; every change to the list
/// ends with RefreshAlarms.
class TAlarmSchedule : public QObject
{
    Q_OBJECT

public:
    /// Without saveList nothing is saved.
    TAlarmSchedule(TSaveAlarmList saveList, const Clock& clock, WaitableTimer& alarmTimer,
                   WaitableTimer& wakeTimer, QObject* parent = nullptr);
    TAlarmSchedule(const TAlarmSchedule&) = delete;
    TAlarmSchedule& operator=(const TAlarmSchedule&) = delete;

    TAlarmList& Alarms() { return fAlarms; }
    const TAlarmList& Alarms() const { return fAlarms; }
    /// The selection of the list; the window's list view shares it.
    QItemSelectionModel& Selection() { return fSelection; }
    const Clock& GetClock() const { return fClock; }

    /// The record the alarm editor edits. The refresh and the commands decode into records of
    /// their own, so an alarm firing while the editor is open leaves it alone.
    TAlarmRecord CurrentAlarm;

    /// @return the index of the line the alarm timer is armed for, -1 for none
    int DueAlarmIndex() const { return fDueAlarmIndex; }
    /// @return the indexes of every line due at the moment the alarm timer is armed for, in
    /// list order (the first is DueAlarmIndex); empty for none
    const std::vector<int>& DueAlarmIndexes() const { return fDueAlarmIndexes; }
    const std::vector<TNextAlarmEntry>& NextAlarms() const { return fNextAlarms; }
    /// @return the first next-alarm text, or the product name when nothing is scheduled
    QString TrayHint() const { return fTrayHint; }
    /// @return "MAINICON" while an alarm is scheduled, else "ZTRAYSTOP"
    QString TrayIconName() const;

    int ArrangeBy() const { return fArrangeBy; }
    void SetArrangeBy(int arrangeBy) { fArrangeBy = arrangeBy; }
    /// From now on RefreshAlarms does nothing: the program is on its way out.
    void SetTerminating(bool terminating) { fTerminating = terminating; }
    /// The name shown for a sound in the next-alarm entries (the sound catalogue knows it).
    void SetSoundDisplayName(std::function<QString(const QString&)> displayName);

    /// When RefreshAlarms saves the list.
    enum class TListSave
    {
        Now,
        Later ///< at SavePendingList (or the next refresh that saves)
    };
    /// Sorts and saves the list, computes the next occurrences of every enabled alarm, fills the
    /// next-alarm entries and arms the alarm and wake timers; emits Refreshed.
    void RefreshAlarms(TListSave save = TListSave::Now);
    /// Saves the list a refresh left to be saved later; nothing when none did.
    void SavePendingList();
    /// Re-orders the list by ArrangeBy, keeping the selected line selected.
    void SortAlarmLines();

    /// @return the index of the selected line, -1 when none is
    int SelectedIndex() const;
    /// @return the selected line, or an empty text when none is selected
    QString SelectedAlarmLine() const;
    /// Selects the line at the index; an index outside the list clears the selection.
    void SelectLine(int index);

    /// Turns the selected alarm on or off; a pending skip is dropped either way.
    void actEnableExecute();
    /// Skips the selected alarm's next occurrence, or takes a pending skip back.
    void actSkipNextAlarmExecute();
    /// @return the states of the alarm commands for the selected line
    TAlarmActionsState UpdateAlarmActions() const;

signals:
    /// The schedule was rebuilt: next-alarm entries, tray hint and icon, command states.
    void Refreshed();
    /// An alarm being presented is to end (before the Enabled command changes a line).
    void DismissAlarmRequested();

private:
    struct TAlarmItem
    {
        int LineIndex = 0;
        LocalSeconds Occurrence{};
        bool Wakeup = false;
    };

    std::vector<TAlarmItem> CollectOccurrences(LocalSeconds now,
                                               std::chrono::sys_seconds nowUtc) const;
    QString NextAlarmEntryText(const TAlarmItem& item) const;
    void StoreLine(int index, const TAlarmRecord& alarm);

    TSaveAlarmList fSaveList;
    const Clock& fClock;
    WaitableTimer& fAlarmTimer;
    WaitableTimer& fWakeTimer;
    TAlarmList fAlarms;
    QItemSelectionModel fSelection;
    std::function<QString(const QString&)> fSoundDisplayName;
    int fArrangeBy = 0;
    bool fTerminating = false;
    bool fSavePending = false;
    int fDueAlarmIndex = -1;
    std::vector<int> fDueAlarmIndexes;
    std::vector<TNextAlarmEntry> fNextAlarms;
    QString fTrayHint;
};
