#include <QProcess>
#include <QTest>

// Every test is linked so that a Qt warning fails the test function that caused it, unless the
// test declared it with QTest::ignoreMessage or it is the offscreen platform's own note.
class TestWarningsFail : public QObject
{
    Q_OBJECT

private slots:
    void aWarningFailsTheFunctionThatCausedIt_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("failures");
        QTest::newRow("an unexpected warning") << "warns"
                                               << "offscreen" << 1;
        QTest::newRow("a warning the test expects") << "warnsAsTheTestExpects"
                                                    << "offscreen" << 0;
        QTest::newRow("a warning on every row of a table") << "warnsOnEveryRow"
                                                           << "offscreen" << 2;
        QTest::newRow("the offscreen platform's note") << "saysWhatTheOffscreenPlatformSays"
                                                       << "offscreen" << 0;
        QTest::newRow("the same words on a real display") << "saysWhatTheOffscreenPlatformSays"
                                                          << "xcb" << 1;
        QTest::newRow("a debug message") << "debugs"
                                         << "offscreen" << 0;
    }
    void aWarningFailsTheFunctionThatCausedIt()
    {
        QFETCH(QString, function);
        QFETCH(QString, platform);
        QFETCH(int, failures);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(DAWNBELL_WARNINGS_PROBE), {function});
        QVERIFY(probe.waitForFinished(30000));
        const QString output = QString::fromUtf8(probe.readAllStandardOutput());
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        // QtTest's exit code is the number of failed functions and rows.
        QVERIFY2(probe.exitCode() == failures, qPrintable(output));
        QCOMPARE(output.count(QStringLiteral("Received a warning that resulted in a failure")),
                 failures);
    }
};

QTEST_GUILESS_MAIN(TestWarningsFail)
#include "tst_warningsfail.moc"
