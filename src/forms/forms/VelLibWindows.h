#pragma once

#include <QColor>
#include <QString>

class QWidget;

// Window, scaling, font and colour helpers of the user interface. The work area is that of the
// screen the form is on.

/// Moves a normal form inside the work area; minimised and maximised forms stay as they are.
void KeepFormOnScreen(QWidget* form);
/// Shrinks the form to at most the work area's size.
void FitFormToWorkArea(QWidget* form);
/// Centres the form on the work area.
void CenterFormOnWorkArea(QWidget* form);
/// @return the screen's dots per inch divided by 96; 1 when the screen reports none
double ScaleFactor();
/// @return a size given at 96 dots per inch in pixels of the screen
int ScaleValue(int value);
/// @return the desktop's general interface font family
QString UIFontName();
/// @return black or white, whichever reads better on the background
QColor ContrastTextColor(const QColor& background);
/// @return a red that stands out on the background: light on dark, strong on light
QColor AlertTextColor(const QColor& background);
/// Brings a visible window to the front and restores it when minimised.
void BringWindowToFront(QWidget* window);
