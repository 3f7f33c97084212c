/*
 * Runs a copy of the program as a real child process in its own temporary folder and checks its
 * log after each run. Start launches it with the debug log on and arms the check. Signal or the
 * destructor stops it, and CheckLog then fails the running test, at most once per run, on each Qt
 * warning in Log.txt that neither the test nor the run allowed. The free helpers run a binary to
 * its end and read a process's armed timers from /proc.
 */
#include "PortableProgram.h"

#include "ProcessSignal.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

TPortableProgram::TPortableProgram(const QString& parentFolder)
    : fDir(parentFolder.isEmpty() ? QDir::tempPath() + QStringLiteral("/dawnbell-XXXXXX")
                                  : parentFolder + QStringLiteral("/dawnbell-XXXXXX"))
{
    const QString built =
        QDir(qEnvironmentVariable("DAWNBELL_PORTABLE_DIR")).filePath(QStringLiteral("dawnbell"));
    QFile::copy(built, Binary());
    fProcess.setProcessChannelMode(QProcess::MergedChannels);
}

TPortableProgram::~TPortableProgram()
{
    // A run still going is killed and given 5 s. CheckLog returns early if it has not ended by
    // then, and also when Start was never called, since fLogChecked begins true.
    if (fProcess.state() != QProcess::NotRunning) {
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }
    CheckLog();
}

QString TPortableProgram::Binary() const
{
    return fDir.filePath(QStringLiteral("dawnbell"));
}

QString TPortableProgram::IniPath() const
{
    return fDir.filePath(QStringLiteral("Data.ini"));
}

QString TPortableProgram::IniText() const
{
    QByteArray bytes = ReadFileBytes(IniPath());
    // A leading UTF-8 byte-order mark is dropped so the first key can match at the start of the
    // text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

QString TPortableProgram::IniValue(const QString& key) const
{
    // Matches the first line reading exactly key=value followed by a carriage return, so only CRLF
    // lines count: for the line "Volume=7\r\n" and the key Volume it gives "7". Escaping lets dots
    // or brackets in the key match literally.
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(key) +
                                      QStringLiteral("=(.*)\r$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(IniText());
    return match.hasMatch() ? match.captured(1) : QString();
}

bool TPortableProgram::Start(const QStringList& arguments, const QProcessEnvironment& extra)
{
    // The previous run's log is checked here, before fRunAllowed is replaced, so that run is
    // judged by the allowances it ran with.
    CheckLog();
    fArguments = arguments;
    fOutput.clear();
    QStringList started = arguments;
    // Any case of -DEBUG or /DEBUG given by the test counts. Otherwise -DEBUG is appended, so
    // every run writes the debug log.
    const QRegularExpression debugSwitch(QStringLiteral("^[-/]DEBUG$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (!arguments.contains(debugSwitch))
        started.append(QStringLiteral("-DEBUG"));
    fLogChecked = false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    fRunAllowed.clear();
    // What Qt says of the test's own set-up is no warning about the program.
    if (environment.value(QStringLiteral("QT_QPA_PLATFORM")) == QStringLiteral("offscreen"))
        fRunAllowed.append(OffscreenPlatformNote());
    if (environment.value(QStringLiteral("XDG_RUNTIME_DIR")).isEmpty())
        fRunAllowed.append(
            QRegularExpression(QStringLiteral("^QStandardPaths: XDG_RUNTIME_DIR not set")));
    fProcess.setProcessEnvironment(environment);
    if (fRunAs.isEmpty())
        fProcess.start(Binary(), started);
    else
        fProcess.start(QStringLiteral("setpriv"), fRunAs + QStringList{Binary()} + started);
    return fProcess.waitForStarted(10000);
}

void TPortableProgram::RunAsNobody()
{
    fRunAs = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
              QStringLiteral("--clear-groups")};
}

QString TPortableProgram::Output()
{
    // readAll drains Qt's buffer, so earlier reads are kept in fOutput until the next Start clears
    // it.
    fOutput += QString::fromLocal8Bit(fProcess.readAll());
    return fOutput;
}

bool TPortableProgram::Signal(int signal, int timeoutMs)
{
    // Through setpriv the program is the same process (setpriv execs it).
    const bool ended = SignalProcess(fProcess, signal) && fProcess.waitForFinished(timeoutMs);
    // The log is checked only once the process is gone. A signal that was not sent, or a timeout,
    // leaves the check for later.
    if (ended)
        CheckLog();
    return ended;
}

QStringList TPortableProgram::UnexpectedLogWarnings() const
{
    // The program logs what Qt says (warnings and worse) as "<date> <time> : Qt: <message>".
    static const QRegularExpression qtLine(QStringLiteral("^.* : Qt: (.*)$"));
    QStringList unexpected;
    const QString log = QString::fromUtf8(ReadFileBytes(fDir.filePath(QStringLiteral("Log.txt"))));
    // The log ends lines with CRLF. A line without the Qt marker is skipped, and a message is kept
    // only when no pattern in either list matches anywhere in it.
    for (const QString& line : log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = qtLine.match(line);
        if (!match.hasMatch())
            continue;
        const QString message = match.captured(1);
        const auto matches = [&](const QRegularExpression& allowed) {
            return allowed.match(message).hasMatch();
        };
        if (std::none_of(fAllowedWarnings.begin(), fAllowedWarnings.end(), matches) &&
            std::none_of(fRunAllowed.begin(), fRunAllowed.end(), matches))
            unexpected.append(message);
    }
    return unexpected;
}

void TPortableProgram::CheckLog()
{
    if (fLogChecked || fProcess.state() != QProcess::NotRunning)
        return;
    fLogChecked = true;
    // Outside a test function, as in a helper's main, there is no test to fail, but the run still
    // counts as checked.
    if (!QTest::currentTestFunction())
        return;
    for (const QString& warning : UnexpectedLogWarnings())
        QTest::qFail(qPrintable(QStringLiteral("The program logged a Qt warning: ") + warning),
                     __FILE__, __LINE__);
}

TRun RunToEnd(const QString& binary, const QStringList& arguments,
              const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(binary, arguments);
    TRun run;
    // A crash ends the process but counts as not Ended, as does a run past 15 s.
    run.Ended = process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit;
    if (!run.Ended)
        process.kill();
    run.ExitCode = process.exitCode();
    run.Output = QString::fromLocal8Bit(process.readAll());
    return run;
}

std::vector<TArmedTimer> ArmedTimers(qint64 pid)
{
    std::vector<TArmedTimer> timers;
    const QString folder = QStringLiteral("/proc/%1/").arg(pid);
    const QRegularExpression clockId(QStringLiteral("^clockid: (\\d+)$"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpression value(QStringLiteral("^it_value: \\((\\d+), (\\d+)\\)$"),
                                   QRegularExpression::MultilineOption);
    // Each descriptor's fdinfo is read. Only text with both a clockid and an it_value line counts,
    // as timer descriptors have, and it_value (0, 0) marks a disarmed one. Remaining keeps whole
    // seconds: (59, 999000000) gives 59 s.
    for (const QString& fd :
         QDir(folder + QStringLiteral("fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        QFile info(folder + QStringLiteral("fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(info.readAll());
        const auto clock = clockId.match(text);
        const auto remaining = value.match(text);
        if (!clock.hasMatch() || !remaining.hasMatch())
            continue;
        if (remaining.captured(1) == u"0" && remaining.captured(2) == u"0")
            continue;
        timers.push_back(
            {clock.captured(1).toInt(), std::chrono::seconds(remaining.captured(1).toLongLong())});
    }
    return timers;
}
