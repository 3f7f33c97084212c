#pragma once

#include "desktop/Display.h"

#include <QString>

#include <memory>

/// @return the display layer of the running desktop: X11 when the program shows its windows
/// there; elsewhere only the screen saver call does anything
std::unique_ptr<DisplayServer> CreateDisplayServer();

/// Looks for a display before the application object exists, so that a start without one can
/// say why. A platform chosen through QT_QPA_PLATFORM, and a Wayland display, are left to Qt.
/// @return why the program has no display to show its windows on; empty when it has one
QString DisplayUnavailable();
