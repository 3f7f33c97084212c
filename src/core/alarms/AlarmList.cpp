/*
 * Keeps the alarm lines in one QStringList and shows them to Qt views as a flat list model,
 * reading each field straight from its line whenever a view asks rather than caching decoded
 * records. Each change wraps itself in the matching model notification (data changed, rows
 * inserted, rows removed or a full reset), so attached views and the selection model stay in step
 * with the list.
 */
#include "alarms/AlarmList.h"

#include "alarms/AlarmLine.h"
#include "alarms/AlarmTexts.h"

TAlarmList::TAlarmList(const Clock& clock, QObject* parent)
    : QAbstractListModel(parent), fClock(clock)
{
}

int TAlarmList::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows, so any valid parent reports none.
    return parent.isValid() ? 0 : Count();
}

QVariant TAlarmList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const QString& line = fLines.at(index.row());
    switch (role) {
    case AlarmLineRole:
        return line;
    case Qt::CheckStateRole:
        return ReadLineEnabled(line) ? Qt::Checked : Qt::Unchecked;
    case Qt::DisplayRole: {
        // The line holds only a time of day, so it is added to today's local midnight to give
        // ShortTimeText a moment to format.
        const LocalSeconds day = fClock.Today();
        QString text =
            ShortTimeText(day + ReadLineTime(line, fClock)) + QStringLiteral("  ") +
            QString(ReadLineLabel(line)).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        if (ReadLineRepeatKind(line) == rkWeekly) {
            const QString days = WeekdayDescription(line);
            if (!days.isEmpty())
                text += QStringLiteral("  (") + days + u')';
        }
        return text;
    }
    default:
        return {};
    }
}

QString TAlarmList::Line(int index) const
{
    return index >= 0 && index < Count() ? fLines.at(index) : QString();
}

void TAlarmList::SetLine(int index, const QString& line)
{
    // Identical text returns early, so no dataChanged is emitted and views are not repainted for
    // nothing.
    if (index < 0 || index >= Count() || fLines.at(index) == line)
        return;
    fLines[index] = line;
    const QModelIndex changed = this->index(index);
    emit dataChanged(changed, changed);
}

void TAlarmList::Append(const QString& line)
{
    beginInsertRows(QModelIndex(), Count(), Count());
    fLines.append(line);
    endInsertRows();
}

void TAlarmList::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    fLines.removeAt(index);
    endRemoveRows();
}

void TAlarmList::ReplaceAll(const QStringList& lines)
{
    // A reset rather than row signals: views and the selection model drop every index, so callers
    // select again afterwards, as SortAlarmLines does.
    beginResetModel();
    fLines = lines;
    endResetModel();
}
