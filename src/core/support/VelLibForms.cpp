/*
 * Rectangle arithmetic that places, shrinks, centres and scales window geometry against a work
 * area, with no widget calls.
 */
#include "support/VelLibForms.h"

#include <cmath>

QRect KeepRectOnScreen(const QRect& form, const QRect& workArea)
{
    QRect placed = form;
    const int workRight = workArea.x() + workArea.width();
    const int workBottom = workArea.y() + workArea.height();
    // Right and bottom are fixed first, so the left and top checks, run last, win for a form that
    // is too large. For a work area from 0 to 1000, a form at 900 with width 1200 moves to -200,
    // then to 0.
    if (placed.x() + placed.width() > workRight)
        placed.moveLeft(workRight - placed.width());
    if (placed.y() + placed.height() > workBottom)
        placed.moveTop(workBottom - placed.height());
    if (placed.x() < workArea.x())
        placed.moveLeft(workArea.x());
    if (placed.y() < workArea.y())
        placed.moveTop(workArea.y());
    return placed;
}

QRect FitRectToWorkArea(const QRect& form, const QRect& workArea)
{
    QRect fitted = form;
    if (fitted.height() > workArea.height())
        fitted.setHeight(workArea.height());
    if (fitted.width() > workArea.width())
        fitted.setWidth(workArea.width());
    return fitted;
}

QRect CenterRectOnWorkArea(const QRect& form, const QRect& workArea)
{
    // Integer division toward zero, as the rule gives it.
    return QRect(workArea.x() + (workArea.width() - form.width()) / 2,
                 workArea.y() + (workArea.height() - form.height()) / 2, form.width(),
                 form.height());
}

int ScaleValueBy(int value, double factor)
{
    // A factor of exactly 1 returns the value untouched. Otherwise nearbyint follows the current
    // rounding mode, so 1.25 × 10 = 12.5 gives 12 and 1.5 × 5 = 7.5 gives 8.
    if (factor == 1.0)
        return value;
    return int(std::nearbyint(factor * value));
}
