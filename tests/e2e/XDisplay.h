#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

// Looks at and acts on the real X display that the test script started, with the same tools
// a person's desktop would answer to (xdotool, xwininfo).

/// @return the output of a command, or a null string when it failed
QString RunTool(const QString& program, const QStringList& arguments);
/// @return the ids of the visible windows of the process whose title matches the pattern
QStringList VisibleWindows(qint64 pid, const QString& titlePattern);
/// @return the rectangle of the process's icon in the tray host, or an empty one
QRect TrayIconRect(const QString& className);
/// Clicks at a point of the screen with a mouse button (1 left, 3 right).
void ClickAt(const QPoint& point, int button);
