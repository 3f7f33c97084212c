#pragma once

#include "desktop/Display.h"

#include <memory>

/// @return the display layer of the running desktop: X11 when the program shows its windows
/// there; elsewhere only the screen saver call does anything
std::unique_ptr<DisplayServer> CreateDisplayServer();
