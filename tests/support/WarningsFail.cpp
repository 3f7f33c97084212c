// Qt's warnings fail the test that caused them. The test helper links every test with
// --wrap for QTest::qExec, so each QTEST_MAIN and hand-written main lands here without any
// code of its own. A warning a test means to cause is declared with QTest::ignoreMessage,
// which QtTest honours first; the few that come from the test machine rather than from the
// program are allowed below.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

namespace {

QtMessageHandler testLog = nullptr;

bool FromTheTestMachine(const QString& message)
{
    static const bool offscreen =
        qEnvironmentVariable("QT_QPA_PLATFORM") == QStringLiteral("offscreen");
    static const QRegularExpression offscreenSays = OffscreenPlatformNote();
    return offscreen && offscreenSays.match(message).hasMatch();
}

void FailOnWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // QtTest keeps its lists unguarded: only the test's own thread adds to them. The list is
    // emptied after every test function, so each warning adds itself just before QtTest sees it.
    if (type == QtWarningMsg && QTest::currentTestFunction() && QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread() &&
        !FromTheTestMachine(message))
        QTest::failOnWarning(qPrintable(message));
    testLog(type, context, message);
}

} // namespace

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name --wrap gives the replacement.
extern "C" int __wrap__ZN5QTest5qExecEP7QObjectiPPc(QObject* testObject, int argc, char** argv)
{
    QTest::qInit(testObject, argc, argv);
    testLog = qInstallMessageHandler(FailOnWarning);
    const int result = QTest::qRun();
    qInstallMessageHandler(testLog);
    QTest::qCleanup();
    return result;
}
