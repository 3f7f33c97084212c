#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// The diagnostic log: off unless the program was started with "DEBUG". Then "Log.txt" beside
// the executable holds the machine description and one time-stamped line per logged event, and
// the logs of the two previous runs are kept as "Log_2.txt" and "Log_3.txt".

/// Sets the log folder and the switch; with the switch on, keeps the two previous logs.
void InitLog(const QString& folder, bool debugLogging);
/// @return whether lines are written
bool DebugLogging();
/// Copies "Log_2.txt" over "Log_3.txt" and "Log.txt" over "Log_2.txt"; the first failure ends it.
void RotateLogs();
/// Puts the description of this machine at the top of the log (also when logging is off).
void LogSystemInfo(const QSize& screenSize);
/// @return the machine description lines (version, OS, CPU, RAM, screen); a line whose data
/// cannot be read is left out
QStringList SystemInfoLines(const QSize& screenSize);
/// With logging on: appends a time-stamped line and rewrites "Log.txt" whole.
void WriteLog(const QString& text);
