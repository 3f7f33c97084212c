#pragma once

#include "support/Clock.h"
#include "ui/Theme.h"

#include <QStyledItemDelegate>

#include <functional>

/// Where the parts of an item lie, recomputed when the list's width, the line mode or the
/// language change. Sizes in the list's own (device-independent) pixels.
struct TListMetrics
{
    bool SingleLine = false;
    int LeftPadding = 20;
    /// The clickable zone at the item's left that holds the check image.
    int CheckZoneWidth = 60;
    int LabelColumnLeft = 160;
    int ItemHeight = 55;
    /// The check image's side.
    int CheckSize = 24;
};

/// @return the check image's side in device pixels for the screen's scale (dots per inch / 96
/// times the device pixel ratio): larger images on denser screens, larger in two-line items
int CheckImagePixels(double scale, bool singleLine);

/// Draws each AlarmLine of the list as the list shows alarms: the time large and bold with its
/// AM/PM designator small beside it, when it rings next, the label, the sound, and the check
/// image that switches it on and off.
class TAlarmItemDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TAlarmItemDelegate(const TVelTheme& theme, const TListMetrics& metrics, const Clock& clock,
                       QObject* parent = nullptr);

    /// The sound's name as the user knows it.
    std::function<QString(const QString& sound)> SoundDisplayName;
    /// The item under the mouse (-1: none), and whether the pointer is over its check image.
    int HoverIndex = -1;
    bool HoverInCheckZone = false;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void DrawItem(QPainter& painter, const QRect& rect, const QString& line, bool selected, bool hot,
                  bool fillsList) const;

    const TVelTheme& fTheme;
    const TListMetrics& fMetrics;
    const Clock& fClock;
};
