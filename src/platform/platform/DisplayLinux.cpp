#include "platform/DisplayLinux.h"

#include "support/VelLibLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QHash>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace {
struct TXDisplayClose
{
    void operator()(::Display* display) const { XCloseDisplay(display); }
};
using TXDisplayHandle = std::unique_ptr<::Display, TXDisplayClose>;

struct TXFree
{
    void operator()(unsigned char* data) const { XFree(data); }
};
using TXData = std::unique_ptr<unsigned char, TXFree>;

/// Turns X protocol errors into a flag for the lifetime of the trap: a window that vanished
/// between asking and acting must not end the program through Xlib's default handler.
class TXErrorTrap
{
public:
    explicit TXErrorTrap(::Display* display) : fDisplay(display)
    {
        XSync(fDisplay, False);
        sFailed = false;
        fPrevious = XSetErrorHandler(&TXErrorTrap::Handle);
    }
    ~TXErrorTrap()
    {
        XSync(fDisplay, False);
        XSetErrorHandler(fPrevious);
    }
    TXErrorTrap(const TXErrorTrap&) = delete;
    TXErrorTrap& operator=(const TXErrorTrap&) = delete;

    bool Failed()
    {
        XSync(fDisplay, False);
        return sFailed;
    }

private:
    static int Handle(::Display*, XErrorEvent*)
    {
        sFailed = true;
        return 0;
    }

    static inline bool sFailed = false;
    ::Display* fDisplay;
    XErrorHandler fPrevious = nullptr;
};

class TDisplayServerLinux final : public DisplayServer
{
public:
    explicit TDisplayServerLinux(TXDisplayHandle x) : fX(std::move(x)) {}

    void ChangeOwnWindowQuietly(WindowId window, const std::function<void()>& change) override
    {
        // Qt listens for property changes on its windows; a caption turning every second would
        // come back as an event each time, wake the event thread and then the main thread. The
        // listening pauses for the change alone, on Qt's own connection, so its requests and the
        // change go out in order and the server sends this program nothing back.
        auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection || window == 0) {
            change();
            return;
        }
        const auto id = xcb_window_t(window);
        auto known = fEventMasks.constFind(window);
        if (known == fEventMasks.constEnd()) {
            xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, id), nullptr);
            if (!reply) {
                change();
                return;
            }
            known = fEventMasks.insert(window, reply->your_event_mask);
            free(reply);
        }
        const quint32 listening = *known;
        const quint32 quiet = listening & ~quint32(XCB_EVENT_MASK_PROPERTY_CHANGE);
        xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &quiet);
        change();
        // Qt sets part of a caption through Xlib, whose requests wait in a buffer of their own.
        if (::Display* display = x11->display())
            XFlush(display);
        xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &listening);
        xcb_flush(connection);
    }

    void WakeScreen() override
    {
        // Desktops that lock or blank the screen listen under one of these names; no reply is
        // awaited, so a desktop without a screen saver costs nothing.
        for (const char* saver : {"freedesktop", "gnome"}) {
            const QString name = QStringLiteral("org.%1.ScreenSaver").arg(QLatin1String(saver));
            const QString path = QStringLiteral("/org/%1/ScreenSaver").arg(QLatin1String(saver));
            QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
                name, path, name, QStringLiteral("SimulateUserActivity")));
        }
        if (!fX)
            return;
        XResetScreenSaver(fX.get());
        int eventBase = 0;
        int errorBase = 0;
        if (DPMSQueryExtension(fX.get(), &eventBase, &errorBase) && DPMSCapable(fX.get()))
            DPMSForceLevel(fX.get(), DPMSModeOn);
        XFlush(fX.get());
    }

    void NudgePointer() override
    {
        if (!fX)
            return;
        XWarpPointer(fX.get(), None, None, 0, 0, 0, 0, 0, 0);
        XResetScreenSaver(fX.get());
        XFlush(fX.get());
    }

    WindowId ActiveWindow() const override
    {
        if (!fX)
            return 0;
        if (const auto active = ReadRootWindowProperty("_NET_ACTIVE_WINDOW"))
            return *active;
        // Without a window manager the window with the input focus is the active one.
        Window focus = None;
        int revertTo = 0;
        XGetInputFocus(fX.get(), &focus, &revertTo);
        return focus == None || focus == PointerRoot ? 0 : focus;
    }

    void ActivateWindow(WindowId window) override
    {
        if (!fX || window == 0)
            return;
        TXErrorTrap trap(fX.get());
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(fX.get(), window, &attributes) || trap.Failed())
            return;
        if (ReadRootWindowProperty("_NET_SUPPORTING_WM_CHECK")) {
            // Source 2 marks a request on the user's behalf, which window managers honour.
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(fX.get(), "_NET_ACTIVE_WINDOW", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(fX.get(), DefaultRootWindow(fX.get()), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &event);
        } else if (attributes.map_state == IsViewable) {
            XRaiseWindow(fX.get(), window);
            XSetInputFocus(fX.get(), window, RevertToParent, CurrentTime);
        }
        if (trap.Failed())
            WriteLog(QStringLiteral("Could not activate window %1").arg(window));
    }

    void SetSkipTaskbar(WindowId window, bool skip) override
    {
        if (!fX || window == 0)
            return;
        TXErrorTrap trap(fX.get());
        const Atom state = XInternAtom(fX.get(), "_NET_WM_STATE", False);
        const Atom skipTaskbar = XInternAtom(fX.get(), "_NET_WM_STATE_SKIP_TASKBAR", False);
        if (ReadRootWindowProperty("_NET_SUPPORTING_WM_CHECK")) {
            // The window manager keeps the state of a mapped window: it is asked to change it.
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = state;
            event.xclient.format = 32;
            event.xclient.data.l[0] = skip ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
            event.xclient.data.l[1] = long(skipTaskbar);
            event.xclient.data.l[3] = 2;
            XSendEvent(fX.get(), DefaultRootWindow(fX.get()), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &event);
        } else {
            // Without one the property is the state. The toolkit writes it as it maps the
            // window, over its own connection: that write must be in before this one adds to it.
            QGuiApplication::sync();
            std::vector<Atom> atoms = ReadAtoms(window, state);
            std::erase(atoms, skipTaskbar);
            if (skip)
                atoms.push_back(skipTaskbar);
            XChangeProperty(fX.get(), window, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
        }
        XFlush(fX.get());
    }

private:
    std::vector<Atom> ReadAtoms(Window window, Atom property) const
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long rest = 0;
        unsigned char* raw = nullptr;
        const int status = XGetWindowProperty(fX.get(), window, property, 0, 64, False, XA_ATOM, &type,
                                              &format, &count, &rest, &raw);
        const TXData data(raw);
        if (status != Success || type != XA_ATOM || format != 32)
            return {};
        const auto* atoms = reinterpret_cast<const Atom*>(data.get());
        return std::vector<Atom>(atoms, atoms + count);
    }

    /// @return the window a property of the root window names; nothing when it is absent
    std::optional<Window> ReadRootWindowProperty(const char* name) const
    {
        const Atom property = XInternAtom(fX.get(), name, True);
        if (property == None)
            return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long rest = 0;
        unsigned char* raw = nullptr;
        const int status =
            XGetWindowProperty(fX.get(), DefaultRootWindow(fX.get()), property, 0, 1, False,
                               XA_WINDOW, &type, &format, &count, &rest, &raw);
        const TXData data(raw);
        if (status != Success || type != XA_WINDOW || format != 32 || count != 1)
            return std::nullopt;
        return *reinterpret_cast<const Window*>(data.get());
    }

    TXDisplayHandle fX;
    /// What Qt listens for on each of the program's windows, asked once.
    QHash<WindowId, quint32> fEventMasks;
};
} // namespace

std::unique_ptr<DisplayServer> CreateDisplayServer()
{
    TXDisplayHandle x;
    if (QGuiApplication::platformName() == u"xcb") {
        x.reset(XOpenDisplay(nullptr));
        if (!x)
            WriteLog(QStringLiteral("Could not open the X display for the screen controls"));
    }
    return std::make_unique<TDisplayServerLinux>(std::move(x));
}

QString DisplayUnavailable()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return QStringLiteral("no display to show the program on (DISPLAY and WAYLAND_DISPLAY "
                              "are unset)");
    // The same connection Qt would make; what it costs is a moment at start.
    if (const TXDisplayHandle x(XOpenDisplay(name.constData())); x)
        return {};
    return QStringLiteral("the display %1 cannot be opened").arg(QString::fromLocal8Bit(name));
}
