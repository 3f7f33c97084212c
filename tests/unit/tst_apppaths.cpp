/*
 * Tests how LocateAppFiles turns a layout, an executable path and an environment into every file
 * location, and that MakePrivateFolder creates owner-only folders. The table in locate_data is
 * read by locate. Each row's "NAME=value" list goes through Environment into LocateAppFiles, and
 * every resulting path is compared with the row. The other two tests use an empty environment and
 * a temporary folder tree.
 */
#include "app/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// Registering TLayout as a metatype lets it be a QTest data column and come back out through
// QFETCH.
Q_DECLARE_METATYPE(TLayout)

// Where the program looks for its files in each layout.
class TestAppPaths : public QObject
{
    Q_OBJECT

    static QProcessEnvironment Environment(const QStringList& pairs)
    {
        // Builds the environment only from the given pairs, so nothing from the running process
        // leaks into a row.
        QProcessEnvironment environment;
        // section(0,0) is the text before the first '=', and section(1) is everything after it. So
        // "A=b=c" gives A the value "b=c", and a pair with no '=' gets an empty value.
        for (const QString& pair : pairs)
            environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        return environment;
    }

private slots:
    void locate_data()
    {
        // The last five columns are expected values, which locate reads by name with QTEST.
        QTest::addColumn<TLayout>("layout");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("langs");
        QTest::addColumn<QString>("sounds");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("helper");

        // With only HOME set, installed rows must fall back to the HOME-based defaults.
        const QStringList home{QStringLiteral("HOME=/home/ann")};
        // XDG_CONFIG_HOME is set here but must be ignored: every path lies beside the binary, and
        // a portable layout has no helper (empty string).
        QTest::addRow("a portable folder keeps everything beside the binary, whatever XDG says")
            << TLayout::Portable << "/media/stick/Dawnbell/dawnbell"
            << QStringList{"HOME=/home/ann", "XDG_CONFIG_HOME=/home/ann/cfg"}
            << "/media/stick/Dawnbell/Data.ini"
            << "/media/stick/Dawnbell/Langs/"
            << "/media/stick/Dawnbell/Sounds/"
            << "/media/stick/Dawnbell/"
            << "";
        QTest::addRow("installed: settings and log in the home folder's defaults")
            << TLayout::Installed << "/usr/bin/dawnbell" << home
            << "/home/ann/.config/Dawnbell/Data.ini"
            << "/usr/share/dawnbell/Langs/"
            << "/usr/share/dawnbell/Sounds/"
            << "/home/ann/.local/state/Dawnbell/"
            << "/usr/libexec/dawnbell/dawnbell-wake";
        // The trailing slash in "/data/conf/" must not double: the result is
        // /data/conf/Dawnbell/Data.ini.
        QTest::addRow("installed: the XDG folders the user set")
            << TLayout::Installed << "/usr/bin/dawnbell"
            << QStringList{"HOME=/home/ann", "XDG_CONFIG_HOME=/data/conf/",
                           "XDG_STATE_HOME=/data/state"}
            << "/data/conf/Dawnbell/Data.ini"
            << "/usr/share/dawnbell/Langs/"
            << "/usr/share/dawnbell/Sounds/"
            << "/data/state/Dawnbell/"
            << "/usr/libexec/dawnbell/dawnbell-wake";
        // Both "conf" and "./state" are relative, so the results match the HOME defaults of the
        // previous row.
        QTest::addRow("installed: relative XDG folders count as unset")
            << TLayout::Installed << "/usr/bin/dawnbell"
            << QStringList{"HOME=/home/ann", "XDG_CONFIG_HOME=conf", "XDG_STATE_HOME=./state"}
            << "/home/ann/.config/Dawnbell/Data.ini"
            << "/usr/share/dawnbell/Langs/"
            << "/usr/share/dawnbell/Sounds/"
            << "/home/ann/.local/state/Dawnbell/"
            << "/usr/libexec/dawnbell/dawnbell-wake";
        // The prefix is the parent of the executable's folder, /tmp/prefix x/bin becoming
        // /tmp/prefix x, and the blank in it must survive.
        QTest::addRow("installed under another prefix: its data beside its own bin folder")
            << TLayout::Installed << "/tmp/prefix x/bin/dawnbell" << home
            << "/home/ann/.config/Dawnbell/Data.ini"
            << "/tmp/prefix x/share/dawnbell/Langs/"
            << "/tmp/prefix x/share/dawnbell/Sounds/"
            << "/home/ann/.local/state/Dawnbell/"
            << "/tmp/prefix x/libexec/dawnbell/dawnbell-wake";
    }

    void locate()
    {
        QFETCH(TLayout, layout);
        QFETCH(QString, executable);
        QFETCH(QStringList, environment);
        const TAppPaths paths = LocateAppFiles(layout, executable, Environment(environment));
        QCOMPARE(paths.ExecutablePath, executable);
        QCOMPARE(paths.Layout, layout);
        QTEST(paths.SettingsFile, "settings");
        // SettingsFolder must be SettingsFile's folder with a trailing slash, e.g.
        // /home/ann/.config/Dawnbell/.
        QCOMPARE(paths.SettingsFolder, QFileInfo(paths.SettingsFile).path() + u'/');
        QTEST(paths.LangsDir, "langs");
        QTEST(paths.SoundsDir, "sounds");
        QTEST(paths.LogFolder, "log");
        QTEST(paths.WakeHelper, "helper");
    }

    void anUnsetHomeIsTheAccountsHomeFolder()
    {
        // An empty environment has no HOME, so the expected home is the account's home as
        // QDir::homePath reports it.
        const TAppPaths paths =
            LocateAppFiles(TLayout::Installed, QStringLiteral("/usr/bin/dawnbell"), {});
        QCOMPARE(paths.SettingsFile,
                 QDir::homePath() + QStringLiteral("/.config/Dawnbell/Data.ini"));
    }

    void privateFoldersAreMadeWithTheirParents()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("state/Dawnbell/"));
        // Neither "state" nor "state/Dawnbell" exists yet, so the call must create both levels.
        QVERIFY(MakePrivateFolder(folder));
        QVERIFY(QFileInfo(folder).isDir());
        // The parent is checked as well as the leaf, so intermediate folders must get the private
        // mode too.
        for (const QString& made : {dir.filePath(QStringLiteral("state")), folder}) {
            struct stat info
            {
            };
            QCOMPARE(::stat(QFile::encodeName(made).constData(), &info), 0);
            // Masking with 0777 drops the file-type bits and keeps only the permission bits, which
            // must be exactly owner read, write and execute.
            QCOMPARE(info.st_mode & 0777, mode_t(0700));
        }
        // Again: it is there already.
        QVERIFY(MakePrivateFolder(folder));
        // A file where a folder must go.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        // An empty file named "file" blocks the parent, so creating file/Dawnbell must report
        // failure.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!MakePrivateFolder(dir.filePath(QStringLiteral("file/Dawnbell"))));
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
