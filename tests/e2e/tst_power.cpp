#include "platform/Power.h"

#include <QDBusConnectionInterface>
#include <QSemaphore>
#include <QTest>
#include <QThread>

Q_DECLARE_METATYPE(TSuspendAbility)

namespace {

const QString Login1Service = QStringLiteral("org.freedesktop.login1");
const QString Login1Path = QStringLiteral("/org/freedesktop/login1");

// The login manager's side of the question. It answers from a thread of its own, since the
// program asks with a blocking call from the main thread.
class TLogin1Manager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    /// With a gate, each answer waits until the gate is released.
    TLogin1Manager(QString answer, QSemaphore* gate) : fAnswer(std::move(answer)), fGate(gate) {}

public slots:
    QString CanSuspend()
    {
        if (fGate)
            fGate->acquire();
        return fAnswer;
    }

private:
    const QString fAnswer;
    QSemaphore* const fGate;
};

// Owns the login manager's name on the private bus through a connection of its own.
class TLogin1Stub
{
public:
    explicit TLogin1Stub(const QString& answer, bool exportManager = true,
                         QSemaphore* gate = nullptr)
        : fBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, ConnectionName)),
          fManager(answer, gate)
    {
        fManager.moveToThread(&fThread);
        fThread.start();
        if (exportManager)
            fBus.registerObject(Login1Path, &fManager, QDBusConnection::ExportAllSlots);
        fOwned = fBus.registerService(Login1Service);
    }
    ~TLogin1Stub()
    {
        fBus.unregisterObject(Login1Path);
        fBus.unregisterService(Login1Service);
        QDBusConnection::disconnectFromBus(ConnectionName);
        fThread.quit();
        fThread.wait();
    }

    bool Owned() const { return fOwned; }

private:
    inline static const QString ConnectionName = QStringLiteral("login1 stand-in");
    QDBusConnection fBus;
    TLogin1Manager fManager;
    QThread fThread;
    bool fOwned = false;
};

} // namespace

class TestPower : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("this test needs the private session bus of the test script");
        // The program asks the system bus; here the private bus stands in for it.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    }

    void theLoginManagerDecides_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<TSuspendAbility>("ability");
        QTest::addColumn<bool>("allowed");

        QTest::addRow("it can suspend") << QStringLiteral("yes") << TSuspendAbility::Yes << true;
        QTest::addRow("it can suspend after a password")
            << QStringLiteral("challenge") << TSuspendAbility::Challenge << true;
        QTest::addRow("policy forbids suspending")
            << QStringLiteral("no") << TSuspendAbility::No << false;
        QTest::addRow("the system cannot suspend")
            << QStringLiteral("na") << TSuspendAbility::NotApplicable << false;
        QTest::addRow("an answer it should not give")
            << QStringLiteral("later") << TSuspendAbility::Unknown << true;
    }

    void theLoginManagerDecides()
    {
        QFETCH(QString, answer);
        QFETCH(TSuspendAbility, ability);
        QFETCH(bool, allowed);

        TLogin1Stub login1(answer);
        QVERIFY(login1.Owned());
        QCOMPARE(QueryCanSuspend(QDBusConnection::sessionBus()), ability);
        QCOMPARE(QueryWakeTimersAllowed(true), allowed);
        // A refused wake clock decides alone.
        QVERIFY(!QueryWakeTimersAllowed(false));
    }

    void noAnswerKnowsNothing()
    {
        // Nobody owns the name.
        QCOMPARE(QueryCanSuspend(QDBusConnection::sessionBus()), TSuspendAbility::Unknown);
        QVERIFY(QueryWakeTimersAllowed(true));

        // A bus that is not there.
        QCOMPARE(QueryCanSuspend(QDBusConnection(QStringLiteral("never connected"))),
                 TSuspendAbility::Unknown);

        // The name is owned, but not by a login manager.
        {
            TLogin1Stub impostor(QStringLiteral("yes"), false);
            QVERIFY(impostor.Owned());
            QCOMPARE(QueryCanSuspend(QDBusConnection::sessionBus()), TSuspendAbility::Unknown);
        }

        // A login manager that does not answer in time.
        QSemaphore gate;
        TLogin1Stub slow(QStringLiteral("no"), true, &gate);
        QCOMPARE(QueryCanSuspend(QDBusConnection::sessionBus(), 300), TSuspendAbility::Unknown);
        gate.release();
    }
};

QTEST_GUILESS_MAIN(TestPower)
#include "tst_power.moc"
