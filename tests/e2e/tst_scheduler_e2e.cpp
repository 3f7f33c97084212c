#include "PortableProgram.h"
#include "XDisplay.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The real program's timers under real conditions.
class TestSchedulerE2E : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs the X server that scripts/test starts (DISPLAY is unset)");
    }

    void refusedTimersEndTheProgramWithAMessage()
    {
        TPortableProgram program;
        QProcessEnvironment refuse;
        refuse.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DAWNBELL_NO_TIMERFD));
        QVERIFY(program.Start({QStringLiteral("-DEBUG")}, refuse));
        QStringList boxes;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(boxes = VisibleWindows(program.Process().processId(), QStringLiteral("^Dawnbell ")))
                 .isEmpty(),
            15000);
        QVERIFY(VisibleWindows(program.Process().processId(), QStringLiteral(" - Dawnbell$"))
                    .isEmpty());
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"),
                                            boxes.first(), QStringLiteral("Return")});
        QVERIFY(program.Process().waitForFinished(10000));
        QCOMPARE(program.Process().exitCode(), 1);

        const QString log =
            QString::fromUtf8(program.Process().readAll()) + QString::fromUtf8([&] {
                QFile file(QDir(program.Folder()).filePath(QStringLiteral("Log.txt")));
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }());
        QVERIFY2(
            log.contains(QStringLiteral("Creating timer Dawnbell failed: Too many open files")),
            qPrintable(log));
        QVERIFY(program.IniValue(QStringLiteral("FirstStarted")).isNull());
    }
};

QTEST_GUILESS_MAIN(TestSchedulerE2E)
#include "tst_scheduler_e2e.moc"
