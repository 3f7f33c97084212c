/*
 * Checks a timer that blocks until a wall-clock moment, both in this process and through separate
 * helper programs. The first two functions arm a timer at a UTC second converted to local time and
 * time how long Wait takes to return. The rest start a probe program and parse the single line it
 * prints, or feed bad input to the wake helper and expect it to refuse. initTestCase runs before
 * any test function and its data, so the two copies of the wake helper in the shared temporary
 * directory exist when the data rows name them.
 */
#include "TestSupport.h"
#include "platform/WaitableTimerLinux.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <sys/timerfd.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

// A timer that misses its moment is late by a minute or never fires; a loaded machine delays a
// good one by far less than this.
constexpr milliseconds Tolerance(5000);

// Rounding up to a whole second and adding one more leaves at least a second between now and the
// due time, enough to arm before that moment passes. For example, 12:00:00.300 rounds up to
// 12:00:01, so the due time is 12:00:02.
sys_seconds NextWholeSecondUtc()
{
    return ceil<seconds>(system_clock::now()) + seconds(1);
}

} // namespace

class TestWaitableTimer : public QObject
{
    Q_OBJECT

private slots:
    // Both rows run the same check. Only the resume flag passed to Arm differs.
    void firesAtItsMoment_data()
    {
        QTest::addColumn<bool>("resume");
        QTest::addRow("a timer set without resume fires at its second") << false;
        QTest::addRow("a timer set with resume fires at its second") << true;
    }

    void firesAtItsMoment()
    {
        QFETCH(bool, resume);
        const auto timer = CreateWaitableTimer(QStringLiteral("Dawnbell"));
        QVERIFY(timer);
        const sys_seconds due = NextWholeSecondUtc();
        // Arm takes a local time, so the UTC second is converted first. The check after Wait is
        // made against the same UTC instant.
        QVERIFY(timer->Arm(UtcToLocal(due), resume));
        QVERIFY(timer->Wait());
        const auto fired = system_clock::now();
        // The clock is read only after Wait returns, so a reading earlier than the due time means
        // the timer fired early.
        QVERIFY2(fired >= due, "the timer fired early");
        QVERIFY2(fired - due < Tolerance, "the timer fired much too late");
    }

    // An expired timer stays signalled, so every Wait returns at once, until Arm sets it again. A
    // due time a year ahead then keeps a waiter blocked until FireSoon releases it.
    void staysSignalledUntilSetAgain()
    {
        const auto timer = CreateWaitableTimer(QStringLiteral("Dawnbell"));
        QVERIFY(timer);
        // Wait runs on its own thread so the test thread can bound it with wait_for. A std::async
        // future blocks in its destructor until the task ends, so each Wait here is made to return
        // before the function exits.
        const auto waitAsync = [&timer] {
            return std::async(std::launch::async, [&timer] { return timer->Wait(); });
        };

        QVERIFY(timer->Arm(UtcToLocal(floor<seconds>(system_clock::now()) - seconds(5)), false));
        auto past = waitAsync();
        QCOMPARE(past.wait_for(seconds(5)), std::future_status::ready);
        QVERIFY(past.get());
        auto again = waitAsync();
        // No re-arm happens between the two waits, so this second one returning shows the signal
        // was not consumed by the first.
        QCOMPARE(again.wait_for(seconds(5)), std::future_status::ready);

        QVERIFY(timer->Arm(UtcToLocal(floor<seconds>(system_clock::now()) + days(365)), false));
        auto parked = waitAsync();
        // A 300 ms timeout shows that arming again cleared the old signal and the waiter is now
        // parked.
        QCOMPARE(parked.wait_for(milliseconds(300)), std::future_status::timeout);
        QVERIFY(timer->FireSoon());
        QCOMPARE(parked.wait_for(seconds(5)), std::future_status::ready);
        QVERIFY(parked.get());
    }

    // QtTest calls this before every test function and data function, so the helper copies exist
    // before any row refers to them.
    void initTestCase()
    {
        // The wake helper as an installation has it: where everyone may run it, with (or
        // without) the capability to set wake timers.
        QFile::setPermissions(fHelperDir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadOther |
                                                     QFile::ExeOther);
        // Each copy sits in its own subdirectory so both keep the helper's file name; WakeHelper
        // builds the path from the kind.
        for (const QString& name : {QStringLiteral("capable"), QStringLiteral("plain")}) {
            QVERIFY(QDir(fHelperDir.path()).mkdir(name));
            QVERIFY(QFile::copy(QStringLiteral(DAWNBELL_WAKE_HELPER), WakeHelper(name)));
        }
        if (geteuid() == 0)
            QCOMPARE(QProcess::execute(QStringLiteral("setcap"),
                                       {QStringLiteral("cap_wake_alarm+ep"),
                                        WakeHelper(QStringLiteral("capable"))}),
                     0);
    }

    // Without root only the first row exists, and it expects a plain timer. As root, setpriv runs
    // the probe as user and group 65534 with no supplementary groups. A trailing argument names
    // which wake helper the probe should try.
    void wakeRefusedFallsBack_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("mayWake");
        const QString helper = QStringLiteral(DAWNBELL_WAKE_TIMER_HELPER);
        const bool root = geteuid() == 0;
        QTest::addRow("this user (root may wake the computer)") << QStringList{helper} << root;
        if (root) {
            const QStringList nobody{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                     QStringLiteral("--regid=65534"),
                                     QStringLiteral("--clear-groups"), helper};
            QTest::addRow("an unprivileged user gets a plain timer") << nobody << false;
            QTest::addRow("an unprivileged user gets a wake timer from the capable helper")
                << nobody + QStringList{WakeHelper(QStringLiteral("capable"))} << true;
            QTest::addRow("a helper without the capability leaves the plain timer")
                << nobody + QStringList{WakeHelper(QStringLiteral("plain"))} << false;
            QTest::addRow("a missing helper leaves the plain timer")
                << nobody + QStringList{fHelperDir.filePath(QStringLiteral("none"))} << false;
        }
    }

    void wakeRefusedFallsBack()
    {
        QFETCH(QStringList, command);
        QFETCH(bool, mayWake);
        QProcess process;
        // The first list element is the program and the rest are its arguments.
        process.start(command.first(), command.mid(1));
        QVERIFY(process.waitForFinished(10000));
        // Trimming removes the final line break, so the anchored pattern can match the whole
        // output.
        const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        QCOMPARE(process.exitCode(), 0);
        const QRegularExpressionMatch match =
            QRegularExpression(
                QStringLiteral("^created=1 probe=(\\d) armed=(\\d) clock=(-?\\d+) waited=(\\d) "
                               "late_ms=(-?\\d+)$"))
                .match(output);
        QVERIFY2(match.hasMatch(), qPrintable(output));
        // probe=1 is expected exactly when the run may wake the computer. Every row expects
        // armed=1 and waited=1.
        QCOMPARE(match.captured(1) == u"1", mayWake);
        QCOMPARE(match.captured(2), QStringLiteral("1"));
        // The one timer armed is on the clock that wakes the computer, or on the plain one.
        QCOMPARE(match.captured(3).toInt(),
                 mayWake ? int(CLOCK_REALTIME_ALARM) : int(CLOCK_REALTIME));
        QCOMPARE(match.captured(4), QStringLiteral("1"));
        const int late = match.captured(5).toInt();
        // late_ms must lie in [0, 5000), the same tolerance used for the in-process timer.
        QVERIFY2(late >= 0 && late < Tolerance.count(), qPrintable(output));
    }

    // The helper hands its timer only to a socket of the user who runs it, and takes nothing
    // but a due time.
    void theHelperRefusesWhatItIsNotFor_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("socketOut");
        QTest::addRow("no due time") << QStringList{} << true;
        QTest::addRow("two arguments") << QStringList{"1900000000", "1"} << true;
        QTest::addRow("a sign") << QStringList{"+1900000000"} << true;
        QTest::addRow("not a number") << QStringList{"19e8"} << true;
        QTest::addRow("before 2000") << QStringList{"946684799"} << true;
        QTest::addRow("after 9999") << QStringList{"253402300800"} << true;
        QTest::addRow("too many digits") << QStringList{"0000000000001900000000"} << true;
        QTest::addRow("standard output a pipe") << QStringList{"1900000000"} << false;
    }

    void theHelperRefusesWhatItIsNotFor()
    {
        // Rows with socketOut true hold bad arguments given on a socket, so the arguments alone
        // must cause the refusal. The last row gives a valid due time on a pipe, so there the
        // output kind alone must cause it.
        QFETCH(QStringList, arguments);
        QFETCH(bool, socketOut);
        QProcess process;
        // QProcess connects standard output to a pipe; a shell redirection gives it a socket.
        if (socketOut)
            process.start(
                QStringLiteral("python3"),
                QStringList{QStringLiteral("-c"),
                            QStringLiteral("import socket,subprocess,sys\n"
                                           "a,b=socket.socketpair()\n"
                                           "sys.exit(subprocess.call(sys.argv[1:],stdout=b))"),
                            QStringLiteral(DAWNBELL_WAKE_HELPER)} +
                    arguments);
        else
            process.start(QStringLiteral(DAWNBELL_WAKE_HELPER), arguments);
        QVERIFY(process.waitForFinished(10000));
        // The Python wrapper passes the helper's exit code on through sys.exit, so 2 is expected
        // from the helper itself in both branches.
        QCOMPARE(process.exitCode(), 2);
        // The helper inherits the wrapper's standard error, so its message reaches this process
        // either way.
        QVERIFY(process.readAllStandardError().startsWith("dawnbell-wake: "));
    }

private:
    // Path of the helper copy for the given kind, "capable" or "plain", inside the shared
    // temporary directory.
    QString WakeHelper(const QString& kind) const
    {
        return fHelperDir.filePath(kind + QStringLiteral("/dawnbell-wake"));
    }

    // Held by the test object so the copies last through every function. The directory is deleted
    // when the object is destroyed.
    QTemporaryDir fHelperDir;
};

// The generated main runs every slot of the object without a GUI.
QTEST_GUILESS_MAIN(TestWaitableTimer)
#include "tst_waitabletimer.moc"
