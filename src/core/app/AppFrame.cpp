#include "app/AppFrame.h"

#include "support/VelLib.h"

void TAppFrame::Initialize(const QString& exeFolder)
{
    ExeFolder = exeFolder.endsWith(u'/') ? exeFolder : exeFolder + u'/';
    SoundsDir = JoinPath(ExeFolder, QStringLiteral("Sounds/"));
    AppIni.SetFileName(JoinPath(ExeFolder, QStringLiteral("Data.ini")));
}
