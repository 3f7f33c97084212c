/*
 * Pins the behaviour of a library of small text, path, version, command-line and file helpers
 * through QtTest. Each private slot is a test function run in the order declared. A slot whose
 * name ends in _data fills a table, and QtTest hands its rows one at a time to the slot of the
 * same name without the suffix, which reads the columns back with QFETCH. The slots share no
 * state. The one that touches the disk works only inside its own temporary directory, which is
 * deleted when it leaves scope.
 */
#include "TestSupport.h"
#include "support/TextFile.h"
#include "support/VelLib.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// QtTest finds the slots through moc, which is why the file includes its own generated .moc after
// the main macro.
class TestVelLib : public QObject
{
    Q_OBJECT

private slots:
    void joinPath()
    {
        // Exactly one separator goes between the parts, whether or not the directory already ends
        // in a slash, so no doubled slash appears.
        QCOMPARE(JoinPath(QStringLiteral("/opt/a"), QStringLiteral("b.txt")), QStringLiteral("/opt/a/b.txt"));
        QCOMPARE(JoinPath(QStringLiteral("/opt/a/"), QStringLiteral("b.txt")), QStringLiteral("/opt/a/b.txt"));
    }

    void textHelpers()
    {
        // The rows fit a 1-based start and an inclusive end position. Characters 2 to 4 of
        // "abcdef" give "bcd". A start below 1 is raised to 1, an end past the text stops at its
        // last character, and a start past the end gives an empty string.
        QCOMPARE(CopyRange(QStringLiteral("abcdef"), 2, 4), QStringLiteral("bcd"));
        QCOMPARE(CopyRange(QStringLiteral("abcdef"), -3, 2), QStringLiteral("ab"));
        QCOMPARE(CopyRange(QStringLiteral("abc"), 3, 10), QStringLiteral("c"));
        QCOMPARE(CopyRange(QStringLiteral("abc"), 5, 10), QString());
        // The result always has exactly the given width: short text is padded with blanks and long
        // text is cut.
        QCOMPARE(PadRightFixed(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
        QCOMPARE(PadRightFixed(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
        // The split is at the first separator. Without one, TextBefore returns the whole text and
        // TextAfter returns nothing.
        QCOMPARE(TextBefore(QStringLiteral("a=b=c"), QStringLiteral("=")), QStringLiteral("a"));
        QCOMPARE(TextBefore(QStringLiteral("abc"), QStringLiteral("=")), QStringLiteral("abc"));
        QCOMPARE(TextAfter(QStringLiteral("a=b=c"), QStringLiteral("=")), QStringLiteral("b=c"));
        QCOMPARE(TextAfter(QStringLiteral("abc"), QStringLiteral("=")), QString());
        // A CR LF pair becomes "||", and unescaping restores the original pair, so the round trip
        // is lossless for this text.
        const QString twoLines = QStringLiteral("one\r\ntwo");
        QCOMPARE(EscapeLineBreaks(twoLines), QStringLiteral("one||two"));
        QCOMPARE(UnescapeLineBreaks(EscapeLineBreaks(twoLines)), twoLines);
    }

    // Only the value modulo 100 is shown, always as two digits: 7 gives "07" and 123 gives "23".
    void twoDigits_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("7 gets a leading zero") << 7 << "07";
        QTest::addRow("42 stays") << 42 << "42";
        QTest::addRow("123 keeps its last two digits") << 123 << "23";
        QTest::addRow("0") << 0 << "00";
    }
    void twoDigits()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(TwoDigits(value), text);
    }

    // Base is what comes before the split space and Number is the tail read as an integer, 0 when
    // it is not one. Text with no space yields an empty Base as well as 0. "Wake up 3 " yields
    // Base "Wake up" with Number 0, not 3.
    void splitTrailingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("number");
        QTest::addRow("a number after the last space") << "Alarm 12" << "Alarm" << 12;
        QTest::addRow("no space gives nothing") << "Alarm" << "" << 0;
        QTest::addRow("a word after the space counts as 0") << "Alarm x" << "Alarm" << 0;
        QTest::addRow("a trailing space is not the split") << "Wake up 3 " << "Wake up" << 0;
        QTest::addRow("the last space splits") << "Wake up 3" << "Wake up" << 3;
    }
    void splitTrailingNumber()
    {
        QFETCH(QString, text);
        QFETCH(QString, base);
        QFETCH(int, number);
        const TTrailingNumber split = SplitTrailingNumber(text);
        QCOMPARE(split.Base, base);
        QCOMPARE(split.Number, number);
    }

    // The plain word is returned while no label uses it, and surrounding blanks do not hide it ("
    // Alarm " counts). Otherwise the result is one above the highest trailing number, so "Alarm 2"
    // and "Alarm 5" lead to "Alarm 6". "Alarm 1" on its own does not block the plain word.
    void nextDefaultLabel_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("label");
        QTest::addRow("no alarm with the word") << QStringList{"Bedtime"} << "Alarm";
        QTest::addRow("the word present") << QStringList{" Alarm "} << "Alarm 2";
        QTest::addRow("numbered ones without the plain word") << QStringList{"Alarm 2", "Alarm 5"} << "Alarm 6";
        QTest::addRow("Alarm 1 alone is not above the start") << QStringList{"Alarm 1"} << "Alarm";
        QTest::addRow("an empty list") << QStringList{} << "Alarm";
    }
    void nextDefaultLabel()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, label);
        QCOMPARE(NextDefaultLabel(QStringLiteral("Alarm"), labels), label);
    }

    void versions()
    {
        // A fourth part of 0 is dropped, but a non-zero one is kept. The argument-free call
        // returns the build's version macro unchanged, the same text as the product version.
        QCOMPARE(GetFileVersionText(QStringLiteral("5.3.0.0")), QStringLiteral("5.3.0"));
        QCOMPARE(GetFileVersionText(QStringLiteral("5.3.1.2")), QStringLiteral("5.3.1.2"));
        QCOMPARE(GetFileVersionText(), QStringLiteral(DAWNBELL_VERSION));
        QCOMPARE(GetProductVersion(), QStringLiteral(DAWNBELL_VERSION));
    }

    void cmdLineSwitch()
    {
        // A switch must start with "/" or "-". The name is matched without regard to case, at any
        // position in the list, and only as the whole argument, so "-DEBUGGER" does not count.
        QVERIFY(FindCmdLineSwitch({"/debug"}, QStringLiteral("DEBUG")));
        QVERIFY(FindCmdLineSwitch({"x", "-Debug"}, QStringLiteral("DEBUG")));
        QVERIFY(!FindCmdLineSwitch({"DEBUG"}, QStringLiteral("DEBUG")));
        QVERIFY(!FindCmdLineSwitch({"-DEBUGGER"}, QStringLiteral("DEBUG")));
    }

    // A leading mark decides the encoding. Without one, the rows show valid UTF-8 taken as UTF-8,
    // the unmarked UTF-16 rows recognised in their own byte order, and anything else decoded as
    // Windows-1252. The expected encoding is kept as an int so the column needs no registered enum
    // type.
    void decodeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("text");
        QTest::addRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBFz\xC3\xA4") << int(TTextEncoding::Utf8Bom) << "zä";
        // The explicit length is needed because the literal holds zero bytes, and the const char*
        // constructor would stop at the first one.
        QTest::addRow("UTF-16 LE") << QByteArray("\xFF\xFEz\0\xE4\0", 6) << int(TTextEncoding::Utf16LE) << "zä";
        QTest::addRow("UTF-16 BE") << QByteArray("\xFE\xFF\0z\0\xE4", 6) << int(TTextEncoding::Utf16BE) << "zä";
        QTest::addRow("valid UTF-8 without a mark") << QByteArray("z\xC3\xA4") << int(TTextEncoding::Utf8) << "zä";
        QTest::addRow("UTF-16 LE without a mark")
            << QByteArray("[\0M\0]\0\xE4\0", 8) << int(TTextEncoding::Utf16LE) << "[M]ä";
        QTest::addRow("UTF-16 BE without a mark")
            << QByteArray("\0[\0M\0]\0\xE4", 8) << int(TTextEncoding::Utf16BE) << "[M]ä";
        // Each unpaired surrogate becomes U+FFFD, while the valid pair between them still decodes
        // to one character.
        QTest::addRow("half a surrogate pair in UTF-16 is a replaced character")
            << QByteArray("\xFF\xFEz\0\x00\xD8\x3D\xD8\x00\xDEy\0\x00\xDC", 14) << int(TTextEncoding::Utf16LE)
            << QStringLiteral("z\uFFFD\U0001F600y\uFFFD");
        QTest::addRow("anything else is Windows-1252") << QByteArray("z\xE4 \x80\x81") << int(TTextEncoding::Windows1252)
                                                      << QStringLiteral("zä €\u0081");
    }
    void decodeText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QString, text);
        const TDecodedText decoded = DecodeText(bytes);
        QCOMPARE(int(decoded.Encoding), encoding);
        QCOMPARE(decoded.Text, text);
    }

    // Tabs, CR, LF and any printable character, including non-ASCII, are plain. A zero, any other
    // control character, or U+FFFD is not, so text the decoder had to repair is rejected.
    void plainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plain");
        QTest::addRow("letters, tabs and line breaks") << QStringLiteral("a\tb\r\nc\rä€") << true;
        QTest::addRow("a zero character") << QString(QStringLiteral("a")).append(QChar(0)) << false;
        QTest::addRow("another control character") << QStringLiteral("a\x01") << false;
        QTest::addRow("a character the decoder replaced") << QStringLiteral("a\uFFFD") << false;
    }
    void plainText()
    {
        QFETCH(QString, text);
        QFETCH(bool, plain);
        QCOMPARE(IsPlainText(text), plain);
    }

    // What an atomic write killed between its link and its rename leaves behind goes; nothing
    // else does.
    void staleTemporariesAreRemoved()
    {
        // Only regular files named as a listed file plus a dot and six letters or digits are
        // removed. "Data.ini.GgBPgg" and "Log.txt.a1B2c3" go. A five-character suffix, a dash
        // among the six, ".bak", a dated backup and a file of an unlisted base all stay.
        QTemporaryDir dir;
        const QStringList names{"Data.ini",         "Data.ini.GgBPgg",
                                "Data.ini.bak",     "Data.ini.GgBPg",
                                "Data.ini.GgBPg-",  "Log.txt.a1B2c3",
                                "Other.ini.GgBPgg", "Data.ini.20261212-210600.bak"};
        for (const QString& name : names)
            WriteFileBytes(dir.filePath(name), "x");
        // "Folder" has six letters too, so this directory shows that matching names are removed
        // only when they are files.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Data.ini.Folder")));
        RemoveStaleTemporaries(dir.path(), {QStringLiteral("Data.ini"), QStringLiteral("Log.txt")});
        // QDir::Name without IgnoreCase sorts case-sensitively, which is why upper-case suffixes
        // come before ".bak" in the expected list.
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
            QStringList({"Data.ini", "Data.ini.20261212-210600.bak", "Data.ini.Folder",
                         "Data.ini.GgBPg", "Data.ini.GgBPg-", "Data.ini.bak", "Other.ini.GgBPgg"}));
    }

    void splitTextLines()
    {
        // CR LF, LF and a lone CR each end a line. A final line break adds no empty last line, but
        // an empty line in the middle is kept. Empty text gives an empty list, not a list with one
        // empty string.
        QCOMPARE(SplitTextLines(QStringLiteral("a\r\nb\nc\rd\r\n")), QStringList({"a", "b", "c", "d"}));
        QCOMPARE(SplitTextLines(QStringLiteral("a\r\n\r\nb")), QStringList({"a", "", "b"}));
        QCOMPARE(SplitTextLines(QString()), QStringList());
    }
};

// The generated main creates a QCoreApplication, with no GUI, before running the slots.
QTEST_GUILESS_MAIN(TestVelLib)
#include "tst_vellib.moc"
