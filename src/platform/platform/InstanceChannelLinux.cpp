#include "platform/InstanceChannelLinux.h"

#include "support/VelLibLog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

// Every frame starts with these four bytes, so that a stranger's bytes are told apart at once.
constexpr std::array<char, 4> FrameMagic{'D', 'B', 'H', '1'};
constexpr qsizetype FrameHeaderSize = 4 + 6 * 4;
constexpr quint32 FlagWantsAnswer = 1;
// A command-line argument is all a message ever carries; anything larger is not ours.
constexpr quint32 MaxFrameData = 1024 * 1024;
// A connection that does not complete its frame in this time is dropped, so that a stuck or
// hostile peer cannot hold the listening instance's resources.
constexpr int FrameTimeoutMs = 5000;
constexpr timeval ConnectTimeout{2, 0};
// The data message waits for the running instance's event loop, but never for ever.
constexpr timeval AnswerTimeout{10, 0};

class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fFd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fFd(std::exchange(other.fFd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            Reset();
            fFd = std::exchange(other.fFd, -1);
        }
        return *this;
    }
    ~UniqueFd() { Reset(); }

    int Get() const { return fFd; }
    bool Valid() const { return fFd >= 0; }
    int Release() { return std::exchange(fFd, -1); }
    void Reset()
    {
        if (fFd >= 0)
            ::close(fFd);
        fFd = -1;
    }

private:
    int fFd = -1;
};

// A folder only this user can enter: made when missing, refused when it belongs to someone
// else or is not a real folder, tightened when it is ours but open to others.
bool EnsurePrivateFolder(const QByteArray& folder)
{
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(folder.constData(), 0700) == 0;
}

QByteArray SocketPathIn(const QByteArray& folder, const QString& executablePath)
{
    // A hash keeps the name short and free of the path's own slashes; it stays the same for
    // every start of the same file.
    const QByteArray name =
        QCryptographicHash::hash(executablePath.toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return folder + '/' + name + ".socket";
}

QByteArray SocketPathFor(const QString& executablePath)
{
    QList<QByteArray> folders;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        folders.append(runtime + "/dawnbell");
    folders.append("/tmp/dawnbell-" + QByteArray::number(::geteuid()));
    for (const QByteArray& folder : folders) {
        const QByteArray path = SocketPathIn(folder, executablePath);
        if (path.size() < qsizetype(sizeof(sockaddr_un::sun_path)) && EnsurePrivateFolder(folder))
            return path;
    }
    return {};
}

QByteArray LockPathFor(const QByteArray& socketPath)
{
    return socketPath.chopped(int(qstrlen(".socket"))) + ".lock";
}

sockaddr_un SocketAddress(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
}

bool PeerIsThisUser(int fd, uid_t& peerUid)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    peerUid = peer.uid;
    return peer.uid == ::geteuid();
}

void PutUInt32(QByteArray& bytes, quint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

quint32 GetUInt32(const QByteArray& bytes, qsizetype position)
{
    return qFromLittleEndian<quint32>(bytes.constData() + position);
}

enum class TFrameState
{
    Incomplete,
    Complete,
    Invalid
};

struct TFrame
{
    THandoffMessage Message;
    bool WantsAnswer = false;
};

TFrameState DecodeFrame(const QByteArray& bytes, TFrame& frame)
{
    const qsizetype magicLength = std::min<qsizetype>(bytes.size(), FrameMagic.size());
    if (std::memcmp(bytes.constData(), FrameMagic.data(), size_t(magicLength)) != 0)
        return TFrameState::Invalid;
    if (bytes.size() < FrameHeaderSize)
        return TFrameState::Incomplete;
    const quint32 dataSize = GetUInt32(bytes, 24);
    if (dataSize > MaxFrameData)
        return TFrameState::Invalid;
    if (bytes.size() < FrameHeaderSize + qsizetype(dataSize))
        return TFrameState::Incomplete;
    if (bytes.size() > FrameHeaderSize + qsizetype(dataSize))
        return TFrameState::Invalid;
    frame.WantsAnswer = (GetUInt32(bytes, 4) & FlagWantsAnswer) != 0;
    frame.Message.Msg = GetUInt32(bytes, 8);
    frame.Message.WParam = GetUInt32(bytes, 12);
    frame.Message.LParam = GetUInt32(bytes, 16);
    frame.Message.DataKind = GetUInt32(bytes, 20);
    frame.Message.Data = bytes.mid(FrameHeaderSize);
    return TFrameState::Complete;
}

bool SendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL: a peer that hung up must not end this process with SIGPIPE.
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

class LinuxInstanceChannel final : public InstanceChannel
{
public:
    explicit LinuxInstanceChannel(const QString& executablePath) : fExecutablePath(executablePath)
    {
    }
    ~LinuxInstanceChannel() override;

    bool Listen(Receiver receiver) override;
    bool Listening() const override { return fServer != nullptr; }
    bool Send(const THandoffMessage& message, bool wait) override;

private:
    void AcceptConnections();
    void ReadFrame(QLocalSocket* socket);

    QString fExecutablePath;
    QByteArray fSocketPath;
    Receiver fReceiver;
    // Declared before the server, so that the socket is gone before the lock is let go and a
    // successor never removes a socket that is still in use.
    UniqueFd fLock;
    std::unique_ptr<QLocalServer> fServer;
};

LinuxInstanceChannel::~LinuxInstanceChannel()
{
    if (!fServer)
        return;
    fServer.reset();
    ::unlink(fSocketPath.constData());
}

bool LinuxInstanceChannel::Listen(Receiver receiver)
{
    if (fServer)
        return true;
    fSocketPath = SocketPathFor(fExecutablePath);
    if (fSocketPath.isEmpty()) {
        WriteLog(QStringLiteral("No private runtime folder for the instance socket"));
        return false;
    }
    // The lock, not the socket file, says who listens: the kernel lets it go when its holder
    // dies, so a socket file left by a killed instance is recognised as stale and replaced.
    UniqueFd lock(::open(LockPathFor(fSocketPath).constData(),
                         O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.Valid() || ::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    ::unlink(fSocketPath.constData());
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const sockaddr_un address = SocketAddress(fSocketPath);
    if (!listener.Valid() ||
        ::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.Get(), SOMAXCONN) != 0) {
        WriteLog(QStringLiteral("Instance socket not created: ") +
                 QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    auto server = std::make_unique<QLocalServer>();
    if (!server->listen(qintptr(listener.Get())))
        return false;
    listener.Release();
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(),
                     [this] { AcceptConnections(); });
    fReceiver = std::move(receiver);
    fLock = std::move(lock);
    fServer = std::move(server);
    return true;
}

void LinuxInstanceChannel::AcceptConnections()
{
    while (QLocalSocket* socket = fServer->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        uid_t peerUid = uid_t(-1);
        if (!PeerIsThisUser(int(socket->socketDescriptor()), peerUid)) {
            WriteLog(
                QStringLiteral("Instance connection from user %1 refused").arg(qlonglong(peerUid)));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QObject::connect(socket, &QLocalSocket::readyRead, socket,
                         [this, socket] { ReadFrame(socket); });
        QTimer::singleShot(FrameTimeoutMs, socket, [socket] {
            WriteLog(QStringLiteral("Instance connection without a complete message dropped"));
            socket->abort();
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            ReadFrame(socket);
    }
}

void LinuxInstanceChannel::ReadFrame(QLocalSocket* socket)
{
    TFrame frame;
    const qint64 available = socket->bytesAvailable();
    const TFrameState state = available > FrameHeaderSize + MaxFrameData
                                  ? TFrameState::Invalid
                                  : DecodeFrame(socket->peek(available), frame);
    switch (state) {
    case TFrameState::Incomplete:
        return;
    case TFrameState::Invalid:
        WriteLog(QStringLiteral("Instance connection with an unknown message dropped"));
        socket->abort();
        socket->deleteLater();
        return;
    case TFrameState::Complete:
        break;
    }
    socket->readAll();
    if (frame.WantsAnswer) {
        socket->write("1", 1);
        socket->flush();
    }
    socket->disconnectFromServer();
    // The receiver may open a dialog with an event loop of its own; it runs after this
    // connection is done with, not inside its read.
    QMetaObject::invokeMethod(
        fServer.get(), [receiver = fReceiver, message = frame.Message] { receiver(message); },
        Qt::QueuedConnection);
}

bool LinuxInstanceChannel::Send(const THandoffMessage& message, bool wait)
{
    // The listening instance is this process itself: there is nobody else to tell.
    if (fServer)
        return false;
    const QByteArray path = SocketPathFor(fExecutablePath);
    if (path.isEmpty())
        return false;
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid())
        return false;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &ConnectTimeout, sizeof ConnectTimeout);
    const sockaddr_un address = SocketAddress(path);
    // Refused or missing: no instance runs, or a killed one left its socket behind.
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    uid_t peerUid = uid_t(-1);
    if (!PeerIsThisUser(socket.Get(), peerUid)) {
        WriteLog(QStringLiteral("Instance socket of user %1 ignored").arg(qlonglong(peerUid)));
        return false;
    }
    if (!SendAll(socket.Get(), EncodeHandoffFrame(message, wait)))
        return false;
    if (wait) {
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &AnswerTimeout, sizeof AnswerTimeout);
        char answer = 0;
        ssize_t received = 0;
        do
            received = ::recv(socket.Get(), &answer, 1, 0);
        while (received < 0 && errno == EINTR);
    }
    return true;
}

} // namespace

std::unique_ptr<InstanceChannel> CreateInstanceChannel(const QString& executablePath)
{
    return std::make_unique<LinuxInstanceChannel>(executablePath);
}

QString InstanceSocketPath(const QString& executablePath)
{
    return QFile::decodeName(SocketPathFor(executablePath));
}

QByteArray EncodeHandoffFrame(const THandoffMessage& message, bool wantsAnswer)
{
    QByteArray bytes(FrameMagic.data(), FrameMagic.size());
    PutUInt32(bytes, wantsAnswer ? FlagWantsAnswer : 0);
    PutUInt32(bytes, message.Msg);
    PutUInt32(bytes, message.WParam);
    PutUInt32(bytes, message.LParam);
    PutUInt32(bytes, message.DataKind);
    PutUInt32(bytes, quint32(message.Data.size()));
    bytes.append(message.Data);
    return bytes;
}
