#pragma once

#include <QString>

// What the desktop offers around the program: opening things, packaging and appearance.

/// Opens a file, folder, URL or program as the desktop does; an executable file is started
/// detached. The outcome is not reported.
void ShellOpen(const QString& target);
/// @return whether the program runs from a sandboxed package (Flatpak)
bool StorePackaged();
/// @return false only when the desktop states that it prefers dark applications
bool SystemUsesLightTheme();
/// @return whether the desktop asks for a high-contrast look
bool SystemUsesHighContrast();
