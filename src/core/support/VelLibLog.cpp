/*
 * Keeps the diagnostic log in one process-wide state. InitLog sets the folder and the switch and
 * rotates old logs, and WriteLog appends a time-stamped line and rewrites "Log.txt" from every
 * line held. LogSystemInfo puts the machine description in front, built from uname,
 * /etc/os-release, /proc/cpuinfo and /proc/meminfo. InitLog must come first, since WriteLog writes
 * into the folder it set and drops every line while the switch is off.
 */
#include "support/VelLibLog.h"

#include "support/TextFile.h"
#include "support/VelLib.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <sys/utsname.h>

namespace {

struct TLogState
{
    QString Folder;
    bool Enabled = false;
    // Every line of this run, kept so that each write can put back the whole file.
    QStringList Lines;
};

TLogState& LogState()
{
    // A function-local static, built on the first call and shared by every function here.
    static TLogState state;
    return state;
}

QString ReadProcValue(const QString& fileName, const QString& key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& line : lines) {
        // The key is the text before the first colon; section(1) keeps the rest, further colons
        // included.
        if (line.section(u':', 0, 0).trimmed() == key)
            return line.section(u':', 1).trimmed();
    }
    return QString();
}

QString OsReleaseName()
{
    QFile file(QStringLiteral("/etc/os-release"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("PRETTY_NAME=")))
            return line.mid(12).remove(u'"').trimmed();
    }
    return QString();
}

QString OsLine()
{
    utsname name{};
    if (uname(&name) != 0)
        return QString();
    const QString machine = QString::fromUtf8(name.machine);
    // Only i386 to i686 are reported as "x32"; any other machine name gives "x64".
    const bool x86_32 = QRegularExpression(QStringLiteral("^i[3-6]86$")).match(machine).hasMatch();
    return QStringLiteral("OS: %1 %2 (%3) %4")
        .arg(OsReleaseName(), QString::fromUtf8(name.sysname), QString::fromUtf8(name.release),
             x86_32 ? QStringLiteral("x32") : QStringLiteral("x64"));
}

QString CpuLine()
{
    const QString model =
        ReadProcValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"));
    if (model.isEmpty())
        return QString();
    bool ok = false;
    const double mhz =
        ReadProcValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("cpu MHz")).toDouble(&ok);
    // The model is cut to 48 characters, and the speed shows as 0 when the "cpu MHz" value cannot
    // be read. Both reads take the first matching line.
    return QStringLiteral("CPU: %1 (%2)").arg(model.left(48).trimmed()).arg(ok ? qRound(mhz) : 0);
}

QString RamLine()
{
    const QString total =
        ReadProcValue(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal"));
    bool ok = false;
    // The value reads like "16384000 kB", so the first word is the kibibyte count; 16384000 / 1024
    // gives "RAM: 16000 MB".
    const qint64 kib = total.section(u' ', 0, 0).toLongLong(&ok);
    return ok ? QStringLiteral("RAM: %1 MB").arg(kib / 1024) : QString();
}

} // namespace

void InitLog(const QString& folder, bool debugLogging)
{
    TLogState& state = LogState();
    state.Folder = folder;
    state.Enabled = debugLogging;
    state.Lines.clear();
    if (debugLogging)
        RotateLogs();
}

bool DebugLogging()
{
    return LogState().Enabled;
}

void RotateLogs()
{
    const QString folder = LogState().Folder;
    const auto copyOver = [&](const QString& from, const QString& to) {
        const QString source = JoinPath(folder, from);
        const QString target = JoinPath(folder, to);
        // A missing source counts as done, so rotation goes on. The target is removed first
        // because QFile::copy does not overwrite an existing file.
        if (!QFile::exists(source))
            return true;
        QFile::remove(target);
        return QFile::copy(source, target);
    };
    // Log_2 is copied on first, so the older log is saved before Log.txt replaces it.
    if (copyOver(QStringLiteral("Log_2.txt"), QStringLiteral("Log_3.txt")))
        copyOver(QStringLiteral("Log.txt"), QStringLiteral("Log_2.txt"));
}

QStringList SystemInfoLines(const QSize& screenSize)
{
    QStringList lines{QStringLiteral("Version: ") + GetFileVersionText()};
    for (const QString& line : {OsLine(), CpuLine(), RamLine()}) {
        if (!line.isEmpty())
            lines.append(line);
    }
    if (screenSize.isValid())
        lines.append(QStringLiteral("RES: %1x%2").arg(screenSize.width()).arg(screenSize.height()));
    return lines;
}

void LogSystemInfo(const QSize& screenSize)
{
    LogState().Lines = SystemInfoLines(screenSize) + LogState().Lines;
}

void WriteLog(const QString& text)
{
    TLogState& state = LogState();
    if (!state.Enabled)
        return;
    // Only CR LF pairs become blanks; a lone LF stays in the line.
    QString message = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // Up to 202 characters are kept whole; a longer message becomes its first 200 characters and
    // "...".
    if (message.size() > 202)
        message = message.left(200) + QStringLiteral("...");
    const QDateTime now = QDateTime::currentDateTime();
    state.Lines.append(QLocale::system().toString(now.date(), QLocale::ShortFormat) + u' ' +
                       now.time().toString(QStringLiteral("hh:mm:ss.zzz")) + QStringLiteral(" : ") +
                       message);
    WriteTextFileAtomically(JoinPath(state.Folder, QStringLiteral("Log.txt")),
                            state.Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}
