#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

/// Turns the end of the desktop session and the termination signals (SIGTERM, SIGINT, SIGHUP)
/// into a Qt signal on the main thread, so the program saves and quits in an orderly way.
class SessionEndWatch : public QObject
{
    Q_OBJECT

public:
    explicit SessionEndWatch(QObject* parent = nullptr);
    SessionEndWatch(const SessionEndWatch&) = delete;
    SessionEndWatch& operator=(const SessionEndWatch&) = delete;
    ~SessionEndWatch() override;

signals:
    /// The session asks whether it may end; the program saves its state.
    void QueryEndSession();
    /// The session or a signal ends the program; it saves and quits.
    void EndSession();

private:
    void SignalArrived();

    int fPipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> fNotifier;
};
