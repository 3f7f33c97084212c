#pragma once

#include "alarms/AlarmLine.h"
#include "forms/VelForms.h"
#include "ui/Theme.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class TAppIni;

/// The floating clock's size grip: dragging it resizes the clock, never below its minimum.
class TFloatingGrip : public QWidget
{
    Q_OBJECT

public:
    explicit TFloatingGrip(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// Where the pointer was when the last resize step was taken; none between resizes.
    QPoint fOrigin{-10000, -10000};
};

/// The small borderless clock on the desktop: the time and, when tall enough, the weekday and
/// the date, in a font that fills the window. Dragged anywhere, resized with its grip, kept on
/// top or not from its own menu; it blinks while an alarm rings. It has no taskbar entry and
/// lives until the program ends: closing only hides it.
class TFloatingForm : public QWidget, public TVelForm
{
    Q_OBJECT

public:
    /// What the clock asks of the rest of the program; a hook left empty does nothing.
    struct THooks
    {
        /// Whether the notification window presents an alarm.
        std::function<bool()> AlarmActive;
        std::function<void()> DismissAlarm;
        /// The tray's Open command.
        std::function<void()> OpenMainWindow;
        /// Opens the first upcoming alarm in the editor.
        std::function<void()> OpenUpcomingAlarm;
        /// The user closed the clock from its menu.
        std::function<void()> Closed;
        /// The clock was shown or resized and wants its text now.
        std::function<void()> TextWanted;
        /// Keeps the shown window out of the taskbar.
        std::function<void(QWidget*)> Shown;
    };

    /// The settings store keeps the clock's place and its stay-on-top state.
    explicit TFloatingForm(TAppIni& ini, QWidget* parent = nullptr);
    ~TFloatingForm() override;

    void ApplyLanguage() override;
    /// Puts the clock in the lower right corner of the work area, then where it was last.
    void RestorePlacement();
    /// Writes the clock's place and stay-on-top state now.
    void SavePlacement();
    /// Starts or ends the blinking that shows a ringing alarm.
    void SetHighlight(bool on);
    /// The colours of the theme in force.
    void ApplyThemeColors(const TVelTheme& theme);
    /// Measures the widest text the clock may show anew, after the formats changed.
    void RecomputeSizingSample();
    /// Shows the moment: the time, then the weekday and the date as far as the height allows.
    void ShowTime(LocalSeconds now);
    /// Shows the open-alarm button with the upcoming alarm as its hint; an empty hint hides it.
    void SetUpcomingAlarm(const QString& hint);
    void SetOnTop(bool on);
    /// @return how many lines the window's height has room for: 1, 2 or 3
    int LineCount() const;
    /// @return the point size the sample text fits the label with, from the current size on
    int FittedPointSize() const;

    THooks Hooks;
    bool OnTop = true;
    bool Highlight = false;
    int HighlightCounter = 0;
    bool Pressed = false;
    bool Moved = false;
    QString SizingSample;

    QLabel* lblTime;
    TFloatingGrip* imgGrip;
    QToolButton* btnOpenAlarm;
    QMenu* pmMain;
    QAction* pmiStayOnTop;
    QAction* pmiClose;
    QAction* actClose;
    QTimer tmrSave;
    QTimer tmrHighlight;
    QTimer tmrAfterShow;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void FormClick();
    void FitFont();
    void PlaceOpenAlarmButton();
    void PlaceGrip();
    void tmrHighlightTimer();
    void tmrSaveTimer();
    void tmrAfterShowTimer();
    void pmiStayOnTopClick();
    void pmiCloseClick();
    void RestartSave();

    TAppIni& fAppIni;
    TVelTheme fTheme;
    /// Where the pointer was when the drag started or last moved the window; none between drags.
    QPoint fDragOrigin{-10000, -10000};
    /// The placement is being applied by the program, not changed by the user.
    bool fRestoring = false;
    /// The window is hidden and shown again to take its new stay-on-top flag.
    bool fChangingFlags = false;
};

/// @return the clock's text for the moment: the long time, then on a third line's room the
/// long weekday name, and with two lines' room the short date
QString FloatingClockText(LocalSeconds now, int lineCount);
