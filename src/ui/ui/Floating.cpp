/*
 * Runs the borderless desktop clock. FloatingClockText builds one to three lines of text, and the
 * form picks a label font size at which the widest sample text fills the window. TFloatingGrip
 * resizes the window from its lower right corner, while a press anywhere else drags the whole
 * window; both keep a pointer origin that NoOrigin in both coordinates marks as unset. A move or
 * resize of the visible window restarts a one-second single-shot timer that writes the placement,
 * except while RestorePlacement sets fRestoring. Blinking is a half-second timer counting
 * HighlightCounter down, and a click dismisses a ringing alarm, ends the blink or opens the main
 * window through the hooks.
 */
#include "ui/Floating.h"

#include "alarms/AlarmTexts.h"
#include "alarms/TimeFormat.h"
#include "app/AppIniClass.h"
#include "app/SettingsKeys.h"
#include "firing/Wakeup.h"
#include "forms/FormPlacement.h"
#include "forms/MenuAccelerators.h"
#include "forms/VelLibWindows.h"
#include "lang/VelLanguages.h"
#include "support/VelLib.h"
#include "ui/Images.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <algorithm>

using namespace std::chrono;

namespace {

// Both coordinates hold this value when no drag or resize is under way; the header's field
// initialisers use the same number.
constexpr int NoOrigin = -10000;
// The grip clamps to the form's minimum size, so these bounds also limit resizing by hand.
constexpr int MinimumWidth = 70;
constexpr int MinimumHeight = 30;
/// Blinking ends by itself only after years: in practice the alarm's end switches it off.
constexpr int HighlightSteps = 100000001;
// The clock text keeps these margins to the window's edges, the right one clear of the grip.
constexpr int TextMarginX = 18;
constexpr int TextMarginY = 4;

// A point counts as set as soon as either coordinate differs from NoOrigin.
bool HasOrigin(const QPoint& origin)
{
    return origin.x() != NoOrigin || origin.y() != NoOrigin;
}

} // namespace

// Line order is time, weekday, date, although the weekday needs more room than the date: a
// lineCount of 2 gives the time and the short date, and 3 puts the long weekday between them.
// c_encoding numbers Sunday as 0, so LongDayNames must start with Sunday.
QString FloatingClockText(LocalSeconds now, int lineCount)
{
    QString text = TimeToStr(now);
    if (lineCount >= 3) {
        const unsigned day = weekday(floor<days>(now)).c_encoding();
        text += u'\n' + FormatSettings().LongDayNames[day];
    }
    if (lineCount >= 2)
        text += u'\n' + ShortDateText(now);
    return text;
}

TFloatingGrip::TFloatingGrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imgGrip"));
    setCursor(Qt::SizeFDiagCursor);
}

// For a 16-pixel grip, dot is 2 and the dots fall at 4, 8 and 12 on each axis. Row 0 gets only
// column 2, row 1 gets columns 1 and 2, and row 2 gets all three, giving a staircase that points
// into the corner.
void TFloatingGrip::paintEvent(QPaintEvent*)
{
    // Three dotted diagonals towards the corner, as desktops draw a size grip.
    QPainter painter(this);
    const int dot = std::max(1, width() / 8);
    const QColor color = palette().color(QPalette::WindowText);
    for (int row = 0; row < 3; ++row) {
        for (int column = 2 - row; column < 3; ++column) {
            const int x = width() - (3 - column) * dot * 2;
            const int y = height() - (3 - row) * dot * 2;
            painter.fillRect(x, y, dot, dot, color);
        }
    }
}

// Only the left button starts a resize; any other press leaves the origin as it was.
void TFloatingGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        fOrigin = event->globalPosition().toPoint();
}

void TFloatingGrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!HasOrigin(fOrigin))
        return;
    QWidget* form = window();
    const QPoint cursor = event->globalPosition().toPoint();
    const QSize before = form->size();
    // The new size is the old size plus how far the pointer has gone since the origin. For
    // example, with the origin at x 500, a width of 200 and the pointer at 530, the width becomes
    // 230. The result never drops below the form's minimum.
    const int width = std::max(cursor.x() + before.width() - fOrigin.x(), form->minimumWidth());
    const int height = std::max(cursor.y() + before.height() - fOrigin.y(), form->minimumHeight());
    // An unchanged size skips setGeometry and leaves the origin where it is.
    if (width == before.width() && height == before.height())
        return;
    // Only the size changes: the top-left corner stays put, so the window grows towards the
    // pointer.
    form->setGeometry(QRect(form->geometry().topLeft(), QSize(width, height)));
    form->update();
    // Only what the window really grew by counts, so a refused size does not drift the origin.
    fOrigin += QPoint(form->width() - before.width(), form->height() - before.height());
}

// After the release, moves without a press find no origin and do nothing.
void TFloatingGrip::mouseReleaseEvent(QMouseEvent*)
{
    fOrigin = {NoOrigin, NoOrigin};
}

// The window starts stay-on-top, matching the checked menu item and the OnTop default. The tool
// and frameless flags are what leave it without a frame.
TFloatingForm::TFloatingForm(TAppIni& ini, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint |
                          Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      TVelForm(static_cast<QWidget&>(*this)), fAppIni(ini)
{
    setObjectName(QStringLiteral("FloatingForm"));
    // Seen only in lists of windows: the clock has no frame and no taskbar entry.
    setWindowTitle(ProductName() + QStringLiteral(" Clock"));
    setMinimumSize(MinimumWidth, MinimumHeight);
    // Only a starting size; RestorePlacement replaces it when it is called.
    resize(200, 77);
    // The clock paints every pixel of itself.
    setAttribute(Qt::WA_OpaquePaintEvent);

    lblTime = new QLabel(this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setAlignment(Qt::AlignCenter);
    lblTime->setTextFormat(Qt::PlainText);
    lblTime->setWordWrap(false);
    // Presses on the text drag and click the window itself.
    lblTime->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A starting size only: FitFont sets the real one, and FittedPointSize searches outwards from
    // whatever size the label has.
    QFont font(UIFontName());
    font.setPointSize(8);
    lblTime->setFont(font);

    imgGrip = new TFloatingGrip(this);
    // The grip stays hidden until the pointer is over the clock (see enterEvent, leaveEvent and
    // showEvent).
    imgGrip->resize(ScaleValue(16), ScaleValue(16));
    imgGrip->hide();

    btnOpenAlarm = new QToolButton(this);
    btnOpenAlarm->setObjectName(QStringLiteral("btnOpenAlarm"));
    btnOpenAlarm->setAutoRaise(true);
    btnOpenAlarm->setFocusPolicy(Qt::NoFocus);
    btnOpenAlarm->setIcon(PlayImage(PlayImageOpenAlarm));
    // Hidden until SetUpcomingAlarm receives a non-empty hint.
    btnOpenAlarm->hide();
    connect(btnOpenAlarm, &QToolButton::clicked, this, [this] {
        if (Hooks.OpenUpcomingAlarm)
            Hooks.OpenUpcomingAlarm();
    });

    pmMain = new QMenu(this);
    pmiStayOnTop = pmMain->addAction(QStringLiteral("Stay on top"));
    pmiStayOnTop->setCheckable(true);
    pmiStayOnTop->setChecked(true);
    connect(pmiStayOnTop, &QAction::triggered, this, &TFloatingForm::pmiStayOnTopClick);
    pmiClose = pmMain->addAction(QStringLiteral("Close"));
    connect(pmiClose, &QAction::triggered, this, &TFloatingForm::pmiCloseClick);
    // Alt+F4 is taken here and does nothing: the clock is closed from its menu only.
    actClose = new QAction(this);
    actClose->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    actClose->setShortcutContext(Qt::WindowShortcut);
    addAction(actClose);

    // Each move or resize restarts this timer, so the placement is written once, a second after
    // the last change, rather than on every step of a drag.
    tmrSave.setSingleShot(true);
    tmrSave.setInterval(1000);
    connect(&tmrSave, &QTimer::timeout, this, &TFloatingForm::tmrSaveTimer);
    // Each tick counts HighlightCounter down by one, and paintEvent uses its parity, so the fill
    // changes every half second.
    tmrHighlight.setInterval(500);
    connect(&tmrHighlight, &QTimer::timeout, this, &TFloatingForm::tmrHighlightTimer);
    tmrAfterShow.setSingleShot(true);
    // Fires shortly after showing, to fit again once the window manager has settled the size.
    tmrAfterShow.setInterval(50);
    connect(&tmrAfterShow, &QTimer::timeout, this, &TFloatingForm::tmrAfterShowTimer);

    // Gives fTheme and the palettes a value before any theme is applied from outside.
    ApplyThemeColors(ThemeColors(true, Qt::white));
    // The window is not visible yet, so this only picks the sample; showEvent does the first fit.
    RecomputeSizingSample();
}

TFloatingForm::~TFloatingForm()
{
    // A change the user made in the last second is not lost; an unchanged place is not
    // written, so a process giving way to another instance leaves the settings alone.
    if (tmrSave.isActive())
        SavePlacement();
}

void TFloatingForm::ApplyLanguage()
{
    TVelForm::ApplyLanguage();
    const TVelLang& lang = Lang();
    pmiStayOnTop->setText(lang.Translate(59, QStringLiteral("Stay on top")));
    pmiClose->setText(lang.Translate(8, QStringLiteral("Close")));
    // Accelerators are assigned automatically unless the language supplies its own menu hotkeys.
    if (!lang.UseManualMenuHotkeys())
        AssignMenuAccelerators(nullptr, {pmMain});
}

// The corner is set first, so the clock has a place before the stored placement is applied over
// it. fRestoring keeps the resulting move and resize events from restarting the save timer.
void TFloatingForm::RestorePlacement()
{
    fRestoring = true;
    resize(ScaleValue(140), ScaleValue(70));
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect work = screen->availableGeometry();
        // For a work area at 0,0 of 1920×1040 and a 140×70 window, the clock goes to 1780,970. If
        // no screen is found, the position is left as it is.
        move(work.x() + work.width() - width(), work.y() + work.height() - height());
    }
    RestoreFormPlacement(fAppIni, *this, false, Setting::TFloatingFormPlacement);
    SetOnTop(fAppIni.Read(Setting::FloatingOnTop));
    fRestoring = false;
}

void TFloatingForm::SavePlacement()
{
    // Stopping the pending timer keeps one change from being written twice.
    tmrSave.stop();
    SaveFormPlacement(fAppIni, *this, false, Setting::TFloatingFormPlacement);
    fAppIni.Write(Setting::FloatingOnTop, OnTop);
}

void TFloatingForm::SetHighlight(bool on)
{
    Highlight = on;
    if (on) {
        // The count starts odd, so the first paint already shows the accent colour. Calling this
        // again while blinking restarts the count.
        HighlightCounter = HighlightSteps;
        tmrHighlight.start();
    } else {
        tmrHighlight.stop();
        HighlightCounter = 0;
    }
    update();
}

// Each half-second tick takes one step, so the full count lasts about 50 million seconds.
void TFloatingForm::tmrHighlightTimer()
{
    if (--HighlightCounter <= 0)
        SetHighlight(false);
    else
        update();
}

void TFloatingForm::ApplyThemeColors(const TVelTheme& theme)
{
    fTheme = theme;
    // Only the text colour goes into the palettes: the label and the grip's dots draw with
    // WindowText. The fill and border colours stay in fTheme for paintEvent.
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(lblTime),
                            static_cast<QWidget*>(imgGrip)}) {
        QPalette colors = widget->palette();
        colors.setColor(QPalette::WindowText, theme.NormalText);
        widget->setPalette(colors);
    }
    update();
}

// The candidates are the time 23:59:59, a date with two-digit day and month, and every long
// weekday name. The widest one in the label's current font becomes the sample; among equal widths
// the earlier candidate is kept, because the comparison is strict. Only width is compared here;
// height comes from the line count.
void TFloatingForm::RecomputeSizingSample()
{
    const QFontMetrics metrics(lblTime->font());
    QStringList candidates{TimeToStr(LocalSeconds(hours(23) + minutes(59) + seconds(59))),
                           ShortDateText(local_days(year(2099) / 12 / 31))};
    for (const QString& name : FormatSettings().LongDayNames)
        candidates.append(name);
    SizingSample.clear();
    for (const QString& candidate : candidates) {
        if (metrics.horizontalAdvance(candidate) > metrics.horizontalAdvance(SizingSample))
            SizingSample = candidate;
    }
    // A hidden clock is fitted in showEvent instead.
    if (isVisible())
        FitFont();
}

void TFloatingForm::ShowTime(LocalSeconds now)
{
    // The number of lines follows the current height, so a resize needs a new call; resizeEvent
    // asks for one through TextWanted.
    lblTime->setText(FloatingClockText(now, LineCount()));
}

void TFloatingForm::SetUpcomingAlarm(const QString& hint)
{
    btnOpenAlarm->setToolTip(hint);
    btnOpenAlarm->setVisible(!hint.isEmpty());
}

// OnTop and the menu check are updated even when the window flag already matches and the function
// returns early.
void TFloatingForm::SetOnTop(bool on)
{
    OnTop = on;
    pmiStayOnTop->setChecked(on);
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    // The flag of a shown window takes effect when it is shown anew.
    const bool wasVisible = isVisible();
    // Changing a window flag hides the widget, which is why it is shown again afterwards.
    // fChangingFlags keeps hideEvent from ending a blink during that hide.
    fChangingFlags = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (wasVisible)
        show();
    fChangingFlags = false;
}

// With no scaling, a height of 39 gives 1 line, 50 gives 2 and 70 gives 3.
int TFloatingForm::LineCount() const
{
    if (height() < ScaleValue(40))
        return 1;
    if (height() < ScaleValue(60))
        return 2;
    return 3;
}

// Grows the size while the sample, at line height times the line count, fits strictly inside the
// label. It then shrinks it while the text overflows, stopping at 4. If 20 points fits and 21
// overflows, a search starting at 8 climbs to 21 and returns 20. A label too small for 4 points
// still gets 4.
int TFloatingForm::FittedPointSize() const
{
    const int lines = LineCount();
    QFont font = lblTime->font();
    int size = std::max(1, font.pointSize());
    const QSize room = lblTime->size();
    const auto measure = [&](int points) {
        font.setPointSize(points);
        const QFontMetrics metrics(font);
        return QSize(metrics.horizontalAdvance(SizingSample), lines * metrics.height());
    };
    // The bound only guards against a label of absurd size; no screen needs that many points.
    for (QSize text = measure(size);
         text.width() < room.width() && text.height() < room.height() && size < 2000;
         text = measure(size))
        ++size;
    // Shrinking starts where growing stopped, which may be one step past a fit.
    for (QSize text = measure(size);
         (text.width() > room.width() || text.height() > room.height()) && size > 4;
         text = measure(size))
        --size;
    return size;
}

void TFloatingForm::FitFont()
{
    // The label must get its geometry before FittedPointSize reads the label's size. A 140×70
    // window leaves 104×62 for the text.
    lblTime->setGeometry(rect().adjusted(TextMarginX, TextMarginY, -TextMarginX, -TextMarginY));
    QFont font = lblTime->font();
    const int size = FittedPointSize();
    // The font is only set when the size changes.
    if (font.pointSize() != size) {
        font.setPointSize(size);
        lblTime->setFont(font);
    }
}

void TFloatingForm::PlaceOpenAlarmButton()
{
    const int digitHeight = QFontMetrics(lblTime->font()).height();
    // The room is the larger of a tenth of the width and half the height left over below three
    // text lines. For example, at 140×70 with 15-pixel lines and no scaling, room is 14, giving a
    // 10-pixel image in an 18-pixel button at 1,51.
    const int room = std::max(width() / 10, (height() - 3 * digitHeight) / 2);
    const double scale = ScaleFactor();
    const int image = room < 23 && scale < 1.5   ? 10
                      : room < 36 && scale < 2.0 ? 16
                      : room < 52                ? 24
                                                 : 32;
    const int side = image + 8;
    btnOpenAlarm->setIconSize(QSize(image, image));
    btnOpenAlarm->setGeometry(1, height() - 1 - side, side, side);
}

void TFloatingForm::PlaceGrip()
{
    // Sits one pixel in from the lower right corner, inside the border paintEvent draws.
    imgGrip->move(width() - 1 - imgGrip->width(), height() - 1 - imgGrip->height());
}

void TFloatingForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor fill = fTheme.HotFill;
    QColor line = fTheme.SelectedLine;
    // A press outranks the blink; outside both, the hot fill with the selected border is shown.
    if (Pressed) {
        fill = fTheme.SelectedFill;
    } else if (Highlight && HighlightCounter % 2 == 1) {
        fill = fTheme.AccentFill;
        line = fTheme.AccentLine;
    }
    painter.fillRect(rect(), fill);
    painter.setPen(line);
    // The rectangle is one pixel smaller so that its right and bottom edges fall inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFloatingForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The press turns the fill to the pressed colour until release.
    fDragOrigin = event->globalPosition().toPoint();
    Pressed = true;
    update();
}

void TFloatingForm::mouseMoveEvent(QMouseEvent* event)
{
    if (!HasOrigin(fDragOrigin))
        return;
    const QPoint cursor = event->globalPosition().toPoint();
    const QPoint before = pos();
    move(before + cursor - fDragOrigin);
    // Only an edge that really moved takes the origin along: a refused move is tried again
    // with the whole distance.
    if (x() != before.x()) {
        fDragOrigin.setX(cursor.x());
        // Moved lets FormClick swallow the click that ends a drag.
        Moved = true;
    }
    if (y() != before.y()) {
        fDragOrigin.setY(cursor.y());
        Moved = true;
    }
}

void TFloatingForm::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release after a press, with the pointer still inside the window, counts as a
    // click.
    const bool click = event->button() == Qt::LeftButton && Pressed &&
                       rect().contains(event->position().toPoint());
    fDragOrigin = {NoOrigin, NoOrigin};
    Pressed = false;
    // Runs on every release, so the window is pulled back after a drag off screen.
    KeepFormOnScreen(this);
    update();
    if (click)
        FormClick();
}

void TFloatingForm::FormClick()
{
    // A drag swallows its click and clears Moved. Otherwise a ringing alarm is dismissed first,
    // then a blink is ended, and only if neither applies is the main window opened.
    if (Moved) {
        Moved = false;
        return;
    }
    if (Hooks.AlarmActive && Hooks.AlarmActive()) {
        if (Hooks.DismissAlarm)
            Hooks.DismissAlarm();
        SetHighlight(false);
        return;
    }
    if (Highlight) {
        SetHighlight(false);
        return;
    }
    if (Hooks.OpenMainWindow)
        Hooks.OpenMainWindow();
}

void TFloatingForm::contextMenuEvent(QContextMenuEvent* event)
{
    pmMain->exec(event->globalPos());
}

void TFloatingForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FitFont();
    PlaceOpenAlarmButton();
    PlaceGrip();
    // The grip appears at once if the pointer is already over the clock, since no enter event
    // comes in that case.
    imgGrip->setVisible(underMouse());
    tmrAfterShow.start();
    if (Hooks.TextWanted)
        Hooks.TextWanted();
    if (Hooks.Shown)
        Hooks.Shown(this);
}

void TFloatingForm::tmrAfterShowTimer()
{
    // The window manager may have given the window another size than the one asked for.
    FitFont();
    PlaceOpenAlarmButton();
}

void TFloatingForm::closeEvent(QCloseEvent* event)
{
    // The clock is never destroyed before the program ends. A close from the desktop (Alt+F4
    // through the window manager) leaves it open; the program's own close hides it.
    event->ignore();
    if (!event->spontaneous())
        hide();
}

void TFloatingForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden clock has nothing to blink for; hiding to take new window flags is no hiding.
    if (Highlight && !fChangingFlags)
        SetHighlight(false);
}

void TFloatingForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitFont();
    PlaceOpenAlarmButton();
    PlaceGrip();
    // A resize can change the line count, so the text is asked for again.
    RestartSave();
    if (isVisible() && Hooks.TextWanted)
        Hooks.TextWanted();
}

void TFloatingForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    RestartSave();
}

void TFloatingForm::RestartSave()
{
    // Neither the program's own placement nor a hidden window restarts the save timer.
    if (!fRestoring && isVisible())
        tmrSave.start();
}

void TFloatingForm::tmrSaveTimer()
{
    SavePlacement();
}

void TFloatingForm::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    imgGrip->show();
}

void TFloatingForm::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    imgGrip->hide();
}

void TFloatingForm::pmiStayOnTopClick()
{
    SetOnTop(!OnTop);
    // A flag change is neither a move nor a resize, so the save timer is started here directly.
    tmrSave.start();
}

void TFloatingForm::pmiCloseClick()
{
    // Hides the clock rather than closing it, so closeEvent is not involved.
    hide();
    if (Hooks.Closed)
        Hooks.Closed();
}
