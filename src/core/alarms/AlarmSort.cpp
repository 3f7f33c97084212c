/*
 * Orders alarm lines for the list's arrange modes: arrangeBy 0 and 1 sort by time of day, 2 and 3
 * by label, 4 and 5 by next occurrence, the even value ascending and the odd one descending. Each
 * line is read once into a TSortKey that holds only what its mode compares, and a permutation of
 * indexes is stable-sorted over those keys. The exported pairwise orders build both keys on every
 * call and share the same comparators.
 */
#include "alarms/AlarmSort.h"

#include "alarms/AlarmLine.h"
#include "alarms/AlarmTexts.h"
#include "alarms/NextOccurrence.h"

#include <algorithm>
#include <numeric>

namespace {

/// Everything the comparators look at, read once per line: a sort of many lines compares each
/// line many times.
struct TSortKey
{
    qint64 TimeMs = 0;
    int Kind = 0;
    int DayKey = 0;
    QString Label;
    bool Enabled = false;
    LocalSeconds Next{};
};

enum class TKeyParts
{
    Time,
    Label,
    Next
};

int DaySortKeyOf(const QString& daysText, int firstWeekday)
{
    // Days text that is not exactly seven characters long gives key 0.
    if (daysText.size() != 7)
        return 0;
    int key = 0;
    for (int position = 1; position <= 7; ++position) {
        // Position 1 is the locale's first weekday; with firstWeekday 1, position 1 reads
        // character 1 and position 7 reads character 0, so days "0100000" give key 10.
        const int weekdayNumber = ((firstWeekday + position - 1) % 7) + 1;
        if (daysText.at(weekdayNumber - 1) != u'0')
            key += 10 * position;
    }
    return key;
}

TSortKey KeyOf(const QString& line, TKeyParts parts, int firstWeekday, LocalSeconds now,
               const Clock& clock)
{
    TSortKey key;
    key.TimeMs = std::chrono::milliseconds(ReadLineTime(line, clock)).count();
    key.Kind = ReadLineRepeatKind(line);
    key.DayKey = DaySortKeyOf(ReadLineDaysText(line), firstWeekday);
    // Time, kind and day key are always read because every comparator ends in CompareTime; label
    // and next occurrence only for the modes that compare them.
    if (parts == TKeyParts::Label)
        key.Label = ReadLineLabel(line);
    if (parts == TKeyParts::Next) {
        key.Enabled = ReadLineEnabled(line);
        // A disabled line keeps an empty Next; CompareNext orders it by enabled state before Next
        // is looked at.
        if (key.Enabled)
            key.Next = NextOccurrenceOfLine(line, now, clock);
    }
    return key;
}

template <typename T> int Compare(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareTime(const TSortKey& a, const TSortKey& b, int arrangeBy)
{
    int result = Compare(a.TimeMs, b.TimeMs);
    if (result == 0)
        result = Compare(a.Kind, b.Kind);
    if (result == 0)
        result = Compare(a.DayKey, b.DayKey);
    // Reversed for mode 1, and for mode 5 when CompareNext falls back here on ties or between
    // disabled lines.
    return arrangeBy == 1 || arrangeBy == 5 ? -result : result;
}

int CompareLabel(const TSortKey& a, const TSortKey& b, int arrangeBy)
{
    // Case-sensitive comparison of UTF-16 code units, not a locale collation.
    const int result = QString::compare(a.Label, b.Label, Qt::CaseSensitive);
    // Label ties are broken by ascending time whatever the label direction, since 0 is passed.
    if (result == 0)
        return CompareTime(a, b, 0);
    return arrangeBy == 2 ? result : -result;
}

int CompareNext(const TSortKey& a, const TSortKey& b, int arrangeBy)
{
    if (!a.Enabled && !b.Enabled)
        return CompareTime(a, b, arrangeBy);
    if (a.Enabled != b.Enabled)
        return a.Enabled ? -1 : 1;
    const int result = Compare(a.Next, b.Next);
    if (result == 0)
        return CompareTime(a, b, arrangeBy);
    return arrangeBy == 4 ? result : -result;
}

TKeyParts PartsFor(int arrangeBy)
{
    if (arrangeBy == 2 || arrangeBy == 3)
        return TKeyParts::Label;
    if (arrangeBy == 4 || arrangeBy == 5)
        return TKeyParts::Next;
    return TKeyParts::Time;
}

int CompareBy(TKeyParts parts, const TSortKey& a, const TSortKey& b, int arrangeBy)
{
    switch (parts) {
    case TKeyParts::Label:
        return CompareLabel(a, b, arrangeBy);
    case TKeyParts::Next:
        return CompareNext(a, b, arrangeBy);
    case TKeyParts::Time:
        break;
    }
    return CompareTime(a, b, arrangeBy);
}

int CompareLines(const QString& a, const QString& b, int arrangeBy, TKeyParts parts,
                 const Clock& clock)
{
    // Locale and clock are read on every pairwise call, where SortedAlarmLines reads them once for
    // the whole sort.
    const int firstWeekday = LocaleFirstWeekday();
    const LocalSeconds now = NowToSecond(clock);
    const TSortKey keyA = KeyOf(a, parts, firstWeekday, now, clock);
    const TSortKey keyB = KeyOf(b, parts, firstWeekday, now, clock);
    return CompareBy(parts, keyA, keyB, arrangeBy);
}

} // namespace

int DaySortKey(const QString& line)
{
    return DaySortKeyOf(ReadLineDaysText(line), LocaleFirstWeekday());
}

int TimeOrder(const QString& a, const QString& b, int arrangeBy, const Clock& clock)
{
    return CompareLines(a, b, arrangeBy, TKeyParts::Time, clock);
}

int LabelOrder(const QString& a, const QString& b, int arrangeBy, const Clock& clock)
{
    return CompareLines(a, b, arrangeBy, TKeyParts::Label, clock);
}

int NextAlarmOrder(const QString& a, const QString& b, int arrangeBy, const Clock& clock)
{
    return CompareLines(a, b, arrangeBy, TKeyParts::Next, clock);
}

QStringList SortedAlarmLines(const QStringList& lines, int arrangeBy, const Clock& clock)
{
    // An unknown mode leaves the list in its current order.
    if (arrangeBy < 0 || arrangeBy > 5)
        return lines;
    const TKeyParts parts = PartsFor(arrangeBy);
    const int firstWeekday = LocaleFirstWeekday();
    const LocalSeconds now = NowToSecond(clock);
    std::vector<TSortKey> keys;
    keys.reserve(lines.size());
    for (const QString& line : lines)
        keys.push_back(KeyOf(line, parts, firstWeekday, now, clock));
    std::vector<int> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so that lines the order calls equal keep their places and an unchanged list
    // stays unchanged.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Indexes are sorted rather than lines so that keys[i] stays paired with lines[i]
        // throughout.
        return CompareBy(parts, keys[a], keys[b], arrangeBy) < 0;
    });
    QStringList sorted;
    sorted.reserve(lines.size());
    for (const int index : order)
        sorted.append(lines.at(index));
    return sorted;
}
