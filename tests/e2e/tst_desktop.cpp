/*
 * Checks that DesktopLinux takes its light or dark and high-contrast answers from the desktop
 * settings portal, which here is a TFakePortal object served on the test's session bus.
 * initTestCase starts the portal's thread and claims the portal's service name before any row
 * runs. Each appearance row sets the two fields and then builds a fresh DesktopLinux to ask.
 * cleanupTestCase gives up the name and stops the thread before deleting the portal.
 */
#include "platform/DesktopLinux.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QTest>
#include <QThread>

// A stand-in for the desktop's settings portal on the private session bus that the test
// script starts. It runs in a thread of its own, since the program asks it with a blocking call.
class TFakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Returned for every appearance key other than "contrast"; each test row sets it before
    // building the DesktopLinux under test.
    uint ColorScheme = 0;
    uint Contrast = 0;

public slots:
    // Any namespace other than org.freedesktop.appearance gets an empty variant, and any key but
    // "contrast" gets ColorScheme.
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        if (nameSpace != QLatin1String("org.freedesktop.appearance"))
            return QDBusVariant(QVariant());
        // The portal wraps the value in a second variant.
        const uint value = key == QLatin1String("contrast") ? Contrast : ColorScheme;
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }
};

class TestDesktop : public QObject
{
    Q_OBJECT

    QThread fPortalThread;
    TFakePortal* fPortal = nullptr;

private slots:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QFAIL("needs the private session bus that scripts/test starts");
        fPortal = new TFakePortal;
        fPortal->moveToThread(&fPortalThread);
        fPortalThread.start();
        // A second, named connection owns the portal's object and name; cleanupTestCase reaches
        // the same connection again by this name.
        QDBusConnection portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        QVERIFY(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), fPortal,
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void cleanupTestCase()
    {
        // connectToBus with an existing name returns that connection, so the name is released
        // where it was claimed.
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"))
            .unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        // The portal lives in this thread, so the thread is stopped and waited for before the
        // object is deleted.
        fPortalThread.quit();
        fPortalThread.wait();
        delete fPortal;
    }

    void appearance_data()
    {
        QTest::addColumn<uint>("colorScheme");
        QTest::addColumn<uint>("contrast");
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("highContrast");
        // A colour scheme of 0 or 2 expects light and 1 expects dark; a contrast of 1 expects high
        // contrast.
        QTest::addRow("no preference is light") << 0u << 0u << true << false;
        QTest::addRow("prefer dark") << 1u << 0u << false << false;
        QTest::addRow("prefer light") << 2u << 0u << true << false;
        QTest::addRow("high contrast") << 0u << 1u << true << true;
    }
    void appearance()
    {
        QFETCH(uint, colorScheme);
        QFETCH(uint, contrast);
        QFETCH(bool, light);
        QFETCH(bool, highContrast);
        fPortal->ColorScheme = colorScheme;
        fPortal->Contrast = contrast;
        // A new DesktopLinux for each row, built after this row's values are set in the portal.
        const DesktopLinux desktop;
        QCOMPARE(desktop.SystemUsesLightTheme(), light);
        QCOMPARE(desktop.SystemUsesHighContrast(), highContrast);
    }
};

QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
