/*
 * Tests the logging functions. Each test starts the log in a new temporary folder with InitLog,
 * writes through LogSystemInfo and WriteLog, and then reads the files back. LogLines accepts a
 * file only if it starts with a UTF-8 byte order mark and ends with CRLF, and it splits the rest
 * into lines. The tests check three things: an existing file is left alone when debugging is off,
 * repeated runs move older logs into numbered files, and a single message is formatted and cut.
 */
#include "TestSupport.h"
#include "support/VelLibLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestLog : public QObject
{
    Q_OBJECT

    static QStringList LogLines(const QString& folder, const QString& name)
    {
        const QByteArray bytes = ReadFileBytes(QDir(folder).filePath(name));
        // A file without the mark or the final CRLF gives no lines at all, so a malformed file is
        // never parsed.
        if (!bytes.startsWith("\xEF\xBB\xBF") || !bytes.endsWith("\r\n"))
            return {};
        // mid(3) drops the three mark bytes and chopped(2) drops the last CRLF, so the split
        // leaves no empty entry at the end.
        return QString::fromUtf8(bytes.mid(3).chopped(2)).split(QStringLiteral("\r\n"));
    }

private slots:
    void withoutDebugNothingIsWritten()
    {
        QTemporaryDir dir;
        // The old content lets the test show that starting with debugging off neither rewrites,
        // moves nor appends to an existing log.
        WriteFileBytes(dir.filePath(QStringLiteral("Log.txt")), "old");
        InitLog(dir.path(), false);
        LogSystemInfo(QSize(800, 600));
        WriteLog(QStringLiteral("System Time Changed"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Log.txt")});
        QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("Log.txt"))), QByteArray("old"));
    }

    void threeRunsKeepThreeLogs()
    {
        QTemporaryDir dir;
        // Each pass starts the log again, so after three passes "first" sits in Log_3.txt,
        // "second" in Log_2.txt and "third" in Log.txt.
        for (const QString run : {"first", "second", "third"}) {
            InitLog(dir.path(), true);
            LogSystemInfo(QSize(1280, 800));
            WriteLog(run);
        }
        QVERIFY(LogLines(dir.path(), QStringLiteral("Log_3.txt")).last().endsWith(QStringLiteral(" : first")));
        QVERIFY(LogLines(dir.path(), QStringLiteral("Log_2.txt")).last().endsWith(QStringLiteral(" : second")));
        const QStringList current = LogLines(dir.path(), QStringLiteral("Log.txt"));
        QVERIFY(current.last().endsWith(QStringLiteral(" : third")));
        QCOMPARE(current.first(), QStringLiteral("Version: ") + QStringLiteral(DAWNBELL_VERSION));
        QVERIFY(current.contains(QStringLiteral("RES: 1280x800")));
        // The pattern expects Linux, so this check assumes a Linux host.
        QVERIFY(current.filter(QRegularExpression(QStringLiteral("^OS: .+ Linux \\(.+\\) x(64|32)$"))).size() == 1);
        QVERIFY(current.filter(QRegularExpression(QStringLiteral("^RAM: \\d+ MB$"))).size() == 1);
    }

    void lineFormatAndCut_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");
        QTest::addRow("250 characters are cut to 200 and dots")
            << QString(250, u'x') << QString(200, u'x') + QStringLiteral("...");
        QTest::addRow("202 characters stay whole") << QString(202, u'y') << QString(202, u'y');
        QTest::addRow("line breaks become spaces") << QStringLiteral("a\r\nb\r\nc") << QStringLiteral("a b c");
    }
    void lineFormatAndCut()
    {
        QFETCH(QString, message);
        QFETCH(QString, logged);
        QTemporaryDir dir;
        InitLog(dir.path(), true);
        WriteLog(message);
        const QStringList lines = LogLines(dir.path(), QStringLiteral("Log.txt"));
        QCOMPARE(lines.size(), 1);
        // A line is a date part, a time with milliseconds, " : " and the message, and the capture
        // keeps only the message.
        const QRegularExpression format(QStringLiteral("^.+ \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d : (.*)$"));
        const QRegularExpressionMatch match = format.match(lines.first());
        QVERIFY2(match.hasMatch(), qPrintable(lines.first()));
        QCOMPARE(match.captured(1), logged);
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
