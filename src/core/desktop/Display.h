#pragma once

#include <QtGlobal>
#include <functional>

/// The screen and its windows as an alarm needs them: waking a dark screen, and handing the
/// focus back to the window that had it before the alarm appeared. Named after the display
/// server it talks to, since Xlib already claims the name "Display".
class DisplayServer
{
public:
    /// A native window: the X11 window id; 0 is no window.
    using WindowId = quint64;

    DisplayServer() = default;
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;
    virtual ~DisplayServer() = default;

    /// Wakes the screen: tells the screen saver that the user is active and switches the monitor
    /// on where the display server allows it. Failures are ignored.
    virtual void WakeScreen() = 0;
    /// Moves the pointer by nothing, which counts as input for the screen saver.
    virtual void NudgePointer() = 0;
    /// @return the active window (the window manager's, else the one with the input focus), or 0
    /// when there is none or the platform does not tell
    virtual WindowId ActiveWindow() const = 0;
    /// Makes the window the active one, through the window manager when one runs; nothing for 0
    /// or a window that no longer exists.
    virtual void ActivateWindow(WindowId window) = 0;
    /// Keeps the window out of the taskbar and window lists, or gives it its entry back.
    virtual void SetSkipTaskbar(WindowId window, bool skip) = 0;
    /// Makes a change to this program's own window (its caption) without hearing of it again:
    /// the display server's notice of the change would wake the program a second time for
    /// nothing. Where that cannot be arranged the change is simply made.
    virtual void ChangeOwnWindowQuietly(WindowId window, const std::function<void()>& change)
    {
        (void)window;
        change();
    }
};
