#include <QProcess>
#include <QTest>

// A test helper asked to stop a process that is not running must leave its own process group
// alone: the group holds the test runner and the shell that started it.
class TestProcessSignal : public QObject
{
    Q_OBJECT

private slots:
    void stoppingWhatIsNotRunningSignalsNobody_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a program never started") << "program-never-started";
        QTest::newRow("a recording never started") << "recording-never-started";
        QTest::newRow("a process whose binary is missing") << "process-failed-to-start";
        QTest::newRow("a process that has ended") << "process-ended";
    }
    void stoppingWhatIsNotRunningSignalsNobody()
    {
        QFETCH(QString, kind);
        QProcess helper;
        helper.setProcessChannelMode(QProcess::MergedChannels);
        helper.start(QStringLiteral(DAWNBELL_PROCESS_SIGNAL_HELPER), {kind});
        QVERIFY(helper.waitForFinished(30000));
        const QByteArray output = helper.readAll();
        QVERIFY2(helper.exitStatus() == QProcess::NormalExit, output.constData());
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(output.trimmed(), QByteArray("survived"));
    }
};

QTEST_GUILESS_MAIN(TestProcessSignal)
#include "tst_processsignal.moc"
