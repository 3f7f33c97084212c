#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

/// What a client saw after it sent bytes to a listening Unix-domain socket.
enum class TSocketReply
{
    NotConnected, ///< the connection was not accepted by the kernel (no listener, no access)
    Answered,     ///< the listener wrote at least one byte back
    Closed,       ///< the listener closed the connection without a word
    Silent,       ///< nothing came back within the time
};

/// Connects to the socket from a child process that runs under the user id (and the same group
/// id) when that differs from the test's, sends the bytes and waits for an answer or the end of
/// the connection. The calling thread's events are processed meanwhile, so the listener may
/// live in this process.
/// @return what the client saw
TSocketReply SendBytesAsUser(const QString& socketPath, const QByteArray& bytes, uid_t uid,
                             int timeoutMs = 5000);
