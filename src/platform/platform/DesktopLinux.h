#pragma once

#include "desktop/Desktop.h"

/// The freedesktop desktop: the settings portal over the session bus, then GNOME's settings;
/// opening through the desktop's default handlers.
class DesktopLinux final : public Desktop
{
public:
    void ShellOpen(const QString& target) override;
    bool StorePackaged() const override;
    bool SystemUsesLightTheme() const override;
    bool SystemUsesHighContrast() const override;
};
