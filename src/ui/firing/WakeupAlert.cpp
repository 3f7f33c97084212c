/*
 * Builds and runs desktop alerts. TDesktopAlertWindow is a frameless tool window that stays on top
 * and lays out an icon, a bold caption, a wrapped text and a close button. When the program shows
 * it, it moves to the bottom-right corner of the primary screen's work area, fades in and starts a
 * single-shot timer that closes it. TVelAlert creates these windows and keeps weak pointers to
 * them in the order they were shown. It forwards their clicks, and when a window's close is
 * accepted it drops that window from its list and then reports the closing. A window frees itself
 * on close; any still held when TVelAlert is destroyed are deleted there.
 */
#include "firing/WakeupAlert.h"

#include "forms/VelForms.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

TDesktopAlertWindow::TDesktopAlertWindow(const QString& caption, const QString& text,
                                         const QIcon& icon, int displayTimeMs)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus)
{
    // Every way of closing (button, timer, program) also frees the window, so the QPointer entries
    // in TVelAlert can turn null.
    setAttribute(Qt::WA_DeleteOnClose);
    // An alert must not take the keyboard from whatever the user is typing into.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setWindowTitle(caption);

    imgIcon = new QLabel(this);
    // The icon is drawn at 32 logical pixels, scaled to the screen.
    imgIcon->setPixmap(icon.pixmap(ScaleValue(32), ScaleValue(32)));
    imgIcon->setAlignment(Qt::AlignTop);

    QFont captionFont;
    captionFont.setPixelSize(ScaleValue(13));
    captionFont.setBold(true);
    lblCaption = new QLabel(caption, this);
    lblCaption->setFont(captionFont);
    // Plain text, so a caption with angle brackets shows as typed and is not read as rich text.
    lblCaption->setTextFormat(Qt::PlainText);

    QFont textFont;
    textFont.setPixelSize(ScaleValue(13));
    lblText = new QLabel(text, this);
    lblText->setFont(textFont);
    lblText->setTextFormat(Qt::PlainText);
    lblText->setWordWrap(true);
    // The capped width makes a long text wrap instead of widening the window.
    lblText->setMaximumWidth(ScaleValue(320));

    btnClose = new QToolButton(this);
    btnClose->setAutoRaise(true);
    btnClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    // Without focus, the button cannot pull the keyboard to the window either.
    btnClose->setFocusPolicy(Qt::NoFocus);
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(ScaleValue(10), ScaleValue(8), ScaleValue(6), ScaleValue(10));
    layout->setHorizontalSpacing(ScaleValue(10));
    // The icon spans both rows of column 0. The caption and close button share row 0, and the text
    // spans columns 1 and 2 of row 1, so it may run under the close button.
    layout->addWidget(imgIcon, 0, 0, 2, 1);
    layout->addWidget(lblCaption, 0, 1);
    layout->addWidget(btnClose, 0, 2, Qt::AlignTop | Qt::AlignRight);
    layout->addWidget(lblText, 1, 1, 1, 2);
    // The window's size follows the layout's size hint, so the size that PlaceInCorner reads is
    // the size that shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumHeight(ScaleValue(50));

    tmrDisplay = new QTimer(this);
    tmrDisplay->setSingleShot(true);
    // The timer only starts in showEvent, so the display time counts from the moment of showing.
    tmrDisplay->setInterval(displayTimeMs);
    connect(tmrDisplay, &QTimer::timeout, this, &QWidget::close);
}

void TDesktopAlertWindow::PlaceInCorner()
{
    // Without a primary screen the window stays where the window system put it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    const int margin = ScaleValue(12);
    // Example: work area x 0..1919, margin 12, width 300 gives x = 1920 - 12 - 300 = 1608. The
    // minimum height of 50 counts even when the hint is smaller.
    const QSize size = sizeHint().expandedTo(minimumSize());
    move(work.right() + 1 - margin - size.width(), work.bottom() + 1 - margin - size.height());
}

void TDesktopAlertWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shows sent by the window system are skipped, so placing, the timer and the fade run only
    // when the program shows the window.
    if (event->spontaneous())
        return;
    PlaceInCorner();
    tmrDisplay->start();
    // The animation is owned by the window and deletes itself after its 200 ms.
    auto* fadeIn = new QPropertyAnimation(this, "windowOpacity", this);
    fadeIn->setDuration(200);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(Opacity);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
}

void TDesktopAlertWindow::mousePressEvent(QMouseEvent* event)
{
    // Only the left button closes: a right click is no answer to an alarm.
    if (event->button() == Qt::LeftButton)
        emit Clicked(this);
    // The base handler still runs for every button.
    QWidget::mousePressEvent(event);
}

void TDesktopAlertWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // An ignored close keeps the alert on screen and in the list.
    if (event->isAccepted())
        emit Closed(this);
}

TVelAlert::TVelAlert(QObject* parent) : QObject(parent) {}

TVelAlert::~TVelAlert()
{
    // Closed alerts have already been removed or are null here, and deleting null does nothing.
    for (const auto& alert : fAlerts)
        delete alert.data();
}

TDesktopAlertWindow* TVelAlert::Show(const QString& caption, const QString& text, const QIcon& icon)
{
    auto* alert = new TDesktopAlertWindow(caption, text, icon, DisplayTime);
    // Appended at the end, which keeps the list oldest first.
    fAlerts.emplace_back(alert);
    connect(alert, &TDesktopAlertWindow::Clicked, this, &TVelAlert::AlertClick);
    // The window is forgotten before the signal, so a receiver that calls Alerts() no longer sees
    // it.
    connect(alert, &TDesktopAlertWindow::Closed, this, [this](TDesktopAlertWindow* closed) {
        Forget(closed);
        emit AlertClose(closed);
    });
    // Showing runs showEvent: corner placement, timer and fade.
    alert->show();
    return alert;
}

std::vector<TDesktopAlertWindow*> TVelAlert::Alerts() const
{
    std::vector<TDesktopAlertWindow*> alerts;
    for (const auto& alert : fAlerts)
        if (alert)
            alerts.push_back(alert.data());
    return alerts;
}

void TVelAlert::Forget(TDesktopAlertWindow* alert)
{
    // Null entries are purged as well as the closing window.
    std::erase_if(fAlerts, [alert](const auto& held) { return !held || held == alert; });
}
