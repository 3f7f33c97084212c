#pragma once

#include "app/AppIniClass.h"
#include "app/AppPaths.h"
#include "app/Handoff.h"

#include <QString>
#include <QStringList>

/// The process-wide state of the application frame, set up before any window exists and kept
/// until the process ends.
struct TAppFrame
{
    TAppFrame() = default;
    TAppFrame(const TAppFrame&) = delete;
    TAppFrame& operator=(const TAppFrame&) = delete;

    /// Takes the places of the program's files and assigns the settings store its file.
    void Initialize(const TAppPaths& paths);
    /// Sets up a portable folder: everything beside an executable in that folder.
    void Initialize(const QString& exeFolder);

    TAppPaths Paths; ///< where each of the program's files is
    TAppIni AppIni;  ///< the one settings store
    /// This process is on its way out and must not save or release shared objects.
    bool Closing = false;
    /// The main window's start-up routine has completed.
    bool Started = false;
    /// The command-line switches handed to a running instance, and what the search found.
    THandoff Handoff;
};
