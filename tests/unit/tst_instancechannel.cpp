#include "SocketClient.h"
#include "platform/InstanceChannelLinux.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <memory>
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
    QString fRuntime;
    QString fExe;

private slots:
    void init()
    {
        // A runtime folder per test: some tests hand it to another user.
        fRuntimeDir = std::make_unique<QTemporaryDir>();
        QVERIFY(fRuntimeDir->isValid());
        fRuntime = fRuntimeDir->path();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fRuntime));
        static int counter = 0;
        fExe = QStringLiteral("/opt/dawnbell-%1/dawnbell").arg(++counter);
    }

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
        const QString fallback = QStringLiteral("/tmp/dawnbell-%1").arg(::geteuid());
        QVERIFY(InstanceSocketPath(fExe).startsWith(fallback + u'/'));
        QCOMPARE(FolderMode(fallback), 0700);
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
