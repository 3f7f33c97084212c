#pragma once

#include "support/Clock.h"

#include <QAbstractListModel>
#include <QStringList>

/// The alarm list: its AlarmLines in display order, and nothing else. The main window's list
/// shows this model; there is no other copy of the alarms.
class TAlarmList : public QAbstractListModel
{
    Q_OBJECT

public:
    /// The role that gives an item's AlarmLine unchanged.
    static constexpr int AlarmLineRole = Qt::UserRole + 1;

    explicit TAlarmList(const Clock& clock, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// @return a readable summary for the display role, the line for AlarmLineRole, the
    /// enabled state for the check-state role
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QStringList& Lines() const { return fLines; }
    int Count() const { return int(fLines.size()); }
    /// @return the line at the index, or an empty text when there is none
    QString Line(int index) const;
    /// Rewrites one line in place.
    void SetLine(int index, const QString& line);
    void Append(const QString& line);
    void Remove(int index);
    /// Replaces every line at once (a load, a new order).
    void ReplaceAll(const QStringList& lines);

private:
    const Clock& fClock;
    QStringList fLines;
};
