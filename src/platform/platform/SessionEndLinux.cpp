/*
 * Routes SIGTERM, SIGINT and SIGHUP into the main event loop through a socket pair, and forwards
 * the GUI session manager's commit-data request as QueryEndSession. A handler writes one byte to
 * one end; a QSocketNotifier on the other end calls SignalArrived, which emits QueryEndSession
 * then EndSession. The destructor restores the default handlers.
 */
#include "platform/SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a descriptor; the main loop reads the other end.
int SignalWriteEnd = -1;

void OnTerminationSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(SignalWriteEnd, &byte, 1);
}

} // namespace

SessionEndWatch::SessionEndWatch(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fPipe) == 0) {
        SignalWriteEnd = fPipe[0];
        fNotifier = std::make_unique<QSocketNotifier>(fPipe[1], QSocketNotifier::Read);
        connect(fNotifier.get(), &QSocketNotifier::activated, this,
                &SessionEndWatch::SignalArrived);
        struct sigaction action
        {
        };
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART makes system calls interrupted by the handler resume rather than fail with
        // EINTR.
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(signal, &action, nullptr);
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { emit QueryEndSession(); });
    }
}

SessionEndWatch::~SessionEndWatch()
{
    if (fPipe[0] < 0)
        return;
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    SignalWriteEnd = -1;
    fNotifier.reset();
    ::close(fPipe[0]);
    ::close(fPipe[1]);
}

void SessionEndWatch::SignalArrived()
{
    char bytes[16];
    // The socket is non-blocking, so this loop ends once every pending byte is read. Several
    // signals that arrive together produce a single pair of emits.
    while (::read(fPipe[1], bytes, sizeof bytes) > 0) {
    }
    emit QueryEndSession();
    emit EndSession();
}
