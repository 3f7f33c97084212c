/*
 * Places forms inside the work area of their screen and derives scale, font and text colours from
 * the desktop. The three placement helpers share one path: they take the work area of the form's
 * screen, or of the primary screen, and the form's outer rectangle, and hand both to the rectangle
 * helpers. Each does nothing for a null form or an empty work area.
 */
#include "forms/VelLibWindows.h"

#include "support/VelLibForms.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {

QRect WorkAreaOf(const QWidget& form)
{
    const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    // With no screen at all the empty rectangle makes every placement helper stop.
    return screen ? screen->availableGeometry() : QRect();
}

QRect OuterRect(const QWidget& form)
{
    // Before the first show the frame is unknown; the client rectangle stands in for it.
    return form.isVisible() ? form.frameGeometry() : QRect(form.pos(), form.size());
}

} // namespace

void KeepFormOnScreen(QWidget* form)
{
    if (!form)
        return;
    if (form->isMinimized() || form->isMaximized())
        return;
    const QRect work = WorkAreaOf(*form);
    if (work.isEmpty())
        return;
    form->move(KeepRectOnScreen(OuterRect(*form), work).topLeft());
}

void FitFormToWorkArea(QWidget* form)
{
    if (!form)
        return;
    const QRect work = WorkAreaOf(*form);
    if (work.isEmpty())
        return;
    const QRect outer = OuterRect(*form);
    // Example: if the outer rectangle is 100 pixels taller than the fitted one, the client height
    // loses those 100 pixels and the frame keeps its own height.
    const QRect fitted = FitRectToWorkArea(outer, work);
    // The window frame stays; only the client area gives up what does not fit.
    form->resize(form->width() - (outer.width() - fitted.width()),
                 form->height() - (outer.height() - fitted.height()));
}

void CenterFormOnWorkArea(QWidget* form)
{
    if (!form)
        return;
    const QRect work = WorkAreaOf(*form);
    if (!work.isEmpty())
        form->move(CenterRectOnWorkArea(OuterRect(*form), work).topLeft());
}

double ScaleFactor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 0.0;
    // Example: a screen of 144 logical dots per inch gives 1.5; a screen reporting 0 gives 1.
    return dpi > 0.0 ? dpi / 96.0 : 1.0;
}

int ScaleValue(int value)
{
    return ScaleValueBy(value, ScaleFactor());
}

QString UIFontName()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QColor ContrastTextColor(const QColor& background)
{
    const QColor rgb = background.toRgb();
    const double v =
        0.56 * (255 - rgb.red()) + 0.33 * (255 - rgb.green()) + 0.11 * (255 - rgb.blue());
    // Example: white gives 0 and black text, black gives 255 and white text; grey 128 gives 127,
    // which is not below 127, so white.
    return std::nearbyint(v) < 127 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor AlertTextColor(const QColor& background)
{
    return ContrastTextColor(background) == QColor(Qt::white) ? QColor(0xF8, 0xA6, 0xA6)
                                                              : QColor(0xEA, 0x33, 0x23);
}

void BringWindowToFront(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    if (window->isMinimized())
        window->showNormal();
    // Raising alone may leave keyboard focus elsewhere; activating after raising gives the window
    // both.
    window->raise();
    window->activateWindow();
}
