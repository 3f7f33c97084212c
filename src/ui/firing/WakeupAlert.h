#pragma once

#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

class QLabel;
class QToolButton;

/// One desktop alert: a small frameless window that stays on top in the corner of the work
/// area with a caption, a text, an icon and a close button, and closes itself after its
/// display time.
class TDesktopAlertWindow : public QWidget
{
    Q_OBJECT

public:
    TDesktopAlertWindow(const QString& caption, const QString& text, const QIcon& icon,
                        int displayTimeMs);

    /// The opacity the window reaches at the end of its show animation (250 of 255).
    static constexpr double Opacity = 250.0 / 255.0;

    QLabel* lblCaption;
    QLabel* lblText;
    QLabel* imgIcon;
    QToolButton* btnClose;
    QTimer* tmrDisplay;

signals:
    void Clicked(TDesktopAlertWindow* alert);
    void Closed(TDesktopAlertWindow* alert);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PlaceInCorner();
};

/// Shows desktop alerts and reports their clicks and closings.
class TVelAlert : public QObject
{
    Q_OBJECT

public:
    explicit TVelAlert(QObject* parent = nullptr);
    ~TVelAlert() override;

    /// Shows one alert for DisplayTime milliseconds.
    TDesktopAlertWindow* Show(const QString& caption, const QString& text, const QIcon& icon);
    /// @return the alerts on screen, oldest first
    std::vector<TDesktopAlertWindow*> Alerts() const;

    int DisplayTime = 6'000'000;

signals:
    void AlertClick(TDesktopAlertWindow* alert);
    /// An alert closed: by its close button, a click, its display time or the program.
    void AlertClose(TDesktopAlertWindow* alert);

private:
    void Forget(TDesktopAlertWindow* alert);

    std::vector<QPointer<TDesktopAlertWindow>> fAlerts;
};
