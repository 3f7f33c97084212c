#pragma once

#include <QString>
#include <QStringList>

// Starting the program when the user logs on, through the desktop's autostart folders: an entry
// "Tockly.desktop" that runs the executable with "-autorun". The program writes it only in the
// user's own folder; the machine-wide folders are read, never changed.

/// Where the autostart entries live and what they must start.
struct TAutostartSetup
{
    /// The user's autostart folder ($XDG_CONFIG_HOME/autostart); made when an entry is written.
    QString UserFolder;
    /// The machine-wide autostart folders, most important first ($XDG_CONFIG_DIRS/autostart).
    QStringList SystemFolders;
    /// The absolute path of the executable the entry starts.
    QString ExecutablePath;
    /// Inside a sandboxed package the autostart folders are not the desktop's: the desktop's
    /// start-up application settings take the entry's place.
    bool StorePackaged = false;
};

/// What the autostart command does.
enum class TAutostartAction
{
    ToggleEntry,         ///< switch the user's autostart entry (ToggleAutostart)
    OpenStartupSettings, ///< open the desktop's start-up application settings instead
};

/// @return the file name of the program's autostart entry
QString AutostartEntryName();

/// @return the folders of the environment: $XDG_CONFIG_HOME (default ~/.config) and each
/// absolute folder of $XDG_CONFIG_DIRS (default /etc/xdg), each followed by "/autostart"
TAutostartSetup AutostartSetupFromEnvironment(const QString& executablePath, bool storePackaged);

/// @return the "Exec" value that starts the executable with "-autorun", its path quoted and
/// escaped as desktop entries require when it holds a blank or another reserved character
QString AutostartExec(const QString& executablePath);
/// @return the arguments an "Exec" value stands for (string escapes undone, quotes removed,
/// "%%" made "%"), or nothing when the value is malformed (an unclosed quote)
QStringList SplitExecArguments(const QString& exec);
/// @return the whole desktop entry that starts the program at logon
QByteArray AutostartEntryText(const QString& executablePath);

/// @return whether the program starts at logon: the entry that counts (the user's, or else the
/// first machine-wide one) is not hidden and runs this executable with "-autorun"; always false
/// in a sandboxed package
bool IsAutostartOn(const TAutostartSetup& setup);
/// Writes the user's entry for this executable (atomically), replacing one that is hidden or
/// starts something else. Does nothing in a sandboxed package.
/// @return whether the entry was written
bool EnableAutostart(const TAutostartSetup& setup);
/// Removes the user's entry; a machine-wide entry stays. Does nothing in a sandboxed package.
/// @return whether no user entry is left
bool DisableAutostart(const TAutostartSetup& setup);

/// @return what the autostart command does with this setup
TAutostartAction AutostartCommandAction(const TAutostartSetup& setup);
/// The command outside a package: disables autostart when it is on, otherwise enables it.
/// @return whether autostart is on afterwards, which the command's check mark shows
bool ToggleAutostart(const TAutostartSetup& setup);
