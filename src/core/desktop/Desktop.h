#pragma once

#include <QString>

#include <functional>

/// What the desktop offers around the program: opening things, packaging and appearance.
class Desktop
{
public:
    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    virtual ~Desktop() = default;

    /// Opens a file, folder, URL or program as the desktop does; an executable file is started
    /// detached. The outcome is not reported.
    virtual void ShellOpen(const QString& target) = 0;
    /// @return whether the program runs from a sandboxed package (Flatpak)
    virtual bool StorePackaged() const = 0;
    /// @return false only when the desktop states that it prefers dark applications
    virtual bool SystemUsesLightTheme() const = 0;
    /// @return whether the desktop asks for a high-contrast look
    virtual bool SystemUsesHighContrast() const = 0;
    /// Calls back, on the main thread, whenever the desktop's appearance settings change.
    virtual void WatchAppearance(std::function<void()> changed) = 0;
    /// Asks the web for the address without waiting; done gets the body on the main thread,
    /// empty on any failure or when no answer comes in time, and is not called once this
    /// object is gone.
    virtual void FetchUrlText(const QString& address,
                              std::function<void(const QString& body)> done) = 0;
};
