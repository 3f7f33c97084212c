/*
 * Tests that TVelApplication catches exceptions thrown from event handlers, whether they come from
 * timers, shortcut commands, queued calls or another thread. It passes each message to the handler
 * set with SetExceptionHandler, logs it as a " : Exception : " line and lets the event loop go on.
 * init installs a handler that records each message and forwards it to aeMainException with fake
 * dialogs. By the expected data, only messages that begin with a blank are shown as errors,
 * trimmed, while every message is logged. main builds the program's own application object, which
 * App() relies on.
 */
#include "FakePlatform.h"
#include "forms/VelApplication.h"
#include "support/VelLibLog.h"

#include <QAction>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

namespace {

/// Thrown by code outside the standard hierarchy.
struct TForeignError
{
    int Code = 0;
};

/// Where an exception comes from.
enum class TSource
{
    Timer,   ///< a repeating timer that throws on its first tick
    Command, ///< a command the user chooses
    Posted,  ///< a call posted to the event loop
};

// Standard errors carry the message; a TForeignError carries none, and by the test data such an
// exception is reported as "Unknown exception".
[[noreturn]] void Throw(bool standard, const QString& message)
{
    if (standard)
        throw std::runtime_error(message.toStdString());
    throw TForeignError{42};
}

TVelApplication& App()
{
    // The static_cast holds only because main makes a TVelApplication as the application object.
    return *static_cast<TVelApplication*>(QCoreApplication::instance());
}

} // namespace

Q_DECLARE_METATYPE(TSource)

class TestVelApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(fLogDir.isValid());
        // The log goes to the temporary folder, which LogText reads back.
        InitLog(fLogDir.path(), true);
    }

    void init()
    {
        // Fresh fakes for each test, so the Errors and Warnings lists start empty.
        fDialogs = std::make_unique<TFakeDialogs>();
        fHandled.clear();
        App().SetExceptionHandler([this](const QString& message) {
            fHandled << message;
            aeMainException(message, *fDialogs);
        });
    }

    // Removes the handler, since it captures this test's members.
    void cleanup() { App().SetExceptionHandler({}); }

    void theProgramReportsAndGoesOn_data()
    {
        QTest::addColumn<TSource>("source");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("shown");

        // Both the leading blanks and the trailing tab are trimmed from what is shown.
        QTest::addRow("a timer's message that begins with a blank is shown trimmed")
            << TSource::Timer << true << QStringLiteral("  The backup file is locked.\t ")
            << QStringList{QStringLiteral("The backup file is locked.")};
        QTest::addRow("a timer's message without a leading blank is only logged")
            << TSource::Timer << true << QStringLiteral("list index out of bounds (3)")
            << QStringList();
        QTest::addRow("a command's message that begins with a blank is shown trimmed")
            << TSource::Command << true << QStringLiteral(" The alarm cannot be saved.")
            << QStringList{QStringLiteral("The alarm cannot be saved.")};
        QTest::addRow("a command's message without a leading blank is only logged")
            << TSource::Command << true << QStringLiteral("Access violation") << QStringList();
        QTest::addRow("a posted call's message that begins with a blank is shown trimmed")
            << TSource::Posted << true << QStringLiteral(" No sound device.")
            << QStringList{QStringLiteral("No sound device.")};
        QTest::addRow("an exception of no standard type from a timer")
            << TSource::Timer << false << QStringLiteral("Unknown exception") << QStringList();
        QTest::addRow("an exception of no standard type from a command")
            << TSource::Command << false << QStringLiteral("Unknown exception") << QStringList();
    }

    void theProgramReportsAndGoesOn()
    {
        QFETCH(TSource, source);
        QFETCH(bool, standard);
        QFETCH(QString, message);
        QFETCH(QStringList, shown);

        // The event loop runs until a timer started after the exception ends it: had the
        // exception left the loop, exec() would never see that timer.
        QEventLoop loop;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(0);
        // For Timer, tick 1 throws and tick 3 ends the loop; the other sources pre-increment
        // ticks, so their ticks run 2 and 3 and never throw.
        connect(&timer, &QTimer::timeout, &loop, [&] {
            if (++ticks == 1)
                Throw(standard, message);
            if (ticks == 3)
                loop.quit();
        });
        // A command of the main window, triggered by its shortcut.
        QWidget window;
        QAction save(QStringLiteral("Save"), &window);
        save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        window.addAction(&save);
        connect(&save, &QAction::triggered, &window, [&] { Throw(standard, message); });

        switch (source) {
        case TSource::Timer:
            timer.start();
            break;
        case TSource::Command:
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            // The shortcut's action throws while this key event is handled.
            QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
            timer.start();
            ++ticks; // the timer itself need not throw
            break;
        case TSource::Posted:
            // Queued, so the throw happens inside loop.exec rather than here.
            QMetaObject::invokeMethod(
                &loop, [&] { Throw(standard, message); }, Qt::QueuedConnection);
            timer.start();
            ++ticks;
            break;
        }
        // After a minute the loop exits with 1, so a lost loop fails the comparison instead of
        // hanging the test.
        QTimer::singleShot(60000, &loop, [&] { loop.exit(1); });
        QCOMPARE(loop.exec(), 0);
        QCOMPARE(ticks, 3);

        // The handler gets the message exactly once and untrimmed; trimming happens only in what
        // is shown.
        QCOMPARE(fHandled, QStringList{message});
        QCOMPARE(fDialogs->Errors, shown);
        QVERIFY(fDialogs->Warnings.isEmpty());
        // On failure the whole log is printed.
        QVERIFY2(LogText().contains(QStringLiteral(" : Exception : ") + message),
                 qPrintable(LogText()));
    }

    void anotherThreadsExceptionIsReportedOnTheMainThread()
    {
        QThread* handlerThread = nullptr;
        // Replaces init's handler to record the thread it runs on.
        App().SetExceptionHandler([&](const QString& message) {
            handlerThread = QThread::currentThread();
            aeMainException(message, *fDialogs);
        });

        QThread worker;
        QTimer timer;
        timer.setInterval(0);
        QAtomicInt ticks = 0;
        connect(&timer, &QTimer::timeout, &timer, [&] {
            // fetchAndAddOrdered returns the old value, so only the first tick throws.
            if (ticks.fetchAndAddOrdered(1) == 0)
                throw std::runtime_error(" The worker failed.");
            if (ticks.loadAcquire() == 3)
                timer.stop();
        });
        // The timer's lambda has the timer as context, so once moved it runs on the worker;
        // starting goes through a queued call because a timer must be started from its own thread.
        timer.moveToThread(&worker);
        worker.start();
        QMetaObject::invokeMethod(&timer, qOverload<>(&QTimer::start), Qt::QueuedConnection);

        QTRY_COMPARE(fDialogs->Errors, QStringList{QStringLiteral("The worker failed.")});
        // The report is moved to the main thread even though the throw happened on the worker.
        QCOMPARE(handlerThread, QThread::currentThread());
        // The worker's loop went on after the exception.
        QTRY_VERIFY(ticks.loadAcquire() >= 3);
        // The thread must have stopped before the QThread object is destroyed at the end of the
        // test.
        worker.quit();
        QVERIFY(worker.wait(60000));
    }

    // While the handler shows its dialog, the dialog's own event loop runs the program's
    // timers: an exception there is logged, not stacked as a second dialog.
    void oneReportAtATime()
    {
        QStringList handled;
        App().SetExceptionHandler([&](const QString& message) {
            handled << message;
            // Returns early rather than recursing, so a wrongly stacked second report shows up in
            // the checks below instead of hanging the test.
            if (handled.size() > 1)
                return;
            QEventLoop dialogLoop;
            // Posted before quit, so the throw happens while the dialog loop is running.
            QTimer::singleShot(0, &dialogLoop, [] { throw std::runtime_error(" second"); });
            QTimer::singleShot(0, &dialogLoop, &QEventLoop::quit);
            dialogLoop.exec();
        });

        QTimer::singleShot(0, this, [] { throw std::runtime_error(" first"); });
        QTRY_COMPARE(handled, QStringList{QStringLiteral(" first")});
        // The message keeps its leading blank, hence the two spaces after the colon.
        QTRY_VERIFY(LogText().contains(QStringLiteral(" : Exception :  second")));
        QCOMPARE(handled, QStringList{QStringLiteral(" first")});

        // Once the first report is done, the next exception is reported again.
        QTimer::singleShot(0, this, [] { throw std::runtime_error(" third"); });
        QTRY_COMPARE(handled, (QStringList{QStringLiteral(" first"), QStringLiteral(" third")}));
    }

    void aFailingHandlerIsLoggedToo()
    {
        // The handler itself throws; its own message must then be logged.
        App().SetExceptionHandler([](const QString&) { throw std::logic_error("handler failed"); });
        bool later = false;
        QTimer::singleShot(0, this, [] { throw std::runtime_error(" first"); });
        // Posted after the throwing call, so its running proves the loop survived both exceptions.
        QTimer::singleShot(0, this, [&] { later = true; });
        QTRY_VERIFY(later);
        QTRY_VERIFY(LogText().contains(QStringLiteral(" : Exception : handler failed")));
    }

    void withoutAHandlerTheExceptionIsLogged()
    {
        // With no handler, the exception is logged and no dialog is shown.
        App().SetExceptionHandler({});
        QTimer::singleShot(0, this, [] { throw std::runtime_error(" nobody listens"); });
        QTRY_VERIFY(LogText().contains(QStringLiteral(" : Exception :  nobody listens")));
        QVERIFY(fDialogs->Errors.isEmpty());
    }

private:
    QString LogText() const
    {
        // Log.txt is the file written in the folder given to InitLog.
        return QString::fromUtf8(ReadFileBytes(fLogDir.filePath(QStringLiteral("Log.txt"))));
    }

    // The folder lives as long as the test object, so the log stays readable across tests.
    QTemporaryDir fLogDir;
    std::unique_ptr<TFakeDialogs> fDialogs;
    QStringList fHandled;
};

int main(int argc, char** argv)
{
    // The program's application object, in place of the plain one QTEST_MAIN would make.
    TVelApplication app(argc, argv);
    // The test object is made after the application object, which its members and slots need.
    TestVelApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_velapplication.moc"
