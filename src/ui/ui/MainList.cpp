// The alarm list as the main window shows it: the owner-drawn items, their metrics, the mouse
// and keys on them, and the next-alarms panel under the list.
#include "alarms/AlarmSchedule.h"
#include "alarms/TimeFormat.h"
#include "forms/VelLibWindows.h"
#include "lang/VelLanguages.h"
#include "firing/Wakeup.h"
#include "sound/SoundCatalogue.h"
#include "ui/AlarmItemDelegate.h"
#include "ui/Floating.h"
#include "ui/Main.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

// Lays out, top to bottom, a one-pixel rule, the alarm list in a plain box with scaled 4-pixel
// margins and none at the bottom, and a fixed-height panel holding the next-alarms label and tree.
// The list and its viewport both send their events through eventFilter, which routes keys and
// mouse to the handlers below.
void TMainForm::CreateAlarmView()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    shpTop = new QFrame(central);
    shpTop->setFrameStyle(QFrame::HLine | QFrame::Plain);
    shpTop->setFixedHeight(1);
    column->addWidget(shpTop);

    auto* listArea = new QWidget(central);
    auto* listMargins = new QVBoxLayout(listArea);
    listMargins->setContentsMargins(ScaleValue(4), ScaleValue(4), ScaleValue(4), 0);
    shpAlarmView = new QFrame(listArea);
    shpAlarmView->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* inFrame = new QVBoxLayout(shpAlarmView);
    inFrame->setContentsMargins(1, 1, 1, 1);
    lbAlarmView = new QListView(shpAlarmView);
    lbAlarmView->setObjectName(QStringLiteral("lbAlarmView"));
    lbAlarmView->setFrameShape(QFrame::NoFrame);
    // Every row has the same height, which comes from fListMetrics.ItemHeight as UpdateListMetrics
    // sets it.
    lbAlarmView->setUniformItemSizes(true);
    lbAlarmView->setMouseTracking(true);
    lbAlarmView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbAlarmView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lbAlarmView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbAlarmView->setContextMenuPolicy(Qt::DefaultContextMenu);
    fItemDelegate = new TAlarmItemDelegate(VelTheme, fListMetrics, fClock, lbAlarmView);
    lbAlarmView->setItemDelegate(fItemDelegate);
    lbAlarmView->installEventFilter(this);
    lbAlarmView->viewport()->installEventFilter(this);
    inFrame->addWidget(lbAlarmView);
    listMargins->addWidget(shpAlarmView);
    column->addWidget(listArea, 1);

    pnlBottom = new QWidget(central);
    pnlBottom->setFixedHeight(ScaleValue(84));
    lblNextAlarms = new QLabel(pnlBottom);
    lblNextAlarms->move(ScaleValue(8), 0);
    shpBottom = new QFrame(pnlBottom);
    shpBottom->setFrameStyle(QFrame::Box | QFrame::Plain);
    tvNextAlarms = new QTreeWidget(shpBottom);
    tvNextAlarms->setObjectName(QStringLiteral("tvNextAlarms"));
    tvNextAlarms->setHeaderHidden(true);
    tvNextAlarms->setRootIsDecorated(false);
    tvNextAlarms->setIndentation(ScaleValue(5));
    tvNextAlarms->setFrameShape(QFrame::NoFrame);
    tvNextAlarms->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvNextAlarms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvNextAlarms->setFocusPolicy(Qt::NoFocus);
    tvNextAlarms->setMouseTracking(true);
    connect(tvNextAlarms, &QTreeWidget::itemClicked, this, &TMainForm::tvNextAlarmsClick);
    connect(tvNextAlarms, &QTreeWidget::itemDoubleClicked, this, &TMainForm::tvNextAlarmsDblClick);
    // The panel and the list are laid out after the window's own resize: follow their sizes.
    pnlBottom->installEventFilter(this);
    column->addWidget(pnlBottom);
    setCentralWidget(central);
}

// Places the frame one pixel below the label's height, inset by the margin, and the tree 3 pixels
// inside the frame's top. With a margin of 4, a label 17 high and a panel 84 high, the frame
// starts at 18 and is 62 high, and the tree is 55 high.
void TMainForm::PlaceNextAlarmsPanel()
{
    const int margin = ScaleValue(4);
    lblNextAlarms->adjustSize();
    const int frameTop = lblNextAlarms->height() + 1;
    shpBottom->setGeometry(margin, frameTop, pnlBottom->width() - 2 * margin,
                           pnlBottom->height() - frameTop - margin);
    // The tree starts below the label's line that crosses the frame.
    tvNextAlarms->setGeometry(margin, 2 + 1, shpBottom->width() - 2 * margin,
                              shpBottom->height() - 3 - margin);
}

// Derives the row geometry from the viewport width and the theme font. A viewport wider than 350
// scaled pixels counts as wide, and the time column is as wide as "12:00" in the short format in
// bold at 10 or 14 points. In single-line, wide mode at scale 1, with padding 6 and a 16-pixel
// check, the check zone is 16 + 12 + 6 = 34. The label then starts at 120 + timeWidth + 34 + 6.
void TMainForm::UpdateListMetrics()
{
    TListMetrics& metrics = fListMetrics;
    metrics.SingleLine = SingleLine;
    const int width = lbAlarmView->viewport()->width();
    const bool wide = ScaleValue(350) < width;
    QFont timeFont(VelTheme.FontName);
    timeFont.setBold(true);
    timeFont.setPointSize(SingleLine ? 10 : 14);
    const int timeWidth = QFontMetrics(timeFont).horizontalAdvance(
        QLocale().toString(QTime(12, 0), FormatSettings().ShortTimeFormat));
    metrics.LeftPadding = SingleLine ? ScaleValue(6) : ScaleValue(wide ? 20 : 8);
    const double scale = ScaleFactor() * devicePixelRatioF();
    // The check image size is taken in device pixels, then divided by the device pixel ratio to
    // give logical pixels.
    metrics.CheckSize = qRound(CheckImagePixels(scale, SingleLine) / devicePixelRatioF());
    metrics.CheckZoneWidth = metrics.CheckSize + 2 * metrics.LeftPadding +
                             (wide && SingleLine ? metrics.LeftPadding : 0);
    metrics.LabelColumnLeft = (SingleLine ? ScaleValue(wide ? 120 : 112) : 0) + timeWidth +
                              metrics.CheckZoneWidth + metrics.LeftPadding;
    QFont normal(VelTheme.FontName);
    normal.setPointSize(10);
    metrics.ItemHeight = SingleLine ? ScaleValue(24)
                                    : std::max(ScaleValue(55),
                                               3 * QFontMetrics(normal).height() + 7);
    // The view keeps the item size it was given: it lays the items out anew.
    lbAlarmView->doItemsLayout();
    lbAlarmView->viewport()->update();
    PlaceNextAlarmsPanel();
}

// Rebuilds the tree from the schedule's upcoming alarms, and each node stores its alarm's line
// index under UserRole for the click handlers. The floating clock shows the first entry's text, or
// an empty string when nothing is upcoming.
void TMainForm::FillNextAlarms()
{
    tvNextAlarms->clear();
    for (const TNextAlarmEntry& entry : fSchedule->NextAlarms()) {
        auto* node = new QTreeWidgetItem(tvNextAlarms, {entry.Text});
        node->setData(0, Qt::UserRole, entry.LineIndex);
    }
    if (fFloatingForm) {
        const auto& upcoming = fSchedule->NextAlarms();
        fFloatingForm->SetUpcomingAlarm(upcoming.empty() ? QString() : upcoming.front().Text);
    }
}

void TMainForm::tvNextAlarmsClick(QTreeWidgetItem* node)
{
    fSchedule->SelectLine(node->data(0, Qt::UserRole).toInt());
    UpdateAlarmActions();
}

// Selects first so that the triggered Edit command works on the clicked alarm.
void TMainForm::tvNextAlarmsDblClick(QTreeWidgetItem* node)
{
    tvNextAlarmsClick(node);
    actEdit->trigger();
}

// An index of -1, meaning no hovered item, draws nothing.
void TMainForm::RedrawItem(int index)
{
    if (index >= 0)
        lbAlarmView->viewport()->update(lbAlarmView->visualRect(lbAlarmView->model()->index(index, 0)));
}

// A shown notification window restarts the caption clock. Key presses on the list are consumed
// only when lbAlarmViewKeyDown says so. Viewport events pass to the base filter unless they are a
// mouse press or double click, whose handlers decide, or a context menu, which is always consumed.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == static_cast<QObject*>(fWakeupForm) && event->type() == QEvent::Show)
        StartCaptionClock();
    if (watched == lbAlarmView && event->type() == QEvent::KeyPress)
        return lbAlarmViewKeyDown(static_cast<QKeyEvent*>(event));
    if (watched == pnlBottom && event->type() == QEvent::Resize)
        PlaceNextAlarmsPanel();
    if (watched != lbAlarmView->viewport())
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        UpdateListMetrics();
        break;
    case QEvent::MouseMove:
        lbAlarmViewMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::Leave:
        lbAlarmViewMouseLeave();
        break;
    case QEvent::MouseButtonPress:
        return lbAlarmViewMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
    case QEvent::MouseButtonDblClick:
        return lbAlarmViewDblClick(static_cast<QMouseEvent*>(event)->position().toPoint());
    case QEvent::ContextMenu:
        lbAlarmViewContextPopup(static_cast<QContextMenuEvent*>(event));
        return true;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

int TMainForm::ItemAt(const QPoint& point) const
{
    const QModelIndex index = lbAlarmView->indexAt(point);
    return index.isValid() ? index.row() : -1;
}

// Tests only x, from the item's left edge up to CheckZoneWidth exclusive.
bool TMainForm::InCheckZone(const QPoint& point) const
{
    return point.x() >= 0 && point.x() < fListMetrics.CheckZoneWidth;
}

// Repaints only when the hovered item or the zone within it changes, so moving within one zone
// costs nothing.
void TMainForm::lbAlarmViewMouseMove(const QPoint& point)
{
    const int item = ItemAt(point);
    const int previous = fItemDelegate->HoverIndex;
    const bool inZone = item >= 0 && InCheckZone(point);
    if (item == previous && inZone == fItemDelegate->HoverInCheckZone)
        return;
    fItemDelegate->HoverIndex = item;
    fItemDelegate->HoverInCheckZone = inZone;
    // At most the item left and the item entered are drawn again.
    if (previous != item)
        RedrawItem(previous);
    RedrawItem(item);
}

void TMainForm::lbAlarmViewMouseLeave()
{
    const int previous = std::exchange(fItemDelegate->HoverIndex, -1);
    fItemDelegate->HoverInCheckZone = false;
    RedrawItem(previous);
}

// Returning true keeps the view from handling a press on the check image; a press elsewhere
// returns false, so the view selects the row as usual.
bool TMainForm::lbAlarmViewMouseDown(const QPoint& point)
{
    const int item = ItemAt(point);
    if (item < 0 || !InCheckZone(point))
        return false;
    // The check image switches the alarm; the rest of the item only selects it.
    fSchedule->SelectLine(item);
    UpdateAlarmActions();
    actEnable->trigger();
    return true;
}

// Always consumed; a double click on the check image or on empty space opens no editor.
bool TMainForm::lbAlarmViewDblClick(const QPoint& point)
{
    const int item = ItemAt(point);
    if (item < 0 || InCheckZone(point))
        return true;
    actEdit->trigger();
    return true;
}

// A right click on an item selects it, while one on empty space keeps the current selection. The
// actions are updated before the popup so their states match the selection.
void TMainForm::lbAlarmViewContextPopup(QContextMenuEvent* event)
{
    const int item = ItemAt(event->pos());
    if (item >= 0)
        fSchedule->SelectLine(item);
    UpdateAlarmActions();
    pmMain->popup(event->globalPos());
}

// Keys with modifiers, other than the keypad flag, go on to the view and to the window shortcuts.
// Return, Enter, Space, Insert and Delete trigger Edit, Enable, Add and Delete, and any other key
// is left to the view.
bool TMainForm::lbAlarmViewKeyDown(QKeyEvent* event)
{
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        actEdit->trigger();
        return true;
    case Qt::Key_Space:
        actEnable->trigger();
        return true;
    case Qt::Key_Insert:
        actAdd->trigger();
        return true;
    case Qt::Key_Delete:
        actDelete->trigger();
        return true;
    default:
        return false;
    }
}
