/*
 * Works out where the program reads and writes its files, and makes its folders. LocateAppFiles
 * fills a TAppPaths from the layout, the executable's path and an environment passed in. In the
 * portable layout everything sits beside the executable. In the installed layout, sounds and
 * languages are found relative to the binary's folder, while settings and log go to the XDG config
 * and state folders. MakePrivateFolder creates a folder, parents first.
 */
#include "app/AppPaths.h"

#include "support/VelLib.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// Every folder in TAppPaths ends in '/' so that file names can be appended directly: "a" becomes
// "a/", and "a/" is kept as it is.
QString WithSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// A relative XDG value is invalid and must be ignored, as if it were unset.
QString XdgFolder(const QProcessEnvironment& environment, const QString& variable,
                  const QString& homeFallback)
{
    const QString value = environment.value(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return WithSlash(QDir::cleanPath(value));
    // $HOME is taken from the environment passed in; an empty or relative one falls back to the
    // home folder Qt reports for the account.
    QString home = environment.value(QStringLiteral("HOME"));
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath();
    return WithSlash(QDir::cleanPath(JoinPath(home, homeFallback)));
}

} // namespace

TAppPaths LocateAppFiles(TLayout layout, const QString& executablePath,
                         const QProcessEnvironment& environment)
{
    TAppPaths paths;
    paths.Layout = layout;
    paths.ExecutablePath = executablePath;
    // QFileInfo::path() drops the file name, so "/opt/x/bin/dawnbell" gives "/opt/x/bin/".
    const QString exeFolder = WithSlash(QFileInfo(executablePath).path());
    if (layout == TLayout::Portable) {
        paths.SettingsFolder = exeFolder;
        paths.LangsDir = exeFolder + QStringLiteral("Langs/");
        paths.SoundsDir = exeFolder + QStringLiteral("Sounds/");
        paths.LogFolder = exeFolder;
    } else {
        // Found from the binary rather than from a prefix compiled in, so that the tree can be
        // installed or unpacked anywhere.
        const QString share =
            WithSlash(QDir::cleanPath(exeFolder + QStringLiteral(DAWNBELL_SHARE_FROM_BIN)));
        paths.SettingsFolder =
            XdgFolder(environment, QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral(".config")) +
            ProductName() + u'/';
        paths.LangsDir = share + QStringLiteral("Langs/");
        paths.SoundsDir = share + QStringLiteral("Sounds/");
        paths.LogFolder = XdgFolder(environment, QStringLiteral("XDG_STATE_HOME"),
                                    QStringLiteral(".local/state")) +
                          ProductName() + u'/';
        // Only the installed layout sets a wake helper; the portable branch leaves it empty.
        paths.WakeHelper = QDir::cleanPath(exeFolder + QStringLiteral(DAWNBELL_LIBEXEC_FROM_BIN) +
                                           QStringLiteral("/dawnbell-wake"));
    }
    // Built after both branches from SettingsFolder, which already ends in '/'.
    paths.SettingsFile = paths.SettingsFolder + QStringLiteral("Data.ini");
    return paths;
}

bool MakePrivateFolder(const QString& folder)
{
    // Cleaning first removes a trailing slash, so the parent of "/a/b/" is "/a" and not "/a/b"
    // again.
    const QString clean = QDir::cleanPath(folder);
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    // The recursion stops where path() returns its own input. A parent that cannot be made fails
    // the whole call.
    if (parent == clean || !MakePrivateFolder(parent))
        return false;
    // Only new folders get mode 0700 (the process umask still applies); existing ones keep their
    // permissions. If another process makes the folder first, mkdir fails, but the isDir check
    // still reports success.
    return ::mkdir(QFile::encodeName(clean).constData(), 0700) == 0 || QFileInfo(clean).isDir();
}

QString LayoutCaption(TLayout layout)
{
    return layout == TLayout::Portable ? QStringLiteral(" Portable ") : QStringLiteral(" ");
}
