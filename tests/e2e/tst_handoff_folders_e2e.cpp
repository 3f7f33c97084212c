#include "PortableProgram.h"
#include "TestSupport.h"
#include "platform/InstanceChannelLinux.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Another user's name under /tmp is set up in a /tmp of this test's own (a mount namespace
// with a fresh tmpfs), so that no program of another test or user on the machine meets it.
// Runs before the application object, while the process has a single thread.
bool MakePrivateTmp()
{
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") == 0;
}

QProcessEnvironment ProgramEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

QString TakenTmpFolder()
{
    return QStringLiteral("/tmp/dawnbell-%1").arg(::geteuid());
}

bool GiveToNobody(const QString& path)
{
    return ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

} // namespace

// Without a runtime folder, another user who takes the program's name under /tmp first must
// not switch the one-instance rule off: the copies meet in the user's own cache folder, and
// where no folder of the user's own is left at all, the user is told.
class TestHandoffFoldersE2E : public QObject
{
    Q_OBJECT

public:
    explicit TestHandoffFoldersE2E(bool privateTmp) : fPrivateTmp(privateTmp) {}

private:
    bool fPrivateTmp;
    std::unique_ptr<QTemporaryDir> fHome;

private slots:
    void initTestCase()
    {
        if (!fPrivateTmp)
            QSKIP(
                "needs root to give /tmp a folder of another user in a mount namespace of its own");
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_CACHE_HOME");
    }

    void init()
    {
        fHome = std::make_unique<QTemporaryDir>();
        QVERIFY(fHome->isValid());
        qputenv("HOME", QFile::encodeName(fHome->path()));
        QDir(TakenTmpFolder()).removeRecursively();
        QFile::remove(TakenTmpFolder());
    }

    void twoCopiesSettleOnOneAndCloseEndsIt_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addRow("/tmp holds a folder of another user under the program's name") << false;
        QTest::addRow("/tmp holds a link to a folder of another user under the program's name")
            << true;
    }
    void twoCopiesSettleOnOneAndCloseEndsIt()
    {
        QFETCH(bool, link);
        const QString elsewhere = QStringLiteral("/tmp/elsewhere");
        QVERIFY(QDir().mkpath(link ? elsewhere : TakenTmpFolder()));
        if (link)
            QVERIFY(QFile::link(elsewhere, TakenTmpFolder()));
        QVERIFY(GiveToNobody(TakenTmpFolder()));
        QVERIFY(!link || GiveToNobody(elsewhere));

        TPortableProgram program;
        std::vector<std::unique_ptr<QProcess>> copies;
        for (int i = 0; i < 2; ++i) {
            copies.push_back(std::make_unique<QProcess>());
            copies.back()->setProcessEnvironment(ProgramEnvironment());
            copies.back()->setProcessChannelMode(QProcess::MergedChannels);
            copies.back()->start(program.Binary(), {});
        }
        for (const auto& copy : copies)
            QVERIFY(copy->waitForStarted(10000));
        const auto running = [&] {
            return int(std::count_if(copies.begin(), copies.end(), [](const auto& copy) {
                return copy->state() != QProcess::NotRunning;
            }));
        };
        QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 20000);
        const QString socket = InstanceSocketPath(QFileInfo(program.Binary()).canonicalFilePath());
        QCOMPARE(QFileInfo(socket).path(), fHome->filePath(QStringLiteral(".cache/dawnbell")));
        QVERIFY(QFileInfo::exists(socket));

        const TRun close =
            RunToEnd(program.Binary(), {QStringLiteral("-CLOSE")}, ProgramEnvironment());
        QVERIFY(close.Ended);
        QCOMPARE(close.ExitCode, 0);
        QCOMPARE(close.Output, QString());
        QTRY_COMPARE_WITH_TIMEOUT(running(), 0, 10000);
        for (const auto& copy : copies) {
            QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
            QCOMPARE(copy->exitCode(), 0);
            QCOMPARE(QString::fromLocal8Bit(copy->readAll()), QString());
        }
    }

    void withNoFolderOfItsOwnTheUserIsTold()
    {
        QVERIFY(QDir().mkpath(TakenTmpFolder()));
        QVERIFY(GiveToNobody(TakenTmpFolder()));
        // A cache folder that is not a folder: for root, whom no permission stops, the only
        // way to have none.
        const QString cache = fHome->filePath(QStringLiteral("cache"));
        WriteFileBytes(cache, "not a folder");
        const TScopedVariable cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache));
        const QString told =
            QStringLiteral("Dawnbell: starts of this program cannot reach each other: no folder "
                           "of this user's own for the instance socket (tried %1/dawnbell, %2)\n")
                .arg(cache, TakenTmpFolder());

        TPortableProgram program;
        QVERIFY(program.Start({}, ProgramEnvironment()));
        // It runs on its own, and says so once.
        QTRY_COMPARE_WITH_TIMEOUT(program.IniValue(QStringLiteral("FirstStarted")),
                                  QStringLiteral("1"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(program.Output(), told, 10000);

        // "CLOSE" cannot have closed anything: it fails, with the same line.
        const TRun close =
            RunToEnd(program.Binary(), {QStringLiteral("-CLOSE")}, ProgramEnvironment());
        QVERIFY(close.Ended);
        QCOMPARE(close.ExitCode, 1);
        QCOMPARE(close.Output, told);
        QCOMPARE(program.Process().state(), QProcess::Running);
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
        QCOMPARE(program.Output(), told);
    }
};

int main(int argc, char** argv)
{
    // A build folder under /tmp goes out of sight with the fresh /tmp: the program is copied
    // from it through a descriptor opened before.
    const int built = ::open(qgetenv("DAWNBELL_PORTABLE_DIR").constData(), O_PATH | O_DIRECTORY);
    const bool privateTmp = MakePrivateTmp();
    if (built >= 0)
        qputenv("DAWNBELL_PORTABLE_DIR", "/proc/self/fd/" + QByteArray::number(built));
    QCoreApplication app(argc, argv);
    TestHandoffFoldersE2E test(privateTmp);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_handoff_folders_e2e.moc"
