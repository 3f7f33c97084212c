#pragma once

#include <QProcess>
#include <csignal>

/// Sends a signal to a process that is running. A QProcess that never started, or has ended,
/// reports process id 0, and kill() with 0 would signal the caller's whole process group (the
/// test runner and the shell that started it).
/// @return whether the signal was sent
inline bool SignalProcess(const QProcess& process, int signal)
{
    const qint64 pid = process.processId();
    return process.state() != QProcess::NotRunning && pid > 0 && ::kill(pid_t(pid), signal) == 0;
}
