#include "TestSupport.h"
#include "platform/WaitableTimerLinux.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <future>
#include <unistd.h>

using namespace std::chrono;

namespace {

// A timer that misses its moment is late by a minute or never fires; a loaded machine delays a
// good one by far less than this.
constexpr milliseconds Tolerance(5000);

sys_seconds NextWholeSecondUtc()
{
    return ceil<seconds>(system_clock::now()) + seconds(1);
}

} // namespace

class TestWaitableTimer : public QObject
{
    Q_OBJECT

private slots:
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
        QVERIFY(timer->Arm(UtcToLocal(due), resume));
        QVERIFY(timer->Wait());
        const auto fired = system_clock::now();
        QVERIFY2(fired >= due, "the timer fired early");
        QVERIFY2(fired - due < Tolerance, "the timer fired much too late");
    }

    void staysSignalledUntilSetAgain()
    {
        const auto timer = CreateWaitableTimer(QStringLiteral("Dawnbell"));
        QVERIFY(timer);
        const auto waitAsync = [&timer] {
            return std::async(std::launch::async, [&timer] { return timer->Wait(); });
        };

        QVERIFY(timer->Arm(UtcToLocal(floor<seconds>(system_clock::now()) - seconds(5)), false));
        auto past = waitAsync();
        QCOMPARE(past.wait_for(seconds(5)), std::future_status::ready);
        QVERIFY(past.get());
        auto again = waitAsync();
        QCOMPARE(again.wait_for(seconds(5)), std::future_status::ready);

        QVERIFY(timer->Arm(UtcToLocal(floor<seconds>(system_clock::now()) + days(365)), false));
        auto parked = waitAsync();
        QCOMPARE(parked.wait_for(milliseconds(300)), std::future_status::timeout);
        QVERIFY(timer->FireSoon());
        QCOMPARE(parked.wait_for(seconds(5)), std::future_status::ready);
        QVERIFY(parked.get());
    }

    void wakeRefusedFallsBack_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("mayWake");
        const QString helper = QStringLiteral(DAWNBELL_WAKE_TIMER_HELPER);
        const bool root = geteuid() == 0;
        QTest::addRow("this user (root may wake the computer)") << QStringList{helper} << root;
        if (root) {
            QTest::addRow("an unprivileged user gets a plain timer")
                << QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                               QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                               helper}
                << false;
        }
    }

    void wakeRefusedFallsBack()
    {
        QFETCH(QStringList, command);
        QFETCH(bool, mayWake);
        QProcess process;
        process.start(command.first(), command.mid(1));
        QVERIFY(process.waitForFinished(10000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        QCOMPARE(process.exitCode(), 0);
        const QRegularExpressionMatch match =
            QRegularExpression(
                QStringLiteral("^created=1 probe=(\\d) armed=(\\d) waited=(\\d) late_ms=(-?\\d+)$"))
                .match(output);
        QVERIFY2(match.hasMatch(), qPrintable(output));
        QCOMPARE(match.captured(1) == u"1", mayWake);
        QCOMPARE(match.captured(2), QStringLiteral("1"));
        QCOMPARE(match.captured(3), QStringLiteral("1"));
        const int late = match.captured(4).toInt();
        QVERIFY2(late >= 0 && late < Tolerance.count(), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestWaitableTimer)
#include "tst_waitabletimer.moc"
