/*
 * Starts the real portable program with a chosen LANGUAGE variable, an optional stored Language
 * value and an optional Langs folder copied from the shipped one. It then reads the sample alarm
 * labels that the first start writes to the INI file to tell which language table was loaded. The
 * data-driven test covers the stored choice, the desktop's language, the English fallback and the
 * program's built-in texts. The second test picks a language from the Options menu with xdotool
 * and checks that the choice survives a restart. Each case waits for the INI text, ends the
 * program with SIGTERM and expects exit code 0.
 */
#include "PortableProgram.h"
#include "TestSupport.h"
#include "XDisplay.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <csignal>

// The real program picks its language at start: the stored choice, else the desktop's, else
// English. The labels of the first start's sample alarms show which table it loaded.
class TestLangE2E : public QObject
{
    Q_OBJECT

private slots:
    // A failure here stops the whole run, so no case sits out its timeouts without a display.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL(
                "needs the X server with a tray host that scripts/test starts (DISPLAY is unset)");
    }

    void startLanguage_data()
    {
        // langs says whether the shipped Langs folder is copied in; stored is the Language value
        // written to the INI beforehand, empty for none; desktop becomes LANGUAGE; label is the
        // text expected right after the <AlarmLabel> tag.
        QTest::addColumn<bool>("langs");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("label");
        // A stored 25 beats a German desktop: the expected label is the Russian one, and 25 is the
        // value the menu stores when Russian is picked in the second test.
        QTest::addRow("the stored choice before the desktop's language") << true << "25"
                                                                         << "de_DE"
                                                                         << "Доброе утро!";
        // de_AT:en is a LANGUAGE list whose first entry is Austrian German; the expected label is
        // the German one.
        QTest::addRow("the desktop's language") << true << ""
                                                << "de_AT:en"
                                                << "Guten Morgen!";
        // Only the zh_TW setting distinguishes this row, so it pins the Chinese label that this
        // sub-language yields.
        QTest::addRow("the desktop's Chinese by its sub-language") << true << ""
                                                                   << "zh_TW"
                                                                   << "早安！";
        // No shipped file matches sv_SE, so the English table is used.
        QTest::addRow("English when the desktop's language has no file") << true << ""
                                                                         << "sv_SE"
                                                                         << "Good morning!";
        // With no Langs folder, even a German desktop gets English labels.
        QTest::addRow("the program's own texts without a Langs folder") << false << ""
                                                                        << "de_DE"
                                                                        << "Good morning!";
    }
    void startLanguage()
    {
        QFETCH(bool, langs);
        QFETCH(QString, stored);
        QFETCH(QString, desktop);
        QFETCH(QString, label);
        TPortableProgram program;
        if (langs) {
            // Every regular file in Langs under DAWNBELL_PORTABLE_DIR is copied.
            const QDir shipped(qEnvironmentVariable("DAWNBELL_PORTABLE_DIR") +
                               QStringLiteral("/Langs"));
            // mkdir must succeed, so the program's folder must not hold a Langs folder yet.
            QVERIFY(QDir(program.Folder()).mkdir(QStringLiteral("Langs")));
            for (const QString& file : shipped.entryList(QDir::Files))
                QVERIFY(QFile::copy(shipped.filePath(file),
                                    program.Folder() + QStringLiteral("/Langs/") + file));
        }
        // The INI is written only for a stored choice, with CRLF lines under [Main]. Otherwise the
        // test writes no INI text before the start.
        if (!stored.isEmpty())
            WriteFileBytes(program.IniPath(),
                           "\xEF\xBB\xBF[Main]\r\nLanguage=" + stored.toLatin1() + "\r\n");
        QProcessEnvironment environment;
        // Only LANGUAGE is set, and it serves as the desktop's language.
        environment.insert(QStringLiteral("LANGUAGE"), desktop);
        QVERIFY(program.Start({}, environment));
        // The first <AlarmLabel> shows that the first start's sample alarms were saved. Start-up
        // may take up to 15 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(program.IniText().contains(QStringLiteral("<AlarmLabel>")), 15000);
        // The label must follow the tag directly. On failure the whole INI text is printed.
        QVERIFY2(program.IniText().contains(QStringLiteral("<AlarmLabel>") + label),
                 qPrintable(program.IniText()));
        // The program must end normally, with exit code 0, before the stored value is read back.
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
        // Only a pick from the menu stores a language.
        QCOMPARE(program.IniValue(QStringLiteral("Language")),
                 stored.isEmpty() ? QString() : stored);
    }

    // The user picks Russian from Options > Language with the keyboard: the sample labels the
    // program wrote become Russian at once, the choice is stored, and the next start (with
    // the samples of a first start made anew) speaks Russian.
    void switchingFromTheMenuLastsAcrossARestart()
    {
        TPortableProgram program;
        const QDir shipped(qEnvironmentVariable("DAWNBELL_PORTABLE_DIR") +
                           QStringLiteral("/Langs"));
        QVERIFY(QDir(program.Folder()).mkdir(QStringLiteral("Langs")));
        // Two languages: the Language menu holds English, then Russian.
        for (const QString& file : {QStringLiteral("en.txt"), QStringLiteral("ru.txt")})
            QVERIFY(QFile::copy(shipped.filePath(file),
                                program.Folder() + QStringLiteral("/Langs/") + file));
        QProcessEnvironment environment;
        // An en_US desktop makes the first start English, so Russian labels later can only come
        // from the menu pick.
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_US"));
        QVERIFY(program.Start({}, environment));
        QStringList windows;
        // Waits until exactly one visible window of the process has a title ending in " -
        // Dawnbell"; its id is then focused for the keys.
        QTRY_VERIFY_WITH_TIMEOUT((windows = VisibleWindows(program.Process().processId(),
                                                           QStringLiteral(" - Dawnbell$")))
                                         .size() == 1,
                                 15000);
        // The English samples must be saved before the keys are sent, so the change to Russian is
        // seen against them.
        QTRY_VERIFY_WITH_TIMEOUT(
            program.IniText().contains(QStringLiteral("<AlarmLabel>Good morning!")), 15000);

        // Alt+O opens Options; up from its first item is its last, Language; right opens it on
        // English; down is Russian.
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.first()});
        // The 300 ms delay between keys gives each menu time to open before the next key arrives.
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300"),
                 QStringLiteral("alt+o"), QStringLiteral("Up"), QStringLiteral("Right"),
                 QStringLiteral("Down"), QStringLiteral("Return")});
        // The samples must be relabelled without a restart.
        QTRY_VERIFY_WITH_TIMEOUT(
            program.IniText().contains(QStringLiteral("<AlarmLabel>Доброе утро!")), 10000);
        // A second sample is Russian too and no English label remains, so the existing samples
        // were relabelled rather than new ones added.
        QVERIFY(program.IniText().contains(QStringLiteral("<AlarmLabel>Пора спать")));
        QVERIFY(!program.IniText().contains(QStringLiteral("Good morning!")));
        // The menu pick stores 25, the same value the first test expects to select Russian.
        QCOMPARE(program.IniValue(QStringLiteral("Language")), QStringLiteral("25"));
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
        // An empty Output() means the switch and the shutdown printed nothing.
        QCOMPARE(program.Output(), QString());

        // A first start again, with nothing but the stored choice to go by.
        QString ini = program.IniText();
        // Removes FirstStarted and every key starting with AlarmsList, each with its line end, so
        // the next start is a first start again. The Language line stays.
        ini.remove(
            QRegularExpression(QStringLiteral("(FirstStarted|AlarmsList\\w*)=[^\r\n]*\r?\n")));
        // With no label left and only Language=25 kept, only the stored choice can make the
        // restart Russian.
        QVERIFY(!ini.contains(QStringLiteral("<AlarmLabel>")));
        QVERIFY(ini.contains(QStringLiteral("Language=25")));
        // The edited text is written back as UTF-8 behind the same leading bytes the first test
        // writes.
        WriteFileBytes(program.IniPath(), "\xEF\xBB\xBF" + ini.toUtf8());
        QVERIFY(TPortableProgram::RestartIn(program));
        // New Russian samples plus an unchanged stored value show that the choice lasted.
        QTRY_VERIFY_WITH_TIMEOUT(
            program.IniText().contains(QStringLiteral("<AlarmLabel>Доброе утро!")), 15000);
        QCOMPARE(program.IniValue(QStringLiteral("Language")), QStringLiteral("25"));
        QVERIFY(program.Signal(SIGTERM));
        QCOMPARE(program.Process().exitCode(), 0);
    }
};

// No GUI application is created in the test process; the program under test draws its own windows
// on the X server.
QTEST_GUILESS_MAIN(TestLangE2E)
#include "tst_lang_e2e.moc"
