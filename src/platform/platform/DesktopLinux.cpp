/*
 * Provides the Linux answers to desktop questions: opening targets, detecting a Flatpak sandbox,
 * reading the light/dark and contrast preferences, following changes to them, and fetching a URL's
 * text through fFetcher. Appearance questions go first to the freedesktop settings portal on the
 * session bus. Without an answer they fall back to running gsettings. Each query has a timeout,
 * 500 ms or 1 s, so a missing service delays the answer but cannot stall it. WatchAppearance
 * subscribes to the portal's SettingChanged signal and calls back only for appearance settings.
 */
#include "platform/DesktopLinux.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The freedesktop settings portal answers appearance questions on every current desktop; a
// bare session without it falls back to GNOME's settings, then to the defaults.
QVariant PortalSetting(const QString& key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus, an invalid QVariant tells the callers to fall back to GNOME's
    // settings.
    if (!bus.isConnected())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << key;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    // An error reply, such as when no portal runs or the key is unknown, also yields an invalid
    // value.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QVariant value = reply.arguments().first();
    // The value comes wrapped in QDBusVariant layers; all of them are removed, however many there
    // are.
    while (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

QString GnomeSetting(const QString& schema, const QString& key)
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return {};
    QProcess process;
    process.start(gsettings, {QStringLiteral("get"), schema, key});
    if (!process.waitForFinished(1000) || process.exitCode() != 0)
        return {};
    // gsettings prints strings quoted and followed by a newline; trimming and removing the quotes
    // turns 'prefer-dark' into prefer-dark.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed().remove(u'\'');
}

} // namespace

void DesktopLinux::ShellOpen(const QString& target)
{
    const QFileInfo info(target);
    // An executable file is started directly with no arguments, not handed to the program
    // associated with its type.
    if (info.isFile() && info.isExecutable()) {
        QProcess::startDetached(info.absoluteFilePath(), {});
        return;
    }
    const QUrl url =
        info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl::fromUserInput(target);
    QDesktopServices::openUrl(url);
}

bool DesktopLinux::StorePackaged() const
{
    // The Flatpak runtime places this file at the root of every sandbox.
    return QFile::exists(QStringLiteral("/.flatpak-info"));
}

bool DesktopLinux::SystemUsesLightTheme() const
{
    const QVariant scheme = PortalSetting(QStringLiteral("color-scheme"));
    if (scheme.isValid())
        return scheme.toUInt() != 1; // 1: prefer dark, 2: prefer light, 0: no preference
    // Without the portal, any answer other than prefer-dark counts as light, including the empty
    // one given when gsettings is missing or fails.
    return GnomeSetting(QStringLiteral("org.gnome.desktop.interface"),
                        QStringLiteral("color-scheme")) != QStringLiteral("prefer-dark");
}

bool DesktopLinux::SystemUsesHighContrast() const
{
    const QVariant contrast = PortalSetting(QStringLiteral("contrast"));
    // Only the value 1 counts as high contrast; any other portal value means normal contrast.
    if (contrast.isValid())
        return contrast.toUInt() == 1;
    return GnomeSetting(QStringLiteral("org.gnome.desktop.a11y.interface"),
                        QStringLiteral("high-contrast")) == QStringLiteral("true");
}

TAppearanceWatch::TAppearanceWatch(std::function<void()> changed) : fChanged(std::move(changed))
{
    // Bus signals can only be subscribed to by name.
    QDBusConnection::sessionBus().connect(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"), this,
        SLOT(SettingChanged(QString, QString, QDBusVariant)));
}

void TAppearanceWatch::SettingChanged(const QString& group, const QString&, const QDBusVariant&)
{
    // Changes to other settings groups are ignored, and an empty callback is never called.
    if (group == u"org.freedesktop.appearance" && fChanged)
        fChanged();
}

void DesktopLinux::WatchAppearance(std::function<void()> changed)
{
    // A second call replaces the previous watch, and its callback with it.
    fWatch = std::make_unique<TAppearanceWatch>(std::move(changed));
}

void DesktopLinux::FetchUrlText(const QString& address,
                                std::function<void(const QString& body)> done)
{
    // The body reaches done through fFetcher.
    fFetcher.FetchUrlText(address, std::move(done));
}
