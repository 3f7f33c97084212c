#include "app/Autostart.h"

#include "support/TextFile.h"
#include "support/VelLib.h"
#include "support/VelLibLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

const QString AutorunSwitch = QStringLiteral("-autorun");

// Characters a desktop launcher would take for shell syntax: an argument holding one of them
// must be quoted, or the launcher splits or rejects the command.
bool IsReservedInExec(QChar c)
{
    return QStringView(u" \t\n\"'\\><~|&;$*?#()`").contains(c);
}

QString QuoteExecArgument(const QString& argument)
{
    const bool needsQuotes =
        argument.isEmpty() || std::any_of(argument.begin(), argument.end(), IsReservedInExec);
    if (!needsQuotes)
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

// The escapes of every string value of a desktop entry, applied on top of the quoting: this is
// why a backslash inside a quoted path ends up as four in the file.
QString EscapeStringValue(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// An escape the desktop entry format does not know keeps its backslash, so that a hand-written
// entry with a quoting escape written once (\" instead of \\") still reads as its author meant.
QString UnescapeStringValue(const QString& value)
{
    QString plain;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            plain += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case u's':
            plain += u' ';
            break;
        case u'n':
            plain += u'\n';
            break;
        case u't':
            plain += u'\t';
            break;
        case u'r':
            plain += u'\r';
            break;
        case u'\\':
            plain += u'\\';
            break;
        default:
            plain += c;
            plain += next;
        }
    }
    return plain;
}

struct TAutostartEntry
{
    QString Exec;
    bool Hidden = false;
};

// Only the keys of the main group count; everything outside it (other groups, lines before the
// first group, a byte-order mark that a launcher would stumble over) is not the launcher's
// entry either.
TAutostartEntry ParseAutostartEntry(const QByteArray& bytes)
{
    TAutostartEntry entry;
    bool inMainGroup = false;
    for (QByteArray rawLine : bytes.split('\n')) {
        if (rawLine.endsWith('\r'))
            rawLine.chop(1);
        if (rawLine.isEmpty() || rawLine.startsWith('#'))
            continue;
        // Looked at before decoding, which would drop a byte-order mark.
        if (rawLine.startsWith('[')) {
            inMainGroup = rawLine == "[Desktop Entry]";
            continue;
        }
        const QString line = QString::fromUtf8(rawLine);
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        QString value = line.mid(equals + 1);
        while (!value.isEmpty() && (value.front() == u' ' || value.front() == u'\t'))
            value.remove(0, 1);
        if (key == QStringLiteral("Exec"))
            entry.Exec = UnescapeStringValue(value);
        else if (key == QStringLiteral("Hidden"))
            entry.Hidden =
                value.trimmed() == QStringLiteral("true") || value.trimmed() == QStringLiteral("1");
    }
    return entry;
}

bool EntryFileExists(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() || info.isSymLink();
}

// The launcher starts one entry of a name: the user's hides every machine-wide one of the same
// name, and the first machine-wide folder hides the later ones.
std::optional<TAutostartEntry> EntryThatCounts(const TAutostartSetup& setup)
{
    QStringList folders{setup.UserFolder};
    folders += setup.SystemFolders;
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString fileName = JoinPath(folder, AutostartEntryName());
        if (!EntryFileExists(fileName))
            continue;
        QFile file(fileName);
        // An entry that cannot be read still hides the later ones, and starts nothing.
        if (!file.open(QIODevice::ReadOnly))
            return TAutostartEntry{};
        return ParseAutostartEntry(file.readAll());
    }
    return std::nullopt;
}

// Folders that do not exist yet are made for this user alone, as the desktop's own
// configuration folders are.
bool MakePrivateFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    if (parent != folder && !MakePrivateFolder(parent))
        return false;
    return QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(folder).isDir();
}

} // namespace

QString AutostartEntryName()
{
    return QStringLiteral("Tockly.desktop");
}

TAutostartSetup AutostartSetupFromEnvironment(const QString& executablePath, bool storePackaged)
{
    // Relative folders in these variables are invalid and ignored, as the desktop ignores them.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    const QString configDirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    const QStringList systemConfig = configDirs.isEmpty()
                                         ? QStringList{QStringLiteral("/etc/xdg")}
                                         : configDirs.split(u':', Qt::SkipEmptyParts);

    TAutostartSetup setup;
    setup.UserFolder = QDir::cleanPath(configHome + QStringLiteral("/autostart"));
    for (const QString& folder : systemConfig) {
        if (QDir::isAbsolutePath(folder))
            setup.SystemFolders.append(QDir::cleanPath(folder + QStringLiteral("/autostart")));
    }
    setup.ExecutablePath = executablePath;
    setup.StorePackaged = storePackaged;
    return setup;
}

QString AutostartExec(const QString& executablePath)
{
    // A literal percent sign would read as a field code.
    QString command = QuoteExecArgument(executablePath) + u' ' + AutorunSwitch;
    command.replace(u'%', QStringLiteral("%%"));
    return EscapeStringValue(command);
}

QStringList SplitExecArguments(const QString& exec)
{
    const QString command = UnescapeStringValue(exec);
    QStringList arguments;
    QString current;
    bool inArgument = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == u'"') {
            // Inside double quotes a backslash escapes only the four characters that need it.
            for (++i;; ++i) {
                if (i == command.size())
                    return {};
                const QChar q = command[i];
                if (q == u'"')
                    break;
                if (q == u'\\' && i + 1 < command.size() &&
                    QStringView(u"\"`$\\").contains(command[i + 1]))
                    current += command[++i];
                else
                    current += q;
            }
        } else if (c == u'\'') {
            // Launchers split the command as a shell would, so single quotes work there too.
            const qsizetype close = command.indexOf(u'\'', i + 1);
            if (close < 0)
                return {};
            current += command.mid(i + 1, close - i - 1);
            i = close;
        } else if (c == u'\\' && i + 1 < command.size()) {
            current += command[++i];
        } else {
            current += c;
        }
    }
    if (inArgument)
        arguments.append(current);
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

QByteArray AutostartEntryText(const QString& executablePath)
{
    // Launchers read only UTF-8 with line feeds, and no byte-order mark.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Terminal=false\n")
                             .arg(EscapeStringValue(ProductName()), AutostartExec(executablePath));
    return text.toUtf8();
}

bool IsAutostartOn(const TAutostartSetup& setup)
{
    if (setup.StorePackaged)
        return false;
    const std::optional<TAutostartEntry> entry = EntryThatCounts(setup);
    return entry && !entry->Hidden &&
           SplitExecArguments(entry->Exec) == QStringList{setup.ExecutablePath, AutorunSwitch};
}

bool EnableAutostart(const TAutostartSetup& setup)
{
    if (setup.StorePackaged || setup.UserFolder.isEmpty())
        return false;
    if (!MakePrivateFolder(setup.UserFolder)) {
        WriteLog(QStringLiteral("Autostart folder %1 cannot be made").arg(setup.UserFolder));
        return false;
    }
    const QString fileName = JoinPath(setup.UserFolder, AutostartEntryName());
    const TWriteResult written =
        WriteFileAtomically(fileName, AutostartEntryText(setup.ExecutablePath));
    if (!written)
        WriteLog(QStringLiteral("Autostart entry %1 not written: %2").arg(fileName, written.Error));
    return bool(written);
}

bool DisableAutostart(const TAutostartSetup& setup)
{
    if (setup.StorePackaged || setup.UserFolder.isEmpty())
        return false;
    const QString fileName = JoinPath(setup.UserFolder, AutostartEntryName());
    if (!EntryFileExists(fileName))
        return true;
    QFile file(fileName);
    if (!file.remove()) {
        WriteLog(
            QStringLiteral("Autostart entry %1 not removed: %2").arg(fileName, file.errorString()));
        return false;
    }
    return true;
}

TAutostartAction AutostartCommandAction(const TAutostartSetup& setup)
{
    return setup.StorePackaged ? TAutostartAction::OpenStartupSettings
                               : TAutostartAction::ToggleEntry;
}

bool ToggleAutostart(const TAutostartSetup& setup)
{
    if (IsAutostartOn(setup))
        DisableAutostart(setup);
    else
        EnableAutostart(setup);
    return IsAutostartOn(setup);
}
