#include "PortableProgram.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

TPortableProgram::TPortableProgram(const QString& parentFolder)
    : fDir(parentFolder.isEmpty() ? QDir::tempPath() + QStringLiteral("/dawnbell-XXXXXX")
                                  : parentFolder + QStringLiteral("/dawnbell-XXXXXX"))
{
    const QString built = QDir(qEnvironmentVariable("DAWNBELL_PORTABLE_DIR")).filePath(QStringLiteral("dawnbell"));
    QFile::copy(built, Binary());
    fProcess.setProcessChannelMode(QProcess::MergedChannels);
}

TPortableProgram::~TPortableProgram()
{
    if (fProcess.state() != QProcess::NotRunning) {
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }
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
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

QString TPortableProgram::IniValue(const QString& key) const
{
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(key) + QStringLiteral("=(.*)\r$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(IniText());
    return match.hasMatch() ? match.captured(1) : QString();
}

bool TPortableProgram::Start(const QStringList& arguments, const QProcessEnvironment& extra)
{
    fArguments = arguments;
    fOutput.clear();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    fProcess.setProcessEnvironment(environment);
    if (fRunAs.isEmpty())
        fProcess.start(Binary(), arguments);
    else
        fProcess.start(QStringLiteral("setpriv"), fRunAs + QStringList{Binary()} + arguments);
    return fProcess.waitForStarted(10000);
}

void TPortableProgram::RunAsNobody()
{
    fRunAs = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
}

QString TPortableProgram::Output()
{
    fOutput += QString::fromLocal8Bit(fProcess.readAll());
    return fOutput;
}

bool TPortableProgram::Signal(int signal, int timeoutMs)
{
    // Through setpriv the program is the same process (setpriv execs it).
    ::kill(pid_t(fProcess.processId()), signal);
    return fProcess.waitForFinished(timeoutMs);
}

TRun RunToEnd(const QString& binary, const QStringList& arguments,
              const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(binary, arguments);
    TRun run;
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
