#include "forms/VelApplication.h"

#include "forms/VelMessage.h"
#include "support/VelLibLog.h"

#include <QThread>
#include <cxxabi.h>
#include <exception>

TVelApplication::TVelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TVelApplication::notify(QObject* receiver, QEvent* event)
{
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const abi::__forced_unwind&) {
        throw; // a thread being cancelled must unwind to its end
    } catch (...) {
        message = CurrentExceptionMessage();
    }
    // The log and the dialogs belong to the main thread; an exception in another thread's
    // event loop is reported there once that loop is free again.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, message] { HandleException(message); }, Qt::QueuedConnection);
        return false;
    }
    HandleException(message);
    return false;
}

void TVelApplication::HandleException(const QString& message)
{
    // The handler may show a modal dialog, whose event loop can meet the next exception (a
    // timer failing every second): one dialog at a time, or they would pile up until the
    // stack runs out.
    if (fHandlingException || !fExceptionHandler) {
        LogException(message);
        return;
    }
    fHandlingException = true;
    try {
        fExceptionHandler(message);
    } catch (...) {
        LogException(CurrentExceptionMessage());
    }
    fHandlingException = false;
}

QString CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

void LogException(const QString& message)
{
    WriteLog(QStringLiteral("Exception : ") + message.left(1024));
}

void aeMainException(const QString& message, TDialogs& dialogs)
{
    LogException(message);
    if (message.startsWith(u' '))
        dialogs.ShowError(message.trimmed());
}
