#include "TestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/Scheduler.h"
#include "platform/ResumeWatch.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString Login1Service = QStringLiteral("org.freedesktop.login1");

// A connection of its own on the private bus, standing in for the login manager or for a
// program that merely claims to speak for it.
class TBusPeer
{
public:
    explicit TBusPeer(const QString& name)
        : fName(name), fBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
    }
    ~TBusPeer()
    {
        fBus.unregisterService(Login1Service);
        QDBusConnection::disconnectFromBus(fName);
    }

    QDBusConnection& Bus() { return fBus; }

    bool EmitPrepareForSleep(bool start)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << start;
        // The round trip after it makes sure the bus has passed the signal on before it returns.
        return fBus.send(signal) && fBus.interface()->isServiceRegistered(Login1Service).isValid();
    }

private:
    const QString fName;
    QDBusConnection fBus;
};

} // namespace

class TestResumeWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("this test needs the private session bus of the test script");
    }

    void theLoginManagersResumeSetsTheResumeTime()
    {
        TBusPeer impostor(QStringLiteral("impostor"));
        TBusPeer login1(QStringLiteral("login1"));
        QVERIFY(login1.Bus().isConnected());
        QVERIFY(login1.Bus().registerService(Login1Service));

        TSettableClock clock;
        TFakeWaitableTimer alarmTimer;
        TFakeWaitableTimer wakeTimer;
        TAlarmSchedule schedule({}, clock, alarmTimer, wakeTimer);
        TScheduler scheduler(schedule, alarmTimer, wakeTimer);
        TResumeWatch watch(QDBusConnection::sessionBus());
        QVERIFY(watch.Listening());
        QObject::connect(&watch, &TResumeWatch::Resumed, &scheduler, &TScheduler::ResumedFromSleep);
        QSignalSpy resumed(&watch, &TResumeWatch::Resumed);

        clock.SetLocal(LocalAt(2026, 12, 24, 6, 59, 50));
        QVERIFY(login1.EmitPrepareForSleep(true));
        QVERIFY(login1.EmitPrepareForSleep(false));
        QTRY_COMPARE(resumed.count(), 1);
        QCOMPARE(scheduler.LastResumeTime(), LocalAt(2026, 12, 24, 6, 59, 50));

        // Going to sleep, and a program that merely claims to be the login manager, change
        // nothing.
        clock.SetLocal(LocalAt(2026, 12, 24, 7, 30));
        QVERIFY(login1.EmitPrepareForSleep(true));
        QVERIFY(impostor.EmitPrepareForSleep(false));
        // A round trip on the watch's own connection: every signal sent before it has been
        // received once it returns, and is delivered by the events handled next.
        QVERIFY(
            QDBusConnection::sessionBus().interface()->isServiceRegistered(Login1Service).value());
        QCoreApplication::processEvents();
        QCOMPARE(resumed.count(), 1);
        QCOMPARE(scheduler.LastResumeTime(), LocalAt(2026, 12, 24, 6, 59, 50));
    }

    void noBusNoEvents()
    {
        const TResumeWatch watch(QDBusConnection(QStringLiteral("never connected")));
        QVERIFY(!watch.Listening());
    }
};

QTEST_GUILESS_MAIN(TestResumeWatch)
#include "tst_resumewatch.moc"
