#pragma once

#include <QProcessEnvironment>
#include <QString>

/// How the program's files are laid out, fixed when the program is built.
enum class TLayout
{
    /// Everything in the executable's folder: a copy that travels on a stick keeps its alarms
    /// with it.
    Portable,
    /// Installed under a prefix (bin/, share/dawnbell/, libexec/dawnbell/): the program's own
    /// files are read-only, and what the user changes lives in the user's XDG folders.
    Installed,
};

/// Where each of the program's files is. Every folder ends in "/".
struct TAppPaths
{
    TLayout Layout = TLayout::Portable;
    QString ExecutablePath; ///< the running binary, absolute
    QString SettingsFolder; ///< the folder of "Data.ini"
    QString SettingsFile;   ///< "Data.ini" itself
    QString LangsDir;       ///< the language files
    QString SoundsDir;      ///< the built-in sounds
    QString LogFolder;      ///< the folder of "Log.txt" and the two previous logs
    QString WakeHelper;     ///< the helper that hands out wake timers; empty where there is none
};

/// @return the places of the program's files for the layout, the absolute path of the
/// executable and the environment ($XDG_CONFIG_HOME, $XDG_STATE_HOME and $HOME; a relative or
/// empty XDG value counts as unset, an unset $HOME is the account's home folder)
TAppPaths LocateAppFiles(TLayout layout, const QString& executablePath,
                         const QProcessEnvironment& environment);

/// @return what goes between the product's name and its version in captions: " Portable " for
/// the portable folder, a blank for an installed program
QString LayoutCaption(TLayout layout);

/// Makes the folder and any missing parent, each new one readable by its owner only.
/// @return whether the folder exists afterwards
bool MakePrivateFolder(const QString& folder);
