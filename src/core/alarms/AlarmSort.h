#pragma once

#include "support/Clock.h"

#include <QStringList>

// The orders of "Arrange by". Each comparator returns a negative number when a goes first, a
// positive one when b goes first, 0 for a tie; arrangeBy is the chosen order (0 time
// ascending, 1 time descending, 2 label ascending, 3 label descending, 4 next alarm
// ascending, 5 next alarm descending).

/// @return the key of a line's weekdays in the locale's display order, 0 without a days text
int DaySortKey(const QString& line);
int TimeOrder(const QString& a, const QString& b, int arrangeBy, const Clock& clock);
int LabelOrder(const QString& a, const QString& b, int arrangeBy, const Clock& clock);
int NextAlarmOrder(const QString& a, const QString& b, int arrangeBy, const Clock& clock);

/// @return the lines in the order arrangeBy names; any other value keeps the order
QStringList SortedAlarmLines(const QStringList& lines, int arrangeBy, const Clock& clock);
