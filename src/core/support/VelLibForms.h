#pragma once

#include <QRect>

// Placing a window inside the work area of its screen, as rectangle arithmetic.

/// @return the form moved inside the work area; a form larger than the work area ends aligned
/// to its left and top edges
QRect KeepRectOnScreen(const QRect& form, const QRect& workArea);
/// @return the form shrunk to at most the work area's height and width
QRect FitRectToWorkArea(const QRect& form, const QRect& workArea);
/// @return the form centred on the work area (negative offsets for a form larger than it)
QRect CenterRectOnWorkArea(const QRect& form, const QRect& workArea);
/// @return the pixel value given at 96 dots per inch scaled by the factor, rounded to the
/// nearest integer with halves to even
int ScaleValueBy(int value, double factor);
