#pragma once

#include "app/AppIniClass.h"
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

    /// Sets the folders from the executable's folder and assigns "Data.ini" beside it.
    void Initialize(const QString& exeFolder);

    QString ExeFolder; ///< the executable's folder, ending in "/"
    QString SoundsDir; ///< the built-in sounds beside the executable, ending in "/"
    TAppIni AppIni;    ///< the one settings store
    /// This process is on its way out and must not save or release shared objects.
    bool Closing = false;
    /// The main window's start-up routine has completed.
    bool Started = false;
    /// The command-line switches handed to a running instance, and what the search found.
    THandoff Handoff;
};
