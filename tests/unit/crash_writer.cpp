// Rewrites the settings file as fast as it can until it is killed; each round stores a list
// whose items all carry the round number, so a reader can tell a torn file from a whole one.
#include "app/AppIniClass.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TAppIni ini;
    ini.SetFileName(app.arguments().value(1));
    for (int round = 0;; ++round)
        ini.WriteList(QStringLiteral("Alarms"), QStringList(2000, QStringLiteral("round %1").arg(round)));
}
