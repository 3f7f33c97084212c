#include "PortableProgram.h"
#include "XDisplay.h"

#include <QFile>
#include <QTest>

#include <csignal>

// The real program's start-up check of the audio output: silent on a working output, a warning
// over the main window when no sound can be played at all.
class TestSoundE2E : public QObject
{
    Q_OBJECT

    static QString Log(const TPortableProgram& program)
    {
        QFile file(program.Folder() + QStringLiteral("/Log.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs the X server that scripts/test starts (DISPLAY is unset)");
    }

    void startUpWarnsOnlyWithoutAnOutput_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("warns");
        QTest::addRow("the sound server answers") << qEnvironmentVariable("PULSE_SERVER") << false;
        QTest::addRow("no sound server and no device") << QStringLiteral("unix:/nowhere/pulse/native") << true;
    }
    void startUpWarnsOnlyWithoutAnOutput()
    {
        QFETCH(QString, server);
        QFETCH(bool, warns);
        TPortableProgram program;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PULSE_SERVER"), server);
        QVERIFY(program.Start({QStringLiteral("-DEBUG")}, environment));
        const qint64 pid = program.Process().processId();
        QTRY_COMPARE_WITH_TIMEOUT(VisibleWindows(pid, QStringLiteral(" - Dawnbell$")).size(), 1, 15000);
        if (warns) {
            QTRY_VERIFY_WITH_TIMEOUT(Log(program).contains(QStringLiteral("Message Form Create")), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(VisibleWindows(pid, QStringLiteral("^Dawnbell$")).size(), 1, 10000);
        } else {
            // The check runs right after the window comes up; give it the time it would take.
            QTest::qWait(1500);
            QVERIFY2(!Log(program).contains(QStringLiteral("Message Form Create")), qPrintable(Log(program)));
        }
        QVERIFY(program.Signal(SIGTERM));
    }
};

QTEST_GUILESS_MAIN(TestSoundE2E)
#include "tst_sound_e2e.moc"
