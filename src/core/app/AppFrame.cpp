/*
 * Fixes where the program's files lie and binds the settings store to the settings file among
 * them.
 */
#include "app/AppFrame.h"

#include "support/VelLib.h"

void TAppFrame::Initialize(const TAppPaths& paths)
{
    Paths = paths;
    AppIni.SetFileName(Paths.SettingsFile);
}

void TAppFrame::Initialize(const QString& exeFolder)
{
    Initialize(LocateAppFiles(TLayout::Portable, JoinPath(exeFolder, ProductName().toLower()),
                              QProcessEnvironment()));
}
