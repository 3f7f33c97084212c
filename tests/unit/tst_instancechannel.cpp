#include "SocketClient.h"
#include "platform/InstanceChannelLinux.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const THandoffMessage Show{1425, 2109, 1973, 0, {}};

// Collects what reaches a listening channel.
struct TInbox
{
    QList<THandoffMessage> Messages;
    InstanceChannel::Receiver Receiver()
    {
        return [this](const THandoffMessage& message) { Messages.append(message); };
    }
};

// Connections that connect and then say nothing, as a stuck or hostile peer would.
class TSilentConnections
{
public:
    TSilentConnections() = default;
    TSilentConnections(const TSilentConnections&) = delete;
    TSilentConnections& operator=(const TSilentConnections&) = delete;
    ~TSilentConnections()
    {
        for (const int fd : fFds)
            ::close(fd);
    }

    /// @return whether every connection was taken into the listener's queue
    bool Open(const QString& socketPath, int count)
    {
        const QByteArray path = QFile::encodeName(socketPath);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return false;
            fFds.push_back(fd);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                return false;
        }
        return true;
    }

    /// @return how many of them the listener has closed
    int Closed() const
    {
        int closed = 0;
        for (const int fd : fFds) {
            pollfd state{fd, POLLIN, 0};
            char byte = 0;
            if (::poll(&state, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0)
                ++closed;
        }
        return closed;
    }

private:
    std::vector<int> fFds;
};

int FolderMode(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// The socket that joins the instances of one executable, with two channels in this process
// standing in for two processes (the lock that decides who listens is per open file).
class TestInstanceChannel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> fRuntimeDir;
    std::unique_ptr<QTemporaryDir> fHomeDir;
    QString fRuntime;
    QString fCache;
    QString fExe;
    QByteArray fHome;

    // Two channels of the executable meet: one listens, the other's message reaches it.
    void CheckChannelsMeet()
    {
        TInbox inbox;
        auto listener = CreateInstanceChannel(fExe);
        QCOMPARE(listener->Unavailable(), QString());
        QVERIFY(listener->Listen(inbox.Receiver()));
        QVERIFY(QFileInfo::exists(InstanceSocketPath(fExe)));
        QVERIFY(CreateInstanceChannel(fExe)->Send(Show, false));
        QTRY_COMPARE(inbox.Messages, QList<THandoffMessage>{Show});
    }

private slots:
    void initTestCase() { fHome = qgetenv("HOME"); }

    void init()
    {
        // A runtime and a cache folder per test: some tests hand them to another user.
        fRuntimeDir = std::make_unique<QTemporaryDir>();
        fHomeDir = std::make_unique<QTemporaryDir>();
        QVERIFY(fRuntimeDir->isValid());
        QVERIFY(fHomeDir->isValid());
        fRuntime = fRuntimeDir->path();
        fCache = fHomeDir->filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(fCache));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fRuntime));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(fCache));
        static int counter = 0;
        fExe = QStringLiteral("/opt/dawnbell-%1/dawnbell").arg(++counter);
    }

    void cleanup() { qputenv("HOME", fHome); }

    void messagesReachTheListenerWhole()
    {
        TInbox inbox;
        auto first = CreateInstanceChannel(fExe);
        auto second = CreateInstanceChannel(fExe);
        QVERIFY(first->Listen(inbox.Receiver()));
        QVERIFY(first->Listening());
        QVERIFY(!second->Listen(TInbox().Receiver()));
        QVERIFY(!second->Listening());

        QVERIFY(second->Send(Show, false));
        QTRY_COMPARE(inbox.Messages, QList<THandoffMessage>{Show});

        // The data message waits for the listener's event loop, so it goes from a thread.
        const THandoffMessage data{74, 4321, 0, 7945, QByteArray("a\0b\0\0", 5)};
        std::future<bool> sent =
            std::async(std::launch::async, [&] { return second->Send(data, true); });
        QTRY_COMPARE(inbox.Messages.size(), 2);
        QCOMPARE(inbox.Messages.last(), data);
        QVERIFY(sent.get());

        // The listener is not its own twin.
        QVERIFY(!first->Send(Show, false));
        QCOMPARE(inbox.Messages.size(), 2);
    }

    void eachExecutableHasItsOwnChannelInAPrivateFolder()
    {
        TInbox inbox;
        auto first = CreateInstanceChannel(fExe);
        QVERIFY(first->Listen(inbox.Receiver()));
        auto copy = CreateInstanceChannel(fExe + QStringLiteral("-copy"));
        QVERIFY(!copy->Send(Show, false));
        QVERIFY(copy->Listen(TInbox().Receiver()));
        QVERIFY(InstanceSocketPath(fExe) != InstanceSocketPath(fExe + QStringLiteral("-copy")));

        const QString folder = QFileInfo(InstanceSocketPath(fExe)).path();
        QCOMPARE(folder, fRuntime + QStringLiteral("/dawnbell"));
        QCOMPARE(FolderMode(folder), 0700);
        QVERIFY(QFileInfo(InstanceSocketPath(fExe)).exists());
        first.reset();
        QVERIFY(!QFileInfo(InstanceSocketPath(fExe)).exists());
        QVERIFY(inbox.Messages.isEmpty());
    }

    void aFolderOpenToOthersIsClosedAndOneOfAnotherUserIsPassedOver()
    {
        const QString folder = fRuntime + QStringLiteral("/dawnbell");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        QVERIFY(InstanceSocketPath(fExe).startsWith(folder + u'/'));
        QCOMPARE(FolderMode(folder), 0700);

        if (::geteuid() != 0)
            QSKIP("needs root to give the folder to another user");
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        const QString fallback = fCache + QStringLiteral("/dawnbell");
        QVERIFY(InstanceSocketPath(fExe).startsWith(fallback + u'/'));
        QCOMPARE(FolderMode(fallback), 0700);
        CheckChannelsMeet();
    }

    // Without a runtime folder the meeting point lies in the user's cache folder, which no
    // other user can create first; only where that is not usable does it go under /tmp.
    void withoutARuntimeFolderTheChannelMeetsInAFolderOfTheUsersOwn_data()
    {
        QTest::addColumn<QString>("cacheState");
        QTest::addColumn<QString>("expected");
        const QString tmp = QStringLiteral("/tmp/dawnbell-%1").arg(::geteuid());
        QTest::addRow("the cache folder named by XDG_CACHE_HOME") << "usable"
                                                                  << "cache";
        QTest::addRow("the cache folder in a home that has none yet") << "home"
                                                                      << "home";
        if (::geteuid() == 0) {
            QTest::addRow("the cache's folder belongs to another user, /tmp is next")
                << "foreign" << tmp;
        }
        QTest::addRow("the cache's folder is a symbolic link, /tmp is next") << "link" << tmp;
    }
    void withoutARuntimeFolderTheChannelMeetsInAFolderOfTheUsersOwn()
    {
        QFETCH(QString, cacheState);
        QFETCH(QString, expected);
        qunsetenv("XDG_RUNTIME_DIR");
        const QString folder = fCache + QStringLiteral("/dawnbell");
        if (cacheState == u"home") {
            qunsetenv("XDG_CACHE_HOME");
            qputenv("HOME", QFile::encodeName(fHomeDir->path()));
            expected = fHomeDir->filePath(QStringLiteral(".cache/dawnbell"));
        } else if (cacheState == u"foreign") {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        } else if (cacheState == u"link") {
            QVERIFY(QFile::link(fRuntime, folder));
        } else {
            expected = folder;
        }
        QCOMPARE(QFileInfo(InstanceSocketPath(fExe)).path(), expected);
        QCOMPARE(FolderMode(expected), 0700);
        if (cacheState == u"home")
            QCOMPARE(FolderMode(QFileInfo(expected).path()), 0700);
        CheckChannelsMeet();
    }

    // A socket's address holds 107 bytes of its path; a deep home or runtime folder must not
    // keep the copies of the program apart.
    void aFolderTooDeepForASocketAddressStillServes_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addRow("a deep runtime folder") << QByteArray("XDG_RUNTIME_DIR");
        QTest::addRow("a deep cache folder") << QByteArray("XDG_CACHE_HOME");
    }
    void aFolderTooDeepForASocketAddressStillServes()
    {
        QFETCH(QByteArray, variable);
        const QString deep = fHomeDir->filePath(QString(60, u'd') + u'/' + QString(60, u'e'));
        QVERIFY(QDir().mkpath(deep));
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv(variable.constData(), QFile::encodeName(deep));
        const QString socket = InstanceSocketPath(fExe);
        QVERIFY(socket.startsWith(deep + QStringLiteral("/dawnbell/")));
        QVERIFY(socket.size() > 108);
        CheckChannelsMeet();
    }

    void aSocketLeftByADeadListenerDoesNotCount()
    {
        // A listener that was killed leaves its socket file; nobody accepts on it any more.
        const QByteArray path = QFile::encodeName(InstanceSocketPath(fExe));
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QVERIFY(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
        ::close(stale);
        QVERIFY(QFile::exists(QFile::decodeName(path)));

        auto next = CreateInstanceChannel(fExe);
        QVERIFY(!next->Send(Show, false));
        TInbox inbox;
        QVERIFY(next->Listen(inbox.Receiver()));
        QVERIFY(CreateInstanceChannel(fExe)->Send(Show, false));
        QTRY_COMPARE(inbox.Messages.size(), 1);
    }

    void anotherChannelTakesOverWhenTheListenerEnds()
    {
        auto first = CreateInstanceChannel(fExe);
        auto second = CreateInstanceChannel(fExe);
        QVERIFY(first->Listen(TInbox().Receiver()));
        QVERIFY(!second->Listen(TInbox().Receiver()));
        first.reset();
        TInbox inbox;
        QVERIFY(second->Listen(inbox.Receiver()));
        QVERIFY(CreateInstanceChannel(fExe)->Send(Show, false));
        QTRY_COMPARE(inbox.Messages.size(), 1);
    }

    void strangeBytesAreDroppedAndTheListenerGoesOn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("reply");
        const int closed = int(TSocketReply::Closed);
        QByteArray oversize = EncodeHandoffFrame(Show, true);
        oversize[24] = '\xFF';
        oversize[25] = '\xFF';
        oversize[26] = '\xFF';
        QTest::addRow("text that is no message") << QByteArray("GET / HTTP/1.0\r\n\r\n") << closed;
        QTest::addRow("a message of another format") << QByteArray(32, '\0') << closed;
        QTest::addRow("a message announcing more data than any message has") << oversize << closed;
        QTest::addRow("a message with bytes after its end")
            << EncodeHandoffFrame(Show, true) + "x" << closed;
        QTest::addRow("a message cut short is dropped after a while")
            << EncodeHandoffFrame(Show, true).left(20) << closed;
        QTest::addRow("a whole message is answered")
            << EncodeHandoffFrame(Show, true) << int(TSocketReply::Answered);
    }
    void strangeBytesAreDroppedAndTheListenerGoesOn()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, reply);
        TInbox inbox;
        auto listener = CreateInstanceChannel(fExe);
        QVERIFY(listener->Listen(inbox.Receiver()));
        QCOMPARE(int(SendBytesAsUser(InstanceSocketPath(fExe), bytes, ::geteuid(), 10000)), reply);
        QVERIFY(CreateInstanceChannel(fExe)->Send(Show, false));
        const qsizetype expected = reply == int(TSocketReply::Answered) ? 2 : 1;
        QTRY_COMPARE(inbox.Messages.size(), expected);
        QCOMPARE(inbox.Messages.last(), Show);
    }

    // A flood of connections that never say anything, against a listener in a process of its
    // own: one with only a few descriptors left, and one with plenty. Either way it keeps
    // listening, holds only a few of them, and a second start still gets its message through.
    void aFloodOfSilentConnectionsLeavesTheListenerReachable_data()
    {
        QTest::addColumn<int>("spareDescriptors");
        QTest::addRow("more connections than the listener has descriptors") << 16;
        QTest::addRow("more connections than the listener holds at once") << 900;
    }
    void aFloodOfSilentConnectionsLeavesTheListenerReachable()
    {
        QFETCH(int, spareDescriptors);
        // What the listener promises to hold at most while messages are incomplete.
        constexpr int MostHeld = 32;
        constexpr int Flood = 300;
        QProcess listener;
        QByteArray heard;
        connect(&listener, &QProcess::readyReadStandardOutput, this,
                [&] { heard += listener.readAllStandardOutput(); });
        listener.start(QStringLiteral(DAWNBELL_INSTANCE_LISTENER_HELPER),
                       {fExe, QString::number(spareDescriptors)});
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains("listening\n"), 10000);

        TSilentConnections flood;
        QVERIFY(flood.Open(InstanceSocketPath(fExe), Flood));
        // Taken in the order they came: once the message is heard, the flood has been dealt with.
        QVERIFY(CreateInstanceChannel(fExe)->Send(Show, false));
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains("message 1425\n"), 20000);
        QVERIFY2(flood.Closed() >= Flood - MostHeld, qPrintable(QString::number(flood.Closed())));

        // It goes on listening.
        QVERIFY(QFileInfo::exists(InstanceSocketPath(fExe)));
        QVERIFY(CreateInstanceChannel(fExe)->Send(Show, false));
        QTRY_COMPARE_WITH_TIMEOUT(heard.count("message 1425\n"), 2, 20000);
        QCOMPARE(listener.state(), QProcess::Running);
        listener.kill();
        listener.waitForFinished();
    }

    void aConnectionFromAnotherUserIsRefused()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to connect as another user");
        TInbox inbox;
        auto listener = CreateInstanceChannel(fExe);
        QVERIFY(listener->Listen(inbox.Receiver()));
        // Open the way through the folders, so that only the listener's own check stands.
        const QString socket = InstanceSocketPath(fExe);
        for (const QString& path : {fRuntime, QFileInfo(socket).path()})
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(socket).constData(), 0777) == 0);

        QCOMPARE(SendBytesAsUser(socket, EncodeHandoffFrame(Show, true), 65534),
                 TSocketReply::Closed);
        QCOMPARE(SendBytesAsUser(socket, EncodeHandoffFrame(Show, true), ::geteuid()),
                 TSocketReply::Answered);
        QTRY_COMPARE(inbox.Messages.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
