/*
 * Checks that TClockWatch reports changes to the system time and follows a new time zone, and that
 * DefaultZoneFile maps each kind of TZ value to the zone file the C library reads. Setting the
 * realtime clock must emit SystemTimeChanged once. Replacing or rewriting the zone file that TZ
 * names must emit it, and must change local conversions, checked with noon UTC on 1 July. A helper
 * in a private mount namespace covers the /etc/localtime case. TZoneVariable scopes every TZ
 * change and calls tzset, so the C library sees each value and the next test starts from the old
 * one.
 */
#include "TestSupport.h"
#include "platform/ClockWatch.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <unistd.h>

using namespace std::chrono;

namespace {

// Builds a path into the system zone database, so these tests copy real zone files and need that
// database to be installed.
QString ZoneInfo(const char* zone)
{
    return QStringLiteral("/usr/share/zoneinfo/") + QLatin1String(zone);
}

// Sets TZ for the life of the object and restores it after.
class TZoneVariable
{
public:
    // Records both the old value and whether TZ was set at all, because an empty TZ means UTC
    // while an unset TZ means the system zone.
    explicit TZoneVariable(const QByteArray* value)
        : fSaved(qgetenv("TZ")), fWasSet(qEnvironmentVariableIsSet("TZ"))
    {
        Apply(value);
    }
    // Restores the saved value, or unsets TZ if it was unset before.
    ~TZoneVariable() { Apply(fWasSet ? &fSaved : nullptr); }

private:
    static void Apply(const QByteArray* value)
    {
        if (value)
            qputenv("TZ", *value);
        else
            qunsetenv("TZ");
        // The C library reads TZ only in tzset, so local-time conversions would keep the old zone
        // without this call.
        tzset();
    }

    const QByteArray fSaved;
    const bool fWasSet;
};

} // namespace

class TestClockWatch : public QObject
{
    Q_OBJECT

private slots:
    void settingTheClockIsReported()
    {
        TClockWatch watch;
        QVERIFY(watch.WatchesClock());
        QSignalSpy changed(&watch, &TClockWatch::SystemTimeChanged);
        // Setting the clock to its own time is a setting like any other, without moving it.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // Only EPERM skips the test; if setting succeeds, exactly one signal must arrive within
        // QTRY's timeout.
        if (clock_settime(CLOCK_REALTIME, &now) != 0 && errno == EPERM)
            QSKIP("setting the clock needs root");
        QTRY_COMPARE(changed.count(), 1);
    }

    void aNewTimeZoneIsReportedAndFollowed()
    {
        QTemporaryDir dir;
        const QString zoneFile = dir.filePath(QStringLiteral("localtime"));
        QVERIFY(QFile::copy(ZoneInfo("Europe/Berlin"), zoneFile));
        const QByteArray zoneVariable = zoneFile.toLocal8Bit();
        // TZ names a copy in a temporary folder, so the test can replace the zone without root.
        const TZoneVariable zone(&zoneVariable);
        // Berlin keeps UTC+2 in July, so noon UTC reads 14:00; Tokyo (+9) reads 21:00 and New York
        // (-4) reads 08:00.
        const sys_seconds noonUtc = sys_days(2026y / July / 1) + hours(12);
        QCOMPARE(UtcToLocal(noonUtc), LocalAt(2026, 7, 1, 14, 0));

        TClockWatch watch;
        // The watch takes the file that TZ names as the one to watch.
        QCOMPARE(watch.ZoneFile(), zoneFile);
        QSignalSpy changed(&watch, &TClockWatch::SystemTimeChanged);

        // Rewritten with the same zone: nothing to report.
        WriteFileBytes(zoneFile, ReadFileBytes(ZoneInfo("Europe/Berlin")));
        // Replaced by renaming another zone over it, as the desktop's tools do.
        const QString replacement = dir.filePath(QStringLiteral("localtime.new"));
        QVERIFY(QFile::copy(ZoneInfo("Asia/Tokyo"), replacement));
        // The rename puts a new file under the watched name, so the watch has to follow the path
        // rather than the old file.
        QCOMPARE(std::rename(QFile::encodeName(replacement).constData(),
                             QFile::encodeName(zoneFile).constData()),
                 0);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(UtcToLocal(noonUtc), LocalAt(2026, 7, 1, 21, 0));

        // Rewritten in place: still watched after the replacement.
        WriteFileBytes(zoneFile, ReadFileBytes(ZoneInfo("America/New_York")));
        // A second signal shows the new file under the name is watched too.
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(UtcToLocal(noonUtc), LocalAt(2026, 7, 1, 8, 0));
    }

    void theSystemsNewTimeZoneIsFollowed()
    {
        if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("needs root and unshare to give a process an /etc of its own");
        // A folder mounted over /etc in a mount namespace of the helper's own, holding only the
        // zone; replacing the file in it is what a desktop's time-zone setting does to /etc.
        QTemporaryDir etc;
        const QString zoneFile = etc.filePath(QStringLiteral("localtime"));
        QVERIFY(QFile::copy(ZoneInfo("Europe/Berlin"), zoneFile));
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without TZ the helper falls back to /etc/localtime, which the bind mount below replaces.
        environment.remove(QStringLiteral("TZ"));
        helper.setProcessEnvironment(environment);
        // The shell gets the folder as $0 and the helper as $1; private propagation keeps the bind
        // mount out of the host, and exec makes the helper's exit code the process's.
        helper.start(QStringLiteral("unshare"),
                     {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                      QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("mount --bind \"$0\" /etc && exec \"$1\""), etc.path(),
                      QStringLiteral(DAWNBELL_ZONE_WATCH_HELPER)});
        QString output;
        // Output is gathered across reads until the helper has printed its first local time, for
        // up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            (output += QString::fromUtf8(helper.readAllStandardOutput())).contains(u"before="),
            10000);
        QVERIFY2(output.contains(QStringLiteral("zone=/etc/localtime\nbefore=14:00\n")),
                 qPrintable(output));

        const QString replacement = etc.filePath(QStringLiteral("localtime.new"));
        QVERIFY(QFile::copy(ZoneInfo("Asia/Tokyo"), replacement));
        // The temporary folder is bound over /etc inside the namespace, so this rename is what the
        // helper sees as /etc/localtime changing.
        QCOMPARE(std::rename(QFile::encodeName(replacement).constData(),
                             QFile::encodeName(zoneFile).constData()),
                 0);
        // The helper is expected to print its new local time and exit by itself.
        QVERIFY(helper.waitForFinished(20000));
        output += QString::fromUtf8(helper.readAllStandardOutput());
        QCOMPARE(helper.exitCode(), 0);
        QVERIFY2(output.endsWith(QStringLiteral("after=21:00\n")),
                 qPrintable(output + helper.readAllStandardError()));
    }

    void zoneFileOfTheCLibrary_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QString>("expected");
        QTest::addRow("without TZ the system's zone")
            << false << QByteArray() << QStringLiteral("/etc/localtime");
        QTest::addRow("a zone name") << true << QByteArray("Asia/Tokyo") << ZoneInfo("Asia/Tokyo");
        QTest::addRow("a zone name after a colon")
            << true << QByteArray(":Asia/Tokyo") << ZoneInfo("Asia/Tokyo");
        QTest::addRow("a path") << true << ZoneInfo("Europe/Paris").toLocal8Bit()
                                << ZoneInfo("Europe/Paris");
        // A POSIX rule string describes the zone in place and names no file, so the result is an
        // empty string.
        QTest::addRow("a rule names no file")
            << true << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << QString();
        QTest::addRow("empty means UTC, no file") << true << QByteArray("") << QString();
    }

    void zoneFileOfTheCLibrary()
    {
        QFETCH(bool, set);
        QFETCH(QByteArray, tz);
        QFETCH(QString, expected);
        // A null pointer unsets TZ, which is the "without TZ" row.
        const TZoneVariable zone(set ? &tz : nullptr);
        QCOMPARE(DefaultZoneFile(), expected);
    }
};

QTEST_GUILESS_MAIN(TestClockWatch)
#include "tst_clockwatch.moc"
