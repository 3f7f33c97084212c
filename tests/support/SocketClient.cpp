/*
 * Sends bytes to a Unix-domain socket from a forked child and reports what it saw. The child may
 * switch to another user, then connects, writes what it can and waits for one byte. It hands its
 * result back as an exit status, which the parent reads by polling waitpid while processing its
 * own events, and maps to TSocketReply.
 */
#include "SocketClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs in the forked child: system calls only, then _exit.
[[noreturn]] void RunClient(const QByteArray& path, const QByteArray& bytes, uid_t uid,
                            int timeoutMs)
{
    // Groups and group id are set before the user id, since a process that has dropped its user id
    // can no longer change them. Status 10 lies past every reply, so the parent reports
    // NotConnected.
    if (uid != ::geteuid() &&
        (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(uid)) != 0 || ::setuid(uid) != 0))
        ::_exit(10);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path is cut short enough to leave the zeroed last byte as terminator.
    std::memcpy(address.sun_path, path.constData(),
                size_t(std::min<qsizetype>(path.size(), sizeof address.sun_path - 1)));
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ::_exit(int(TSocketReply::NotConnected));
    // A listener that refuses may close before everything is written; that is an answer too.
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, timeoutMs) <= 0)
        ::_exit(int(TSocketReply::Silent));
    char answer = 0;
    const ssize_t received = ::recv(fd, &answer, 1, 0);
    ::_exit(int(received > 0 ? TSocketReply::Answered : TSocketReply::Closed));
}

} // namespace

TSocketReply SendBytesAsUser(const QString& socketPath, const QByteArray& bytes, uid_t uid,
                             int timeoutMs)
{
    const QByteArray path = QFile::encodeName(socketPath);
    const pid_t child = ::fork();
    if (child == 0)
        RunClient(path, bytes, uid, timeoutMs);
    if (child < 0)
        return TSocketReply::NotConnected;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) <= int(TSocketReply::Silent)
               ? TSocketReply(WEXITSTATUS(status))
               : TSocketReply::NotConnected;
}
