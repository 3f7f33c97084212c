/*
 * Drops a frameless time picker down under a QTimeEdit, with a 2 × 12 hour grid and a 6 × 10
 * minute grid, both filled column by column. Popup writes the hour labels in the current format,
 * selects the editor's time while the picker is still hidden, places it below or above the editor,
 * and shows it. While the picker is visible, each change of the current cell writes the combined
 * hour and minute straight into the editor. A double click, OK, Return, Enter or Escape writes the
 * time once more and hides the picker. paintEvent draws the fill and outline that SetFrameColors
 * sets.
 */
#include "ui/SelectTime.h"

#include "alarms/NextOccurrence.h"
#include "alarms/TimeFormat.h"
#include "forms/VelLibWindows.h"
#include "lang/VelLanguages.h"
#include "support/VelLib.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

// Hour cells run down the columns: hour = column × 12 + row, so column 0 holds 0 to 11 and column
// 1 holds 12 to 23; for example, 15 is row 3 of column 1.
constexpr int HourColumns = 2;
constexpr int HourRows = 12;
// Minutes also run down the columns: minute = column × 10 + row, so minute 37 is row 7 of column
// 3.
constexpr int MinuteColumns = 6;
constexpr int MinuteRows = 10;

QRect Scaled(int left, int top, int width, int height)
{
    return {ScaleValue(left), ScaleValue(top), ScaleValue(width), ScaleValue(height)};
}

QTableWidget* MakeGrid(int columns, int rows, QWidget* parent)
{
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // The cells share the grid's area evenly, whatever the scale.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setShowGrid(true);
    // Tab goes on to the other grid and the OK button, not from cell to cell.
    grid->setTabKeyNavigation(false);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Every cell gets an item here, so the later item() calls in Popup and the constructor
            // always find one.
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(row, column, item);
        }
    }
    return grid;
}

} // namespace

// Returns the hour's text without its AM or PM, because the headings carry it. For example, "3 PM"
// with designator "PM" becomes "3" after the chop and trim. A designator that is not at the
// expected end is left in place.
QString PickerHourText(const TTimeFormat& format, int hour)
{
    const TimeOfDay time = TimeFromMinutes(hour * 60);
    QString text = HourText(format, time);
    const QString designator = AmPmText(format, time);
    // Both columns carry their AM or PM in the heading; the cells keep the bare number.
    if (!designator.isEmpty()) {
        if (format.AmPmFirst && text.startsWith(designator))
            text.remove(0, designator.size());
        else if (!format.AmPmFirst && text.endsWith(designator))
            text.chop(designator.size());
    }
    return text.trimmed();
}

// The frame starts with the palette's base colour and a dark grey line. The hour cells stay empty
// until Popup, and every position is scaled from fixed design units.
TSelectTimeForm::TSelectTimeForm(const TTimeFormat& timeFormat, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), fTimeFormat(timeFormat),
      fFrameFill(palette().color(QPalette::Base)), fFrameLine(0x5A, 0x5A, 0x5A)
{
    setObjectName(QStringLiteral("SelectTimeForm"));
    QFont formFont = font();
    formFont.setFamily(UIFontName());
    formFont.setPixelSize(ScaleValue(11));
    setFont(formFont);
    setFixedSize(ScaleValue(396), ScaleValue(382));

    lblAM = new QLabel(QStringLiteral("AM"), this);
    lblAM->setObjectName(QStringLiteral("lblAM"));
    lblAM->setAlignment(Qt::AlignCenter);
    lblAM->setGeometry(Scaled(16, 8, 44, 16));
    lblPM = new QLabel(QStringLiteral("PM"), this);
    lblPM->setObjectName(QStringLiteral("lblPM"));
    lblPM->setAlignment(Qt::AlignCenter);
    lblPM->setGeometry(Scaled(60, 8, 44, 16));
    lblMinutes = new QLabel(QStringLiteral("Minutes"), this);
    lblMinutes->setObjectName(QStringLiteral("lblMinutes"));
    lblMinutes->setAlignment(Qt::AlignCenter);
    lblMinutes->setGeometry(Scaled(128, 8, 252, 16));

    gridHour = MakeGrid(HourColumns, HourRows, this);
    gridHour->setObjectName(QStringLiteral("gridHour"));
    gridHour->setGeometry(Scaled(16, 24, 88, 313));
    gridMin = MakeGrid(MinuteColumns, MinuteRows, this);
    gridMin->setObjectName(QStringLiteral("gridMin"));
    gridMin->setGeometry(Scaled(128, 24, 252, 313));
    for (int minute = 0; minute < 60; ++minute)
        gridMin->item(minute % MinuteRows, minute / MinuteRows)->setText(TwoDigits(minute));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(Scaled(274, 346, 107, 25));

    connect(gridHour, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { gridHourSelectCell(row, column); });
    connect(gridMin, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { gridMinSelectCell(row, column); });
    connect(gridHour, &QTableWidget::cellDoubleClicked, this, &TSelectTimeForm::btnOKClick);
    connect(gridMin, &QTableWidget::cellDoubleClicked, this, &TSelectTimeForm::btnOKClick);
    connect(btnOK, &QPushButton::clicked, this, &TSelectTimeForm::btnOKClick);
    setTabOrder(gridHour, gridMin);
    setTabOrder(gridMin, btnOK);
}

void TSelectTimeForm::ApplyLanguage()
{
    const TVelLang& lang = Lang();
    if (fTimeFormat.TwelveHour) {
        // In 12-hour mode the AM label goes back to its own column, because 24-hour mode widens
        // it.
        lblAM->setGeometry(Scaled(16, 8, 44, 16));
        lblAM->setText(fTimeFormat.AmText);
        lblPM->setText(fTimeFormat.PmText);
        lblPM->show();
    } else {
        // In 24-hour mode the AM label spans the whole hour grid and serves as the Hours heading.
        lblAM->setGeometry(gridHour->x(), lblAM->y(), gridHour->width(), lblAM->height());
        lblAM->setText(lang.Translate(86, QStringLiteral("Hours")));
        lblPM->hide();
    }
    lblMinutes->setText(lang.Translate(87, QStringLiteral("Minutes")));
    btnOK->setText(lang.Translate(15, QStringLiteral("OK")));
}

void TSelectTimeForm::Popup(QTimeEdit* edit)
{
    if (!edit)
        return;
    TargetEdit = edit;
    ApplyLanguage();
    // The hour format may have changed with the desktop's settings since the last opening.
    for (int hour = 0; hour < 24; ++hour)
        gridHour->item(hour % HourRows, hour / HourRows)
            ->setText(PickerHourText(fTimeFormat, hour));

    // While hidden, selecting the cells leaves the editor alone.
    const QTime time = edit->time();
    // An invalid editor time selects 00:00.
    const int hour = time.isValid() ? time.hour() : 0;
    const int minute = time.isValid() ? time.minute() : 0;
    gridHour->setCurrentCell(hour % HourRows, hour / HourRows);
    gridMin->setCurrentCell(minute % MinuteRows, minute / MinuteRows);

    const QPoint below = edit->mapToGlobal(QPoint(0, edit->height()));
    move(below);
    KeepFormOnScreen(this);
    // Pushed up to stay on screen, the picker would cover the editor: it goes above it instead.
    if (y() < below.y())
        move(x(), edit->mapToGlobal(QPoint(0, 0)).y() - height());

    show();
    gridHour->setFocus(Qt::PopupFocusReason);
}

void TSelectTimeForm::SetFrameColors(const QColor& fill, const QColor& line)
{
    fFrameFill = fill;
    fFrameLine = line;
    update();
}

int TSelectTimeForm::SelectedHour() const
{
    // max(…, 0) treats a missing current cell (-1) as row or column 0; for example, column 1, row
    // 3 gives hour 15.
    return std::max(gridHour->currentColumn(), 0) * HourRows + std::max(gridHour->currentRow(), 0);
}

int TSelectTimeForm::SelectedMinute() const
{
    return std::max(gridMin->currentColumn(), 0) * MinuteRows + std::max(gridMin->currentRow(), 0);
}

void TSelectTimeForm::SetTargetTime(int hour, int minute)
{
    // Setting the time runs the editor's own change handler, as a typed time would.
    if (TargetEdit)
        TargetEdit->setTime(QTime(hour, minute));
}

void TSelectTimeForm::gridHourSelectCell(int row, int column)
{
    // Ignores changes made while hidden and the -1 indexes Qt reports when the current cell is
    // cleared.
    if (!isVisible() || row < 0 || column < 0)
        return;
    // The hour comes from the cell just selected and the minute from the other grid's current
    // cell.
    SetTargetTime(column * HourRows + row, SelectedMinute());
}

void TSelectTimeForm::gridMinSelectCell(int row, int column)
{
    if (!isVisible() || row < 0 || column < 0)
        return;
    SetTargetTime(SelectedHour(), column * MinuteRows + row);
}

void TSelectTimeForm::btnOKClick()
{
    SetTargetTime(SelectedHour(), SelectedMinute());
    hide();
}

void TSelectTimeForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // OK and Cancel are one button: whatever was clicked last stays.
        event->accept();
        btnOKClick();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TSelectTimeForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), fFrameFill);
    painter.setPen(fFrameLine);
    // The rectangle is shrunk by one pixel so the outline's right and bottom edges fall inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
