#pragma once

#include <QApplication>
#include <QString>
#include <functional>

class TDialogs;

/// The application object of the program's windows. Qt does not carry an exception through its
/// event loop: one thrown by a slot, a command or a timer would end the process. Every event
/// passes through here instead, so such an exception ends only the handling of its event and
/// goes to the exception handler.
class TVelApplication : public QApplication
{
    Q_OBJECT

public:
    /// Receives the message of an exception that reached the event loop, on the main thread.
    using TExceptionHandler = std::function<void(const QString& message)>;

    TVelApplication(int& argc, char** argv);

    /// Without a handler an exception is only logged.
    void SetExceptionHandler(TExceptionHandler handler) { fExceptionHandler = std::move(handler); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void HandleException(const QString& message);

    TExceptionHandler fExceptionHandler;
    bool fHandlingException = false;
};

/// @return the message of the exception being handled: what() of a standard exception, a
/// fixed text for anything else. Only inside a catch block.
QString CurrentExceptionMessage();

/// Logs "Exception : " and the message (its first 1024 characters) when logging is on.
void LogException(const QString& message);

/// The program's exception handler: logs the exception, and shows its message, trimmed, only
/// when the message begins with a blank: that is how the program marks an exception meant for
/// the user. Every other one is not shown.
void aeMainException(const QString& message, TDialogs& dialogs);
