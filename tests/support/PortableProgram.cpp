#include "PortableProgram.h"

#include "ProcessSignal.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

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
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(key) +
                                      QStringLiteral("=(.*)\r$"),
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
    fRunAs = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
              QStringLiteral("--clear-groups")};
}

QString TPortableProgram::Output()
{
    fOutput += QString::fromLocal8Bit(fProcess.readAll());
    return fOutput;
}

bool TPortableProgram::Signal(int signal, int timeoutMs)
{
    // Through setpriv the program is the same process (setpriv execs it).
    return SignalProcess(fProcess, signal) && fProcess.waitForFinished(timeoutMs);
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
