#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimeEdit;
struct TTimeFormat;

/// The time picker: a borderless popup under a time editor with a grid of the 24 hours and a
/// grid of the 60 minutes. One click on an hour and one on a minute pick a time; every click
/// sets the editor's time at once, so nothing is lost when the picker goes away by OK, Enter,
/// Esc, a double click or a click anywhere else.
class TSelectTimeForm : public QWidget
{
    Q_OBJECT

public:
    /// The format must outlive the picker; it is read each time the picker opens.
    explicit TSelectTimeForm(const TTimeFormat& timeFormat, QWidget* parent = nullptr);

    /// Fills the grids from the editor's time, places the picker under the editor (above it
    /// when the work area has no room below) and shows it.
    void Popup(QTimeEdit* edit);
    /// Puts the captions in the current language and the hour labels in the hour style.
    void ApplyLanguage();
    /// The frame's fill and line colours of the current theme.
    void SetFrameColors(const QColor& fill, const QColor& line);

    /// The time editor that receives the picked time.
    QPointer<QTimeEdit> TargetEdit;

    QLabel* lblAM;
    QLabel* lblPM;
    QLabel* lblMinutes;
    /// Hour h sits in column h / 12, row h % 12: before noon on the left, after it on the right.
    QTableWidget* gridHour;
    /// Minute m sits in column m / 10, row m % 10.
    QTableWidget* gridMin;
    QPushButton* btnOK;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void gridHourSelectCell(int row, int column);
    void gridMinSelectCell(int row, int column);
    void btnOKClick();
    void SetTargetTime(int hour, int minute);
    int SelectedHour() const;
    int SelectedMinute() const;

    const TTimeFormat& fTimeFormat;
    QColor fFrameFill;
    QColor fFrameLine;
};

/// @return the hour as the user's format writes it, without an AM/PM designator: "7", "07" or
/// "19"; in a 12-hour format midnight and noon read 12
QString PickerHourText(const TTimeFormat& format, int hour);
