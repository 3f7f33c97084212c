#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

/// One message from one instance to another: a message number with its two parameters and,
/// for a data message, the kind and the bytes of its data.
struct THandoffMessage
{
    quint32 Msg = 0;
    quint32 WParam = 0;
    quint32 LParam = 0;
    quint32 DataKind = 0;
    QByteArray Data;

    friend bool operator==(const THandoffMessage&, const THandoffMessage&) = default;
};

/// The meeting point of the running instances of one executable file: at most one process
/// listens on it at a time, and the others hand their messages to that one. A copy of the file
/// in another folder has a meeting point of its own; only processes of the same user meet.
class InstanceChannel
{
public:
    using Receiver = std::function<void(const THandoffMessage&)>;

    InstanceChannel() = default;
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;
    virtual ~InstanceChannel() = default;

    /// Becomes the listening instance unless another live process is; messages then reach the
    /// receiver one by one from the event loop of the calling thread.
    /// @return whether this process listens now (also when it already did)
    virtual bool Listen(Receiver receiver) = 0;
    /// @return whether this process is the listening instance
    virtual bool Listening() const = 0;
    /// Hands the message to the listening instance, when that is another process; with wait,
    /// returns only once that instance has taken it from its event loop (or after a time-out).
    /// @return whether another process listens and the message was handed to it
    virtual bool Send(const THandoffMessage& message, bool wait) = 0;
    /// @return why no instance of this executable can reach another (no private folder for the
    /// meeting point); empty when they can
    virtual QString Unavailable() = 0;
};
