#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <vector>

/// A copy of the built program in a portable folder of its own (the program keeps Data.ini
/// beside its binary), started and stopped as a real process. It always runs with its DEBUG
/// log, and a Qt warning in that log fails the running test when the run is over, unless the
/// test allowed it.
class TPortableProgram
{
public:
    /// Copies the binary from DAWNBELL_PORTABLE_DIR into a new temporary folder, made in the
    /// given one (default: the system's temporary folder).
    explicit TPortableProgram(const QString& parentFolder = QString());
    ~TPortableProgram();
    TPortableProgram(const TPortableProgram&) = delete;
    TPortableProgram& operator=(const TPortableProgram&) = delete;

    QString Folder() const { return fDir.path(); }
    QString Binary() const;
    QString IniPath() const;
    /// @return the settings file's text without its byte-order mark
    QString IniText() const;
    /// @return the value of a key in the settings file, or a null string
    QString IniValue(const QString& key) const;

    /// Starts the program; the environment adds to the test's own.
    /// @return whether the process started
    bool Start(const QStringList& arguments = {}, const QProcessEnvironment& extra = {});
    /// Starts the program in the same folder again, after it ended.
    static bool RestartIn(TPortableProgram& program) { return program.Start(program.fArguments); }
    /// Sends a signal and waits for the end.
    /// @return whether the process ended within the time
    bool Signal(int signal, int timeoutMs = 10000);
    QProcess& Process() { return fProcess; }
    /// @return everything the program printed so far
    QString Output();
    /// Later starts run the program as the unprivileged user nobody.
    void RunAsNobody();
    /// Qt warnings matching the pattern are expected of the program in this test.
    void AllowLogWarnings(const QRegularExpression& pattern) { fAllowedWarnings.append(pattern); }
    /// @return the Qt warnings in the log of the last run that were not allowed
    QStringList UnexpectedLogWarnings() const;

private:
    /// Fails the running test on each unexpected warning of the last run, once per run.
    void CheckLog();

    QList<QRegularExpression> fAllowedWarnings;
    QList<QRegularExpression> fRunAllowed;
    bool fLogChecked = true;
    QStringList fRunAs;
    QStringList fArguments;
    QString fOutput;
    QTemporaryDir fDir;
    QProcess fProcess;
};

/// How a run of the program that was left to end by itself went.
struct TRun
{
    bool Ended = false; ///< ended normally within the time
    int ExitCode = -1;
    QString Output; ///< standard output and error together
};

/// Starts the binary and waits for it to end, as a start from a shell would.
/// @return how it ended; a run that did not end within 15 s is killed
TRun RunToEnd(const QString& binary, const QStringList& arguments,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

/// A timer a process has set, as the kernel describes it.
struct TArmedTimer
{
    int ClockId = -1;
    std::chrono::seconds Remaining{};
};

/// @return the timers the process has armed (only timer descriptors have a clock in their
/// description; a disarmed one is left out)
std::vector<TArmedTimer> ArmedTimers(qint64 pid);
