#pragma once

#include "desktop/Desktop.h"
#include "platform/UrlFetchLinux.h"

#include <QDBusVariant>
#include <QObject>
#include <memory>

/// Hears the settings portal announce a change of the appearance settings.
class TAppearanceWatch final : public QObject
{
    Q_OBJECT

public:
    explicit TAppearanceWatch(std::function<void()> changed);

private slots:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    std::function<void()> fChanged;
};

/// The freedesktop desktop: the settings portal over the session bus, then GNOME's settings;
/// opening through the desktop's default handlers.
class DesktopLinux final : public Desktop
{
public:
    void ShellOpen(const QString& target) override;
    bool StorePackaged() const override;
    bool SystemUsesLightTheme() const override;
    bool SystemUsesHighContrast() const override;
    void WatchAppearance(std::function<void()> changed) override;
    void FetchUrlText(const QString& address,
                      std::function<void(const QString& body)> done) override;

private:
    std::unique_ptr<TAppearanceWatch> fWatch;
    TUrlFetcher fFetcher;
};
