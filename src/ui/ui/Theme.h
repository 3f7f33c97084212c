#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

/// The colours and the item font the alarm list and the floating clock draw with, for the
/// theme in force.
struct TVelTheme
{
    QColor NormalFill;
    QColor NormalLine;
    QColor NormalText;
    QColor SecondaryText;
    QColor SelectedFill;
    QColor SelectedLine;
    QColor SelectedText;
    QColor HotFill;
    QColor HotLine;
    QColor HotText;
    QColor AccentFill;
    QColor AccentLine;
    int FontSize = 10;
    QString FontName;
};

/// The three looks of the program's windows.
enum class TThemeLook
{
    Light,
    Dark,
    /// What the desktop asks for when the user needs high contrast; once taken, kept.
    HighContrast,
};

/// @return the theme's colours: the light column (its list on the window colour) or the dark
TVelTheme ThemeColors(bool light, const QColor& windowColor);
/// @return the palette the Fusion style draws every window, menu and dialog with in the look
QPalette ThemePalette(TThemeLook look);
/// Gives the whole program the Fusion style (once) and the palette of the look.
void ApplyLook(TThemeLook look);
