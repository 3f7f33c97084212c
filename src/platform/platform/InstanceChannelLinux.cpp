#include "platform/InstanceChannelLinux.h"

#include "support/VelLibLog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

// A connection that does not complete its frame in this time is dropped, so that a stuck or
// hostile peer cannot hold the listening instance's resources.
constexpr int FrameTimeoutMs = 5000;
constexpr timeval ConnectTimeout{2, 0};
// The data message waits for the running instance's event loop, but never for ever.
constexpr timeval AnswerTimeout{10, 0};
// Connections held at once while their message is incomplete. A second start sends its
// message right after connecting, so only stuck or hostile peers ever wait here, and they must
// not be able to use up the descriptors the rest of the program needs.
constexpr std::size_t MaxHeldConnections = 32;
// Connections taken from the queue in one go, so that a flood does not hold up the event loop.
constexpr int AcceptBatch = 64;
// When no descriptor can be freed for a waiting connection, the listener looks again after this
// long instead of being woken for the same connection over and over.
constexpr int AcceptPauseMs = 1000;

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

QByteArray SocketPathIn(const QByteArray& folder, const QByteArray& key)
{
    // A hash keeps the name short and free of the path's own slashes; it stays the same for
    // every start of the same file.
    const QByteArray name =
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
    return folder + '/' + name + ".socket";
}

// The machine's identity, for folders that several machines may share.
QByteArray MachineId()
{
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile id(QString::fromLatin1(file));
        if (id.open(QIODevice::ReadOnly))
            if (const QByteArray text = id.readLine(64).trimmed(); !text.isEmpty())
                return text;
    }
    std::array<char, 256> host{};
    ::gethostname(host.data(), host.size() - 1);
    return QByteArray(host.data());
}

// The user's cache folder: where files of the user's own go that may be lost.
QByteArray CacheFolder()
{
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (cache.startsWith('/'))
        return cache;
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty()) {
        std::array<char, 4096> buffer{};
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
            home = found->pw_dir;
    }
    return home.startsWith('/') ? home + "/.cache" : QByteArray();
}

// The folders the meeting point may live in, best first: the user's runtime folder; then one
// in the user's own cache folder, where nobody else can take the name first (nor remove it
// later and send the next start elsewhere); only then one under /tmp, whose name any user can
// take before us.
QList<QByteArray> CandidateFolders()
{
    QList<QByteArray> folders;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/'))
        folders.append(runtime + "/dawnbell");
    if (const QByteArray cache = CacheFolder(); !cache.isEmpty())
        folders.append(cache + "/dawnbell");
    folders.append("/tmp/dawnbell-" + QByteArray::number(::geteuid()));
    return folders;
}

struct TSocketPlace
{
    QByteArray Path;         ///< the socket in the first usable folder; empty when there is none
    QList<QByteArray> Tried; ///< the folders looked at
};

TSocketPlace FindSocketPlace(const QString& executablePath)
{
    TSocketPlace place;
    place.Tried = CandidateFolders();
    const QByteArray cache = CacheFolder();
    for (const QByteArray& folder : std::as_const(place.Tried)) {
        QByteArray key = executablePath.toUtf8();
        if (!cache.isEmpty() && folder == cache + "/dawnbell") {
            // A fresh account may have no cache folder yet.
            ::mkdir(cache.constData(), 0700);
            // A home folder shared over the network is seen by other machines, whose sockets
            // and locks are of no use here.
            key = MachineId() + '\n' + key;
        }
        if (EnsurePrivateFolder(folder)) {
            place.Path = SocketPathIn(folder, key);
            break;
        }
    }
    return place;
}

QByteArray SocketPathFor(const QString& executablePath)
{
    return FindSocketPlace(executablePath).Path;
}

QByteArray LockPathFor(const QByteArray& socketPath)
{
    return socketPath.chopped(int(qstrlen(".socket"))) + ".lock";
}

// The address of a socket at a path of any length. One too long for the address is reached
// through a descriptor of its folder, whose name under /proc is short: a long home folder must
// not cost the program its hand-off.
class TSocketAddress
{
public:
    explicit TSocketAddress(const QByteArray& path)
    {
        QByteArray reachable = path;
        if (path.size() >= qsizetype(sizeof fAddress.sun_path)) {
            const qsizetype slash = path.lastIndexOf('/');
            fFolder = UniqueFd(::open(path.left(std::max<qsizetype>(slash, 1)).constData(),
                                      O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!fFolder.Valid())
                return;
            reachable = "/proc/self/fd/" + QByteArray::number(fFolder.Get()) + path.mid(slash);
        }
        if (reachable.size() >= qsizetype(sizeof fAddress.sun_path))
            return;
        fAddress.sun_family = AF_UNIX;
        std::memcpy(fAddress.sun_path, reachable.constData(), size_t(reachable.size()));
        fValid = true;
    }

    bool Valid() const { return fValid; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&fAddress); }
    socklen_t Size() const { return sizeof fAddress; }

private:
    UniqueFd fFolder;
    sockaddr_un fAddress{};
    bool fValid = false;
};

bool PeerIsThisUser(int fd, uid_t& peerUid)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    peerUid = peer.uid;
    return peer.uid == ::geteuid();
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

// A connection whose message has not come in whole yet.
class THeldConnection : public QObject
{
public:
    explicit THeldConnection(UniqueFd fd)
        : Fd(std::move(fd)), Notifier(new QSocketNotifier(Fd.Get(), QSocketNotifier::Read, this)),
          Timeout(new QTimer(this))
    {
        Timeout->setSingleShot(true);
        Timeout->start(FrameTimeoutMs);
    }

    // The descriptor goes at once, the object once its own signals are done with.
    void Close()
    {
        Notifier->setEnabled(false);
        Timeout->stop();
        Fd.Reset();
        deleteLater();
    }

    UniqueFd Fd;
    QSocketNotifier* Notifier;
    QTimer* Timeout;
    QByteArray Bytes;
};

class LinuxInstanceChannel final : public InstanceChannel
{
public:
    explicit LinuxInstanceChannel(const QString& executablePath) : fExecutablePath(executablePath)
    {
    }
    ~LinuxInstanceChannel() override;

    bool Listen(Receiver receiver) override;
    bool Listening() const override { return fListener.Valid(); }
    bool Send(const THandoffMessage& message, bool wait) override;
    QString Unavailable() override;

private:
    void AcceptConnections();
    bool MakeRoom();
    void PauseAccepting();
    void Adopt(UniqueFd fd);
    /// @return whether the connection is still waiting for the rest of its message
    bool ReadFrame(THeldConnection* connection);
    void Drop(THeldConnection* connection);

    QString fExecutablePath;
    QByteArray fSocketPath;
    Receiver fReceiver;
    // Declared before the listener, so that the socket is gone before the lock is let go and a
    // successor never removes a socket that is still in use.
    UniqueFd fLock;
    UniqueFd fListener;
    // Kept open for the moment the process has no descriptor left: closing it makes room to take
    // a waiting connection off the queue, only to drop it.
    UniqueFd fSpare;
    std::unique_ptr<QSocketNotifier> fListenerNotifier;
    // Oldest first.
    std::deque<THeldConnection*> fConnections;
};

LinuxInstanceChannel::~LinuxInstanceChannel()
{
    if (!fListener.Valid())
        return;
    for (THeldConnection* connection : fConnections)
        delete connection;
    fConnections.clear();
    fListenerNotifier.reset();
    fListener.Reset();
    ::unlink(fSocketPath.constData());
}

bool LinuxInstanceChannel::Listen(Receiver receiver)
{
    if (fListener.Valid())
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
    const TSocketAddress address(fSocketPath);
    if (!listener.Valid() || !address.Valid() ||
        ::bind(listener.Get(), address.Get(), address.Size()) != 0 ||
        ::listen(listener.Get(), SOMAXCONN) != 0) {
        WriteLog(QStringLiteral("Instance socket not created: ") +
                 QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    fListenerNotifier = std::make_unique<QSocketNotifier>(listener.Get(), QSocketNotifier::Read);
    QObject::connect(fListenerNotifier.get(), &QSocketNotifier::activated, fListenerNotifier.get(),
                     [this] { AcceptConnections(); });
    fSpare = UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    fReceiver = std::move(receiver);
    fLock = std::move(lock);
    fListener = std::move(listener);
    return true;
}

void LinuxInstanceChannel::AcceptConnections()
{
    for (int taken = 0; taken < AcceptBatch; ++taken) {
        UniqueFd fd(::accept4(fListener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (fd.Valid()) {
            Adopt(std::move(fd));
            continue;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED:
            continue;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            // A failed accept must never end the listening: the next start would find nobody
            // and run as a second copy.
            if (MakeRoom())
                continue;
            PauseAccepting();
            return;
        default:
            return;
        }
    }
}

// Out of descriptors: the connection held longest gives way, since a second start sends its
// message at once and only a stuck peer waits long. With none held, the spare descriptor makes
// room to take the waiting connection off the queue and drop it.
bool LinuxInstanceChannel::MakeRoom()
{
    if (!fConnections.empty()) {
        WriteLog(QStringLiteral("Instance connection dropped: no descriptor free"));
        Drop(fConnections.front());
        return true;
    }
    if (!fSpare.Valid())
        return false;
    fSpare.Reset();
    const UniqueFd dropped(::accept4(fListener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    fSpare = UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!dropped.Valid())
        return false;
    WriteLog(QStringLiteral("Instance connection dropped: no descriptor free"));
    return true;
}

void LinuxInstanceChannel::PauseAccepting()
{
    WriteLog(QStringLiteral("Instance connections wait: no descriptor free"));
    fListenerNotifier->setEnabled(false);
    QTimer::singleShot(AcceptPauseMs, fListenerNotifier.get(), [this] {
        if (!fSpare.Valid())
            fSpare = UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        fListenerNotifier->setEnabled(true);
    });
}

void LinuxInstanceChannel::Adopt(UniqueFd fd)
{
    uid_t peerUid = uid_t(-1);
    if (!PeerIsThisUser(fd.Get(), peerUid)) {
        WriteLog(
            QStringLiteral("Instance connection from user %1 refused").arg(qlonglong(peerUid)));
        return;
    }
    auto* connection = new THeldConnection(std::move(fd));
    fConnections.push_back(connection);
    QObject::connect(connection->Notifier, &QSocketNotifier::activated, connection,
                     [this, connection] { ReadFrame(connection); });
    QObject::connect(connection->Timeout, &QTimer::timeout, connection, [this, connection] {
        WriteLog(QStringLiteral("Instance connection without a complete message dropped"));
        Drop(connection);
    });
    // The message is there as a rule: a second start writes it right after connecting.
    if (ReadFrame(connection) && fConnections.size() > MaxHeldConnections) {
        WriteLog(QStringLiteral("Instance connection dropped: too many at once"));
        Drop(fConnections.front());
    }
}

void LinuxInstanceChannel::Drop(THeldConnection* connection)
{
    const auto held = std::find(fConnections.begin(), fConnections.end(), connection);
    if (held == fConnections.end())
        return;
    fConnections.erase(held);
    connection->Close();
}

bool LinuxInstanceChannel::ReadFrame(THeldConnection* connection)
{
    constexpr qsizetype MaxFrameSize = HandoffFrameHeaderSize + MaxHandoffFrameData;
    bool ended = false;
    char buffer[4096];
    while (connection->Bytes.size() <= MaxFrameSize) {
        const ssize_t n = ::recv(connection->Fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            connection->Bytes.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    THandoffFrame frame;
    const THandoffFrameState state = connection->Bytes.size() > MaxFrameSize
                                         ? THandoffFrameState::Invalid
                                         : DecodeHandoffFrame(connection->Bytes, frame);
    switch (state) {
    case THandoffFrameState::Incomplete:
        // A peer that hung up before its message was whole has nothing more to say.
        if (!ended)
            return true;
        Drop(connection);
        return false;
    case THandoffFrameState::Invalid:
        WriteLog(QStringLiteral("Instance connection with an unknown message dropped"));
        Drop(connection);
        return false;
    case THandoffFrameState::Complete:
        break;
    }
    if (frame.WantsAnswer)
        ::send(connection->Fd.Get(), "1", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    Drop(connection);
    // The receiver may open a dialog with an event loop of its own; it runs after this
    // connection is done with, not inside its read.
    QMetaObject::invokeMethod(
        fListenerNotifier.get(),
        [receiver = fReceiver, message = frame.Message] { receiver(message); },
        Qt::QueuedConnection);
    return false;
}

QString LinuxInstanceChannel::Unavailable()
{
    const TSocketPlace place = FindSocketPlace(fExecutablePath);
    if (!place.Path.isEmpty())
        return {};
    QStringList tried;
    for (const QByteArray& folder : place.Tried)
        tried.append(QFile::decodeName(folder));
    return QStringLiteral("no folder of this user's own for the instance socket (tried %1)")
        .arg(tried.join(QStringLiteral(", ")));
}

bool LinuxInstanceChannel::Send(const THandoffMessage& message, bool wait)
{
    // The listening instance is this process itself: there is nobody else to tell.
    if (fListener.Valid())
        return false;
    const QByteArray path = SocketPathFor(fExecutablePath);
    if (path.isEmpty())
        return false;
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid())
        return false;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &ConnectTimeout, sizeof ConnectTimeout);
    const TSocketAddress address(path);
    // Refused or missing: no instance runs, or a killed one left its socket behind.
    if (!address.Valid() || ::connect(socket.Get(), address.Get(), address.Size()) != 0)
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
