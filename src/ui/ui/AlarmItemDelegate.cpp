/*
 * Paints each row of the alarm list from the alarm line stored in the model under AlarmLineRole.
 * paint saves the painter's state, works out whether the rows fill the viewport and calls DrawItem
 * inside a catch-all. DrawItem moves to the item's corner and draws the fill and border, the bold
 * time with its AM/PM designator, when the alarm rings next, the label, the sound and the check
 * image. The layout comes from the shared TListMetrics, the colours and font face from the theme,
 * and the texts from AlarmItemTexts for the clock's current second. HoverIndex and
 * HoverInCheckZone are set from outside and read at each paint.
 */
#include "ui/AlarmItemDelegate.h"

#include "alarms/AlarmList.h"
#include "alarms/AlarmTexts.h"
#include "alarms/NextOccurrence.h"
#include "alarms/TimeFormat.h"
#include "forms/VelLibWindows.h"
#include "ui/Images.h"

#include <QAbstractItemView>
#include <QPainter>

namespace {

// The fill, border line and text colour for one of the selected, hot or normal states.
struct TStateColors
{
    QColor Fill;
    QColor Line;
    QColor Text;
};

// The theme's font face at the given point size.
QFont ItemFont(const TVelTheme& theme, int pointSize, bool bold)
{
    QFont font(theme.FontName);
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

/// Draws one line of text into the rectangle, cut with an ellipsis where it does not fit.
void DrawLine(QPainter& painter, const QRect& box, int alignment, const QString& text,
              Qt::TextElideMode elide = Qt::ElideRight)
{
    painter.drawText(box, alignment | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, elide, box.width()));
}

} // namespace

// Scales below 1.25 give 16 or 24 pixels, scales up to 1.75 give 24 or 32, and higher scales give
// 32 or 48; for example, 1.5 in a two-line item gives 32.
int CheckImagePixels(double scale, bool singleLine)
{
    if (scale >= 1.75)
        return singleLine ? 32 : 48;
    if (scale < 1.25)
        return singleLine ? 16 : 24;
    return singleLine ? 24 : 32;
}

TAlarmItemDelegate::TAlarmItemDelegate(const TVelTheme& theme, const TListMetrics& metrics,
                                       const Clock& clock, QObject* parent)
    : QStyledItemDelegate(parent), fTheme(theme), fMetrics(metrics), fClock(clock)
{
}

QSize TAlarmItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list gives every item the viewport's width, and a width taken
    // from an earlier layout would outlast a scroll bar that appears and scroll sideways.
    return {0, fMetrics.ItemHeight};
}

void TAlarmItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    // A damaged line must not take the list down: what could be drawn stays drawn.
    painter->save();
    // Wrapping the drawing between save and restore keeps a throw from leaving the painter moved
    // or recoloured for the next item.
    try {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const int rows = index.model()->rowCount();
        // For example, 8 rows of 55 pixels in a 400-pixel viewport give 440 ≥ 400, so the list
        // counts as full. Without a view it never does.
        const bool fillsList = view && rows * fMetrics.ItemHeight >= view->viewport()->height();
        DrawItem(*painter, option.rect, index.data(TAlarmList::AlarmLineRole).toString(),
                 option.state.testFlag(QStyle::State_Selected), index.row() == HoverIndex, fillsList);
    } catch (...) {
    }
    painter->restore();
}

void TAlarmItemDelegate::DrawItem(QPainter& painter, const QRect& rect, const QString& line,
                                  bool selected, bool hot, bool fillsList) const
{
    const int width = rect.width();
    const int height = rect.height();
    painter.translate(rect.topLeft());
    painter.fillRect(QRect(0, 0, width, height), selected ? fTheme.SelectedFill : fTheme.NormalFill);
    const TStateColors colors = selected ? TStateColors{fTheme.SelectedFill, fTheme.SelectedLine, fTheme.SelectedText}
                                : hot    ? TStateColors{fTheme.HotFill, fTheme.HotLine, fTheme.HotText}
                                         : TStateColors{fTheme.NormalFill, fTheme.NormalLine, fTheme.NormalText};

    // A full list gets a line down each item's right edge; a short one lines across only.
    painter.setPen(colors.Line);
    const int edge = fillsList ? 1 : 0;
    painter.drawLine(0, height - 1, width - 1 - edge, height - 1);
    if (fillsList)
        painter.drawLine(width - 1, height - 1, width - 1, 0);
    // The state fill starts one pixel in and leaves the bottom line and, in a full list, the right
    // line uncovered; for example, a 300×55 item in a full list gets a 297×52 fill.
    painter.fillRect(QRect(1, 1, width - 2 - edge, height - 3), colors.Fill);

    const bool single = fMetrics.SingleLine;
    const TTimeFormat& format = FormatSettings();
    const TAlarmItemTexts texts = AlarmItemTexts(line, NowToSecond(fClock), fClock);
    // The text area starts right of the check zone with a 3-pixel margin; for example, width 400
    // and zone 60 give x 60 and width 334.
    const QRect box(fMetrics.CheckZoneWidth, 3, width - 6 - fMetrics.CheckZoneWidth, height - 6);
    painter.setPen(colors.Text);

    // The time, bold, with the designator small before or after it.
    const QFont timeFont = ItemFont(fTheme, single ? 10 : 14, true);
    const QFont smallFont = ItemFont(fTheme, single ? 8 : 9, true);
    painter.setFont(timeFont);
    const int timeHeight = painter.fontMetrics().height();
    QRect timeBox = box;
    // Centres a time of timeHeight on the middle of the box, then raises it. For example, box rows
    // 3 to 51 with timeHeight 20 give (3+51+20)/2 − 3 = 34 in two-line mode.
    timeBox.setBottom((box.top() + box.bottom() + timeHeight) / 2 - (single ? 1 : 3));
    const QRect timeTextBox = timeBox;
    // With the designator first, it is raised by half the difference of the two font heights so it
    // sits centred beside the large digits, and the time moves right by its width plus a scaled 4
    // pixels.
    if (format.TwelveHour && format.AmPmFirst) {
        painter.setFont(smallFont);
        const int designatorWidth = painter.fontMetrics().horizontalAdvance(texts.AmPm);
        const int raise = (timeHeight - painter.fontMetrics().height()) / 2;
        painter.drawText(timeBox.adjusted(0, 0, 0, -raise), Qt::AlignLeft | Qt::AlignBottom, texts.AmPm);
        painter.setFont(timeFont);
        timeBox.setLeft(timeBox.left() + designatorWidth + ScaleValue(4));
        painter.drawText(timeBox, Qt::AlignLeft | Qt::AlignBottom, texts.Time);
    } else {
        painter.drawText(timeBox, Qt::AlignLeft | Qt::AlignBottom, texts.Time);
        if (format.TwelveHour) {
            const int timeWidth = painter.fontMetrics().horizontalAdvance(texts.Time);
            painter.setFont(smallFont);
            // The designator follows the time's drawn width plus a scaled gap, lifted slightly so
            // it lines up with the large digits.
            painter.drawText(timeBox.adjusted(timeWidth + ScaleValue(4), 0, 0, -ScaleValue(single ? 1 : 2)),
                             Qt::AlignLeft | Qt::AlignBottom, texts.AmPm);
        }
    }

    // When it rings next: beside the time in one line, under it in two.
    painter.setFont(ItemFont(fTheme, 8, true));
    // In one line, the text goes in a column 110 scaled pixels wide that ends at the label column,
    // in the same band as the time.
    if (single) {
        const QRect column(fMetrics.LabelColumnLeft - ScaleValue(110), timeTextBox.top(), ScaleValue(110),
                           timeTextBox.height());
        DrawLine(painter, column, Qt::AlignLeft | Qt::AlignBottom, texts.Info);
    } else {
        DrawLine(painter, box.adjusted(0, 0, 0, -3), Qt::AlignLeft | Qt::AlignBottom, texts.Info);
    }

    QRect textColumn = box;
    textColumn.setLeft(fMetrics.LabelColumnLeft);
    painter.setFont(ItemFont(fTheme, 10, false));
    DrawLine(painter, textColumn, Qt::AlignLeft | Qt::AlignTop, texts.Label);
    // The sound line is drawn only in two-line items and only when SoundDisplayName is set. It is
    // cut in the middle so both ends of a long name stay visible.
    if (!single && SoundDisplayName) {
        painter.setPen(fTheme.SecondaryText);
        DrawLine(painter, textColumn, Qt::AlignLeft | Qt::AlignVCenter,
                 SoundDisplayName(ReadLineSound(line)), Qt::ElideMiddle);
    }

    // The check image looks hot only when the pointer is over this item's check zone. It is
    // centred vertically at the left padding.
    const bool checkHot = hot && HoverInCheckZone;
    const int side = fMetrics.CheckSize;
    CheckImage(ReadLineEnabled(line), checkHot)
        .paint(&painter, QRect(fMetrics.LeftPadding, (height - side) / 2, side, side));
}
