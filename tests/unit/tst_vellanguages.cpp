/*
 * Tests the language tables from bytes to screen texts. ParseLanguageFile turns a file's bytes
 * into id and text entries; LoadLanguageList scans a folder for language files with their names
 * (entry 1000) and ids (entry 1001); TVelLang loads one file over English, translates ids and
 * caches common words; SelectStartLanguage picks a language from the stored setting and the
 * desktop's languages. init gives every slot a new temporary folder, an empty TVelLang and the C
 * locale as default, so no row sees another row's files. Some slots read the shipped files and the
 * program's sources from the folder named by DAWNBELL_SOURCE_DIR.
 */
#include "TestSupport.h"
#include "app/AppIniClass.h"
#include "app/SampleAlarms.h"
#include "lang/VelLanguages.h"
#include "support/TextFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <sys/stat.h>

namespace {

// The mark that LanguageFile puts at the front of each file; shippedFiles requires every shipped
// file to begin with it, and several rows leave it out to test files that lack it.
const QByteArray Bom("\xEF\xBB\xBF");

/// @return a language file as the program ships them: a mark, a first line that names the file,
/// CR LF line ends
QByteArray LanguageFile(const QByteArray& body)
{
    QByteArray text = body;
    // The bodies in this file use bare LF, so each one becomes the CR LF that the shipped files
    // use.
    text.replace("\n", "\r\n");
    // The parser skips the first line, so this naming line keeps every line of the body as real
    // content.
    return Bom + ";;;; test language\r\n" + text;
}

/// @return the entries as "id=text" lines, in table order
QStringList Rendered(const QList<TVelLangItem>& items)
{
    QStringList lines;
    for (const TVelLangItem& item : items)
        lines.append(QString::number(item.Id) + u'=' + item.Text);
    return lines;
}

QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding)
{
    // WriteBom puts the mark of the chosen byte order in front, so the rows test UTF-16 files that
    // carry their mark.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

QString ShippedLangs()
{
    // When the variable is unset this gives just '/data/Langs', and the slots that read shipped
    // files fail at their first check.
    return qEnvironmentVariable("DAWNBELL_SOURCE_DIR") + QStringLiteral("/data/Langs");
}

/// The ids of the menus and the commands shared by them, as the main window and the floating
/// clock build them; an access key must be unique within each.
const QList<QPair<const char*, QList<int>>> Menus = {
    {"menu bar", {13, 27, 104, 12}},
    {"File", {103, 101, 9}},
    {"Alarm and the list's context menu", {10, 134, 1, 2, 6, 3, 175}},
    {"Options", {34, 133, 109, 42, 125, 122, 180, 59, 105}},
    {"Help", {12, 166, 186, 116}},
    {"tray", {42, 1, 12, 166, 9}},
    {"Snooze", {130}},
    {"Play Sound", {131}},
    {"floating clock", {59, 8}},
};

} // namespace

// Each slot works in its own temporary folder; the helpers below write language files into it and
// list it.
class TestVelLanguages : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> fDir;
    // The table under test; init replaces it with an empty TVelLang before each slot.
    TVelLang fLang;

    QString Folder() const { return fDir->path(); }
    void Write(const QString& name, const QByteArray& bytes)
    {
        // A file of the given name in the slot's temporary folder, with the bytes exactly as
        // given.
        WriteFileBytes(fDir->filePath(name), bytes);
    }
    void WriteLanguage(const QString& code, const QByteArray& name, const QByteArray& id,
                       const QByteArray& body = QByteArray())
    {
        // Entry 1000 holds the name and 1001 the id, where LoadLanguageList looks for them; they
        // come after the naming line, because the parser skips the first line.
        Write(code + QStringLiteral(".txt"),
              LanguageFile("1000=" + name + "\n1001=" + id + "\n" + body));
    }
    QStringList ListedCodes()
    {
        QStringList codes;
        // Only the codes, in the order of the list; a code is the file name without '.txt'.
        for (const TVelLangListItem& item : LoadLanguageList(Folder()))
            codes.append(item.Code);
        return codes;
    }

private slots:
    void init()
    {
        // Replacing the unique_ptr destroys the previous QTemporaryDir, and that removes the
        // previous slot's files with it.
        fDir = std::make_unique<QTemporaryDir>();
        QVERIFY(fDir->isValid());
        fLang = TVelLang();
        // The C locale as default keeps the list's order independent of the machine;
        // listFollowsTheLocalesOrder and startLanguage set or depend on other locales.
        QLocale::setDefault(QLocale::c());
    }
    // Restores the default after slots that change it, so other test classes do not inherit
    // German.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // The file format, one rule a row.
    void fileFormat_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");
        const auto row = [](const char* name, const QByteArray& bytes, const QStringList& entries) {
            // The name goes through '%s' so that a '%' in a rule's wording is not read as a format
            // directive.
            QTest::addRow("%s", name) << bytes << entries;
        };
        // The id is the four digits before the '=': '0001' and '0139' give ids 1 and 139.
        row("an entry line gives its four-digit id and the text after the '='",
            LanguageFile("0001=Add\n0139=alarm"), {"1=Add", "139=alarm"});
        row("an empty text is an entry", LanguageFile("0012="), {"12="});
        // Inside a text, '##' becomes CR LF.
        row("'##' is a line break", LanguageFile("0020=Sound##Volume"), {"20=Sound\r\nVolume"});
        // The continuation keeps its leading blank, so '%1' and ' to access' join as '%1 to
        // access'.
        row("a continuation line joins the entry above without a separator",
            LanguageFile("0172=Please purchase %1\n to access premium features"),
            {"172=Please purchase %1 to access premium features"});
        // 'Ad' and the continuation 'd' join as 'Add'; the note between them is not part of the
        // text.
        row("comments are skipped, also between an entry and its continuation",
            LanguageFile("; a note\n0001=Ad\n; another\nd"), {"1=Add"});
        // Lines that are empty or hold only blanks or tabs are dropped, so 'A' and 'B' join
        // directly as 'AB'.
        row("blank lines are skipped", LanguageFile("0001=A\n\n   \n\t\nB"), {"1=AB"});
        row("quotes and spaces are kept as they stand", LanguageFile("0137=\". \"\n0028=Every  "),
            {"137=\". \"", "28=Every  "});
        // The second 0001 keeps the first one's position, so '1=C' still comes before '2=B'.
        row("a later duplicate replaces the text in place", LanguageFile("0001=A\n0002=B\n0001=C"),
            {"1=C", "2=B"});
        // Entry 1000 on the line after the mark is dropped, which is why WriteLanguage puts its
        // entries after a naming line.
        row("the first line holds no entry", Bom + "1000=English\r\n0001=Add\r\n", {"1=Add"});
        // With no mark, the first line is still skipped: '0001=Add' is lost and only '2=Edit'
        // remains.
        row("the first line holds no entry without a mark either", "0001=Add\r\n0002=Edit\r\n",
            {"2=Edit"});
        // '00x1' is no id, so that line and its continuation 'more' are dropped until '0002'
        // starts a valid entry.
        row("an entry whose id is not a number goes with its continuation lines",
            LanguageFile("00x1=A\nmore\n0002=B"), {"2=B"});
        // A sign or a leading blank among the four characters makes no id, so all three lines are
        // lost and the list is empty.
        row("signed ids are no numbers", LanguageFile("-001=A\n+001=B\n 001=C"), {});
        // Text ahead of the first valid entry has no entry to join and is dropped.
        row("lines before any entry belong to none",
            LanguageFile("2024 was a good year\nab\n0001=A"), {"1=A"});
        // Trace: '=abc' comes before any entry and is dropped; '0001==x' has its '=' fifth and
        // gets the text '=x'; '12=3' and '00001=y' have their '=' elsewhere and join it as
        // '=x12=300001=y'; '0002=a=b' keeps its second '='.
        row("'=' elsewhere than fifth makes a continuation line",
            LanguageFile("=abc\n0001==x\n12=3\n00001=y\n0002=a=b"), {"1==x12=300001=y", "2=a=b"});
        // Ids cover 0000 to 9999, and 0000 is an ordinary entry.
        row("the highest and the lowest id", LanguageFile("9999=max\n0000=min"),
            {"9999=max", "0=min"});
        // With no mark, 'first' is the skipped line; LF, a lone CR and CR LF each end a line, so
        // three entries follow.
        row("lines end in LF, CR or CR LF", Bom + "first\n0001=A\r0002=B\n0003=C\r\n",
            {"1=A", "2=B", "3=C"});
        // The same text as the next row in the other byte order; both must give the same entry.
        row("UTF-16 little-endian with its mark",
            Utf16(QStringLiteral(";\r\n0001=Größe\r\n"), QStringConverter::Utf16LE), {"1=Größe"});
        row("UTF-16 big-endian with its mark",
            Utf16(QStringLiteral(";\r\n0001=Größe\r\n"), QStringConverter::Utf16BE), {"1=Größe"});
        // Bytes without a mark that form valid UTF-8 are read as UTF-8.
        row("UTF-8 without a mark", ";\r\n0001=Größe\r\n", {"1=Größe"});
        // Here the two high bytes do not form valid UTF-8, so the file is read as Windows-1252
        // instead.
        row("Windows-1252 without a mark",
            ";\r\n0001=Fran\xE7"
            "ais \x80\r\n",
            {"1=Français €"});
        // The last byte starts a character that never ends; the incomplete character is dropped
        // and 'Fu' is kept.
        row("a file cut inside a character keeps the text before it",
            LanguageFile("0001=Größe\n0002=Fu\xC3"), {"1=Größe", "2=Fu"});
        // A multi-byte sequence cut short at the end does not make the file count as Windows-1252,
        // so 'Größe' is still read as UTF-8.
        row("a file without a mark cut inside a character is still UTF-8",
            ";\r\n0001=Größe\r\n0002=Fu\xE2\x82", {"1=Größe", "2=Fu"});
        // An empty file and a file holding only the mark both give an empty list, not a failure.
        row("an empty file", QByteArray(), {});
        row("a mark alone", Bom, {});
    }
    void fileFormat()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        // Rendered turns the entries into 'id=text' lines, so one comparison checks the ids, the
        // texts and their order together.
        QCOMPARE(Rendered(ParseLanguageFile(bytes)), entries);
    }

    void anEmptyTranslationIsATranslation()
    {
        fLang.AddItems(ParseLanguageFile(LanguageFile("0012=")));
        // An entry with empty text counts as present: Translate returns the empty text, and only
        // an id with no entry falls back to the given default.
        QCOMPARE(fLang.Translate(12, QStringLiteral("Help")), QString());
        QCOMPARE(fLang.Translate(13, QStringLiteral("File")), QStringLiteral("File"));
    }

    void badFilesLoadWhatTheyCan()
    {
        // A line of a megabyte, a binary stretch and more lines after them.
        QByteArray bytes = LanguageFile("0001=" + QByteArray(1 << 20, 'x') + "\n");
        // All 256 byte values, including NUL, LF and CR, so the stretch breaks into several lines
        // and leaves the file without valid UTF-8.
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        bytes.append("\r\n0002=after\r\n");
        const QList<TVelLangItem> items = ParseLanguageFile(bytes);
        // value(0) gives a default item rather than reading past the end, so an empty result fails
        // as a wrong id instead of crashing.
        QCOMPARE(items.value(0).Id, 1);
        // What is not a line break of the binary stretch continues the long line.
        QVERIFY(items.value(0).Text.startsWith(QString(1 << 20, u'x') + QChar(0x0E)));
        // The entry after the binary stretch still parses as an entry of its own, so the stretch
        // harms nothing that follows it.
        QCOMPARE(items.last(), (TVelLangItem{2, QStringLiteral("after")}));
    }

    void aHugeFileIsReadToItsLimit()
    {
        // Far beyond any language file: only its beginning is read, up to a whole line.
        QByteArray line = "0001=" + QByteArray(1000, 'y') + "\r\n";
        QByteArray bytes = LanguageFile("0002=first\n");
        // Lines of a little over 1000 bytes are added until the file passes 9 MiB.
        while (bytes.size() < 9 * 1024 * 1024)
            bytes.append(line);
        Write(QStringLiteral("xx.txt"), bytes);
        const auto read = ReadLanguageFileBytes(fDir->filePath(QStringLiteral("xx.txt")));
        QVERIFY(read);
        // The read stops before the end of the file, and, as the next check shows, it stops at a
        // line end, so no entry is cut through.
        QVERIFY(read->size() < bytes.size());
        QVERIFY(read->endsWith("\r\n"));
        fLang.LoadLanguage(Folder(), QStringLiteral("xx"));
        // The entry on the first line after the naming line survives the cut.
        QCOMPARE(fLang.Translate(2, QString()), QStringLiteral("first"));
        // Every 0001 line is a duplicate, and the last one read replaces the others; its full 1000
        // characters show that the cut left no partial line.
        QCOMPARE(fLang.Translate(1, QString()).size(), 1000);
    }

    void languageIds_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("id");
        // A leading '$' means hexadecimal; without it the digits are decimal, as the '1049' row
        // shows.
        QTest::addRow("primary language in hexadecimal") << "$19" << 0x19;
        QTest::addRow("full identifier in hexadecimal") << "$0804" << 0x0804;
        QTest::addRow("lower-case digits") << "$0c0c" << 0x0C0C;
        QTest::addRow("decimal") << "1049" << 1049;
        QTest::addRow("spaces around it") << " $07  " << 0x07;
        // Each row from here on gives 0, the same as a real zero id, and the list treats an id of
        // 0 as no id (see listSkips).
        QTest::addRow("zero") << "$00" << 0;
        QTest::addRow("no number") << "Deutsch" << 0;
        QTest::addRow("a sign alone") << "$" << 0;
        QTest::addRow("negative") << "-7" << 0;
        // 0x10409 does not fit in 16 bits and is rejected instead of being cut down to 0x0409.
        QTest::addRow("beyond 16 bits") << "$10409" << 0;
        QTest::addRow("empty") << "" << 0;
    }
    void languageIds()
    {
        QFETCH(QString, value);
        QFETCH(int, id);
        QCOMPARE(ParseLanguageId(value), id);
    }

    // The list of languages.
    void listIsInCaseInsensitiveOrderWithItsNamesAndIds()
    {
        // Ids written as hexadecimal with '$' and as decimal '7' both end up as numbers in the
        // list.
        WriteLanguage(QStringLiteral("ru"), "Русский", "$19");
        WriteLanguage(QStringLiteral("Cn"), "简体中文", "$0804");
        WriteLanguage(QStringLiteral("de"), "Deutsch", "7");
        const QList<TVelLangListItem> list = LoadLanguageList(Folder());
        // Each item is {code, id, name}, with the name taken from entry 1000.
        const QList<TVelLangListItem> expected = {
            {QStringLiteral("Cn"), 0x0804, QStringLiteral("简体中文")},
            {QStringLiteral("de"), 7, QStringLiteral("Deutsch")},
            {QStringLiteral("ru"), 0x19, QStringLiteral("Русский")},
        };
        QCOMPARE(list, expected);
    }

    void listFollowsTheLocalesOrder()
    {
        // Under German collation, case and accents rank after the letters, so 'Ea' and 'éa' both
        // come before 'eb'.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        for (const char* code : {"zz", "eb", "éa", "Ea"})
            WriteLanguage(QString::fromUtf8(code), "Name", "$07");
        // Accents come after case and letters; the code points would put "éa" last.
        QCOMPARE(ListedCodes(), (QStringList{"Ea", "éa", "eb", "zz"}));
    }

    void listSkips_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        // The file name '.txt' would give an empty code, so the file is skipped even though its
        // entries are good.
        QTest::addRow("no name (a file called '.txt')")
            << ".txt" << LanguageFile("1000=Nameless\n1001=$07");
        QTest::addRow("no entry 1000") << "a.txt" << LanguageFile("1001=$07");
        QTest::addRow("an empty entry 1000") << "b.txt" << LanguageFile("1000=\n1001=$07");
        QTest::addRow("no entry 1001") << "c.txt" << LanguageFile("1000=Name");
        QTest::addRow("identifier 0") << "d.txt" << LanguageFile("1000=Name\n1001=$0");
        QTest::addRow("identifier no number") << "e.txt" << LanguageFile("1000=Name\n1001=German");
        // The only entry 1000 is on the skipped first line, so the file has no name.
        QTest::addRow("entry 1000 only on the first line")
            << "f.txt" << Bom + "1000=English\r\n1001=$09\r\n";
        QTest::addRow("not a .txt file") << "g.lng" << LanguageFile("1000=Name\n1001=$07");
        // The length is given because the literal holds NUL bytes, which would end a plain C
        // string after the first byte.
        QTest::addRow("binary") << "h.txt" << QByteArray("\x00\x01\x02\xFF\xFE\x00", 6);
    }
    void listSkips()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        // A good file is written in every row, so a listing that fails outright cannot pass: the
        // result must be exactly that file's code.
        WriteLanguage(QStringLiteral("ok"), "Fine", "$07");
        Write(fileName, bytes);
        QCOMPARE(ListedCodes(), QStringList{"ok"});
    }

    void listSkipsFoldersAndUnreadableFiles()
    {
        WriteLanguage(QStringLiteral("ok"), "Fine", "$07");
        // A folder whose name ends in '.txt' must not be taken for a language file.
        QVERIFY(QDir(Folder()).mkdir(QStringLiteral("dir.txt")));
        WriteLanguage(QStringLiteral("locked"), "Locked", "$07");
        // Clearing every permission bit should make the file unreadable for an ordinary user.
        QFile::setPermissions(fDir->filePath(QStringLiteral("locked.txt")),
                              QFileDevice::Permissions());
        // If the file still opens, the permission change had no effect, so this case cannot be
        // tested here.
        if (QFile(fDir->filePath(QStringLiteral("locked.txt"))).open(QIODevice::ReadOnly))
            QSKIP("this user reads any file (root), so none can be made unreadable");
        QCOMPARE(ListedCodes(), QStringList{"ok"});
    }

    void aPipeNamedLikeALanguageFileIsNeitherListedNorLoaded()
    {
        // Reading it would wait for a writer forever.
        WriteLanguage(QStringLiteral("ok"), "Fine", "$07");
        // mkfifo creates a named pipe in place of a regular file; 0600 lets the owner read and
        // write it.
        QVERIFY(::mkfifo(QFile::encodeName(fDir->filePath(QStringLiteral("pipe.txt"))), 0600) == 0);
        QCOMPARE(ListedCodes(), QStringList{"ok"});
        // A pipe is not a regular file, so loading must give up on it instead of blocking on the
        // read.
        fLang.LoadLanguage(Folder(), QStringLiteral("pipe"));
        // The folder holds no en.txt, so an empty table shows that nothing at all was read from
        // the pipe.
        QVERIFY(fLang.Items().isEmpty());
    }

    void listTakesTheFirstNameAndIdAfterTheFirstLine()
    {
        // A name that occurs again further down is found there.
        Write(QStringLiteral("xx.txt"), Bom + "1000=Hidden\r\n1001=$07\r\n1000=Shown\r\n"
                                              "1000=Later\r\n");
        // 'Hidden' is on the skipped first line; of the two names after it the list keeps 'Shown',
        // although the table's duplicate rule would leave 'Later'.
        const QList<TVelLangListItem> list = LoadLanguageList(Folder());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().DisplayName, QStringLiteral("Shown"));
    }

    void listKeepsNamesThatTheMenuDoesNotOffer()
    {
        WriteLanguage(QStringLiteral("xx"), "?? Test", "$07");
        WriteLanguage(QStringLiteral("yy"), "Why?? not", "$07");
        const QList<TVelLangListItem> list = LoadLanguageList(Folder());
        QCOMPARE(list.size(), 2);
        QVERIFY(!ShownInLanguageMenu(list.at(0)));
        QVERIFY(ShownInLanguageMenu(list.at(1)));
    }

    void listNamesOfOtherEncodingsReadAsTheTableReadsThem()
    {
        // The name is in Windows-1252 and the next file is UTF-16 with a mark; the list must
        // decode both the way ParseLanguageFile does.
        Write(QStringLiteral("fr.txt"), ";\r\n1000=Fran\xE7"
                                        "ais\r\n1001=$0C\r\n");
        Write(QStringLiteral("ua.txt"),
              Utf16(QStringLiteral(";\r\n1000=Українська\r\n1001=$22\r\n"),
                    QStringConverter::Utf16LE));
        const QList<TVelLangListItem> list = LoadLanguageList(Folder());
        // The list is in code order here, so 'fr' comes before 'ua'.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).DisplayName, QStringLiteral("Français"));
        QCOMPARE(list.at(1).DisplayName, QStringLiteral("Українська"));
    }

    void aFileNamedInCapitalsIsListedAndLoaded()
    {
        // A file name in capitals, '.TXT' included, is still found as a language file.
        Write(QStringLiteral("FR.TXT"), LanguageFile("1000=Français\n1001=$0C\n0001=Ajouter"));
        const QList<TVelLangListItem> list = LoadLanguageList(Folder());
        QCOMPARE(list.size(), 1);
        // The code keeps the capitals of the file name, and LoadLanguage finds the file by that
        // same code.
        QCOMPARE(list.first().Code, QStringLiteral("FR"));
        fLang.LoadLanguage(Folder(), list.first().Code);
        QCOMPARE(fLang.Translate(1, QStringLiteral("Add")), QStringLiteral("Ajouter"));
    }

    void noFolderGivesNoList()
    {
        // A folder that does not exist gives an empty list rather than an error.
        QVERIFY(LoadLanguageList(fDir->filePath(QStringLiteral("missing"))).isEmpty());
        // An empty name is no folder either, not the current one.
        WriteLanguage(QStringLiteral("en"), "English", "$09", "0001=Add");
        const QString previous = QDir::currentPath();
        // The current folder holds en.txt, so a loader that read an empty path as the current
        // folder would find the file here.
        QDir::setCurrent(Folder());
        const QList<TVelLangListItem> list = LoadLanguageList(QString());
        fLang.LoadLanguage(QString(), QStringLiteral("en"));
        // The current folder is restored before the checks, because a failing QVERIFY returns at
        // once and would leave it changed.
        QDir::setCurrent(previous);
        QVERIFY(list.isEmpty());
        QVERIFY(fLang.Items().isEmpty());
    }

    void findLanguageIndex_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("idAfter");
        QTest::addRow("the exact identifier") << QList<int>{0x07, 0x0804} << 0x0804 << 1 << 0x0804;
        // 1049 is 0x0419; no item has that id, but '$19' matches its primary language, and the id
        // becomes the item's 0x19, which is 25.
        QTest::addRow("1049 finds '$19' by its primary language and becomes 25")
            << QList<int>{0x07, 0x19} << 1049 << 1 << 25;
        // The list holds 0x04 first and 0x0404 second; the exact match at index 1 wins over the
        // primary match at index 0.
        QTest::addRow("the exact identifier before an earlier primary match")
            << QList<int>{0x04, 0x0404} << 0x0404 << 1 << 0x0404;
        // Two files with the same id give the first one's index.
        QTest::addRow("of two files with the same identifier the first")
            << QList<int>{0x07, 0x07} << 0x07 << 0 << 0x07;
        // 0x0804 and 0x0C04 share the primary language 0x04, but they are different sub-languages,
        // so neither is taken for the other.
        QTest::addRow("a sub-language matches no other sub-language")
            << QList<int>{0x0804} << 0x0C04 << -1 << 0x0C04;
        // When nothing matches, the result is -1 and the id that was passed in stays unchanged.
        QTest::addRow("none keeps the identifier") << QList<int>{0x07} << 0x041D << -1 << 0x041D;
        QTest::addRow("an empty list") << QList<int>{} << 0x09 << -1 << 0x09;
    }
    void findLanguageIndex()
    {
        QFETCH(QList<int>, ids);
        QFETCH(int, wanted);
        QFETCH(int, index);
        QFETCH(int, idAfter);
        QList<TVelLangListItem> list;
        // The codes are 'x0', 'x1' and so on, numbered by list position, so every item is distinct
        // except for its id.
        for (const int id : ids)
            list.append(
                {QStringLiteral("x") + QString::number(list.size()), id, QStringLiteral("X")});
        // FindLanguageIndex takes the id by reference and may replace it, which the second
        // comparison checks.
        int languageId = wanted;
        QCOMPARE(FindLanguageIndex(list, languageId), index);
        QCOMPARE(languageId, idAfter);
    }

    // Loading.
    void aLanguageLoadsOverEnglish()
    {
        WriteLanguage(QStringLiteral("en"), "English", "$09", "0001=Add\n0002=Edit\n0003=Delete");
        WriteLanguage(QStringLiteral("de"), "Deutsch", "$07", "0002=Bearbeiten\n0186=Bewerten");
        // en.txt is loaded first and de.txt over it. German's 1000 and 1001 replace English's at
        // the front, 1 and 3 stay English, 2 becomes 'Bearbeiten', and 186, which only German has,
        // is appended.
        fLang.LoadLanguage(Folder(), QStringLiteral("de"));
        QCOMPARE(fLang.Code, QStringLiteral("de"));
        QVERIFY(!fLang.EastAsian);
        QCOMPARE(Rendered(fLang.Items()),
                 (QStringList{"1000=Deutsch", "1001=$07", "1=Add", "2=Bearbeiten", "3=Delete",
                              "186=Bewerten"}));

        // Loading again replaces the table as a whole.
        fLang.LoadLanguage(Folder(), QStringLiteral("en"));
        // 186 came only from the German file, so once English alone is loaded it has no entry at
        // all.
        QCOMPARE(fLang.Translate(2, QString()), QStringLiteral("Edit"));
        QVERIFY(!fLang.Contains(186));
    }

    void eastAsianLanguages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("eastAsian");
        QTest::addRow("Simplified Chinese") << "cn" << true;
        QTest::addRow("Traditional Chinese") << "tw" << true;
        QTest::addRow("Japanese") << "jp" << true;
        QTest::addRow("Korean is not") << "ko" << false;
        QTest::addRow("English is not") << "en" << false;
    }
    void eastAsianLanguages()
    {
        QFETCH(QString, code);
        QFETCH(bool, eastAsian);
        // The folder is empty, so the flag follows from the code alone: 'cn', 'tw' and 'jp' are
        // east Asian and 'ko' is not.
        fLang.LoadLanguage(Folder(), code);
        QCOMPARE(fLang.EastAsian, eastAsian);
    }

    // Choosing the language at start.
    void startLanguage_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<int>("currentId");
        QTest::addColumn<QString>("addText");
        // The stored 0x19 is written as the decimal '25' by the QVariant's toString and read back
        // as decimal, and it wins over the desktop's German.
        QTest::addRow("the stored choice before the desktop's language")
            << QVariant(0x19) << QStringList{"de-DE"} << 0x19 << "Добавить";
        QTest::addRow("a stored full identifier finds its primary language")
            << QVariant(1049) << QStringList{"de-DE"} << 0x19 << "Добавить";
        QTest::addRow("a stored language without a menu item")
            << QVariant(0x13) << QStringList{} << 0x13 << "Toevoegen";
        // With no file for the stored id, the texts come from English while CurrentLanguageId
        // keeps 0x041D.
        QTest::addRow("a stored language without a file: English, the choice kept")
            << QVariant(0x041D) << QStringList{"de-DE"} << 0x041D << "Add";
        // 'Russian' parses to 0, so the setting counts as unreadable and the desktop's language
        // decides.
        QTest::addRow("an unreadable stored value: the desktop's language")
            << QVariant("Russian") << QStringList{"de-DE"} << 0x07 << "Hinzufügen";
        QTest::addRow("the desktop's language by its primary language")
            << QVariant() << QStringList{"de-AT"} << 0x07 << "Hinzufügen";
        QTest::addRow("the desktop's sub-language: Traditional Chinese")
            << QVariant() << QStringList{"zh-TW"} << 0x0404 << "新增";
        QTest::addRow("the desktop's sub-language: Simplified Chinese")
            << QVariant() << QStringList{"zh-CN"} << 0x0804 << "添加";
        // zh-HK gives a Chinese sub-language that matches neither 0x0804 nor 0x0404, so the texts
        // fall back to English while the id is kept.
        QTest::addRow("Hong Kong's Chinese has no file of its own: English")
            << QVariant() << QStringList{"zh-HK"} << 0x0C04 << "Add";
        QTest::addRow("any English is English")
            << QVariant() << QStringList{"en-GB"} << 0x09 << "Add";
        // 'C' gives id 0 and is passed over; 'ru-RU' is the first desktop language with a file, so
        // 'de' behind it is never reached.
        QTest::addRow("the first desktop language the table knows")
            << QVariant() << QStringList{"C", "ru-RU", "de"} << 0x19 << "Добавить";
        QTest::addRow("a desktop language without a file: English")
            << QVariant() << QStringList{"sv-SE"} << 0x041D << "Add";
        QTest::addRow("no desktop language: English")
            << QVariant() << QStringList{} << 0x09 << "Add";
    }
    void startLanguage()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, uiLanguages);
        QFETCH(int, currentId);
        QFETCH(QString, addText);
        // Six files, one of them hidden from the menu, and no Swedish or Hong Kong file, so the
        // rows can reach every fallback.
        WriteLanguage(QStringLiteral("en"), "English", "$09", "0001=Add");
        WriteLanguage(QStringLiteral("de"), "Deutsch", "$07", "0001=Hinzufügen");
        WriteLanguage(QStringLiteral("ru"), "Русский", "$19", "0001=Добавить");
        WriteLanguage(QStringLiteral("cn"), "简体中文", "$0804", "0001=添加");
        WriteLanguage(QStringLiteral("tw"), "繁體中文", "$0404", "0001=新增");
        WriteLanguage(QStringLiteral("nl"), "?? Nederlands", "$13", "0001=Toevoegen");
        TAppIni settings;
        // The settings file lives in the temporary folder, so no row can touch the user's real
        // settings.
        settings.SetFileName(fDir->filePath(QStringLiteral("Data.ini")));
        // With no value stored, the desktop's languages decide.
        if (stored.isValid())
            settings.WriteString(QStringLiteral("Language"), stored.toString());

        SelectStartLanguage(fLang, Folder(), settings, uiLanguages);
        // The list counts all six files, the Dutch one that the menu hides included.
        QCOMPARE(fLang.LanguageList.size(), 6);
        QCOMPARE(fLang.CurrentLanguageId, currentId);
        QCOMPARE(fLang.Translate(1, QString()), addText);
    }

    void missingFiles_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("edit");
        QTest::addRow("both") << true << true << "Hinzufügen"
                              << "Edit";
        QTest::addRow("the selected file missing: English only") << true << false << "Add"
                                                                 << "Edit";
        QTest::addRow("the English file missing: the selected only, defaults under it")
            << false << true << "Hinzufügen"
            << "Edit (default)";
        QTest::addRow("neither: the program's defaults") << false << false << "Add (default)"
                                                         << "Edit (default)";
    }
    void missingFiles()
    {
        QFETCH(bool, english);
        QFETCH(bool, german);
        QFETCH(QString, add);
        QFETCH(QString, edit);
        WriteLanguage(QStringLiteral("en"), "English", "$09", "0001=Add\n0002=Edit");
        WriteLanguage(QStringLiteral("de"), "Deutsch", "$07", "0001=Hinzufügen");
        // The list is built while both files exist; the removals below then test how
        // SelectLanguage copes with files that have gone.
        fLang.LoadLanguageList(Folder());
        // Files that go after the list was made count as files never there.
        if (!english)
            QFile::remove(fDir->filePath(QStringLiteral("en.txt")));
        if (!german)
            QFile::remove(fDir->filePath(QStringLiteral("de.txt")));
        // 0x07 is German. When en.txt is missing, the German entries stand alone and id 2 falls
        // back to the default passed to Translate.
        fLang.SelectLanguage(Folder(), 0x07);
        QCOMPARE(fLang.Translate(1, QStringLiteral("Add (default)")), add);
        QCOMPARE(fLang.Translate(2, QStringLiteral("Edit (default)")), edit);
    }

    void noFolderMeansTheProgramsDefaults()
    {
        TAppIni settings;
        SelectStartLanguage(fLang, fDir->filePath(QStringLiteral("missing")), settings,
                            {QStringLiteral("de-DE")});
        // A folder that does not exist gives no list and no entries, and Translate falls back to
        // each default passed in.
        QVERIFY(fLang.LanguageList.isEmpty());
        QVERIFY(fLang.Items().isEmpty());
        QCOMPARE(fLang.Translate(1, QStringLiteral("Add")), QStringLiteral("Add"));
        QCOMPARE(fLang.NoneText, QStringLiteral("(None)"));
    }

    void desktopLanguageIds_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("id");
        QTest::addRow("Russian") << "ru-RU" << 0x0419;
        QTest::addRow("Ukrainian") << "uk-UA" << 0x0422;
        QTest::addRow("Polish") << "pl-PL" << 0x0415;
        QTest::addRow("German of Austria") << "de-AT" << 0x0C07;
        QTest::addRow("French of Canada") << "fr-CA" << 0x0C0C;
        QTest::addRow("Portuguese of Brazil") << "pt-BR" << 0x0416;
        QTest::addRow("Portuguese of Portugal") << "pt-PT" << 0x0816;
        QTest::addRow("Spanish of Spain") << "es-ES" << 0x0C0A;
        QTest::addRow("Japanese") << "ja-JP" << 0x0411;
        QTest::addRow("Korean") << "ko-KR" << 0x0412;
        QTest::addRow("Chinese in its traditional script") << "zh-Hant" << 0x0404;
        // A bare 'zh' counts as Simplified Chinese, the same id as cn.txt.
        QTest::addRow("bare Chinese is simplified") << "zh" << 0x0804;
        QTest::addRow("Serbian in Cyrillic") << "sr-Cyrl-RS" << 0x281A;
        QTest::addRow("Serbian in Latin") << "sr-Latn-RS" << 0x241A;
        // The C locale gives 0, the value startLanguage skips when looking for a desktop language.
        QTest::addRow("the C locale is no language") << "C" << 0;
    }
    void desktopLanguageIds()
    {
        QFETCH(QString, locale);
        QFETCH(int, id);
        QCOMPARE(LanguageIdOfLocale(QLocale(locale)), id);
    }

    void manualMenuHotkeys_data()
    {
        QTest::addColumn<int>("languageId");
        QTest::addColumn<bool>("manual");
        QTest::addRow("Arabic") << 0x0401 << true;
        QTest::addRow("Simplified Chinese") << 0x0804 << true;
        QTest::addRow("Traditional Chinese") << 0x0404 << true;
        QTest::addRow("Hebrew") << 0x0D << true;
        QTest::addRow("Japanese") << 0x11 << true;
        QTest::addRow("Korean") << 0x0412 << true;
        QTest::addRow("English") << 0x09 << false;
        QTest::addRow("Russian") << 0x0419 << false;
        // The low byte 0x09 is English's, so this id keeps the automatic access keys.
        QTest::addRow("a sub-language of English whose low byte is not Chinese's")
            << 0x0409 << false;
    }
    void manualMenuHotkeys()
    {
        QFETCH(int, languageId);
        QFETCH(bool, manual);
        // Only the id is set and no file is loaded, so the answer follows from the id alone,
        // whether it is given as a primary language (0x0D, 0x11) or in full (0x0401, 0x0412).
        fLang.CurrentLanguageId = languageId;
        QCOMPARE(fLang.UseManualMenuHotkeys(), manual);
    }

    // The cached texts.
    void cachedTextsWithoutAnyFile()
    {
        // No entries at all, so every cached text is the program's own default.
        fLang.CacheCommonTexts();
        const TVelLang& l = fLang;
        const QStringList texts = {l.NumberUnitSpace,
                                   l.WordSpace,
                                   l.NoneText,
                                   l.EveryDayText,
                                   l.WeekdaysText,
                                   l.WeekendsText,
                                   l.DeleteAlarmQuestion,
                                   l.DeleteTimerQuestion,
                                   l.CopyText,
                                   l.AlarmText,
                                   l.TimerText,
                                   l.EveryPrefix,
                                   l.DayWord,
                                   l.DaysWord,
                                   l.MinuteWord,
                                   l.MinutesWord,
                                   l.SecondWord,
                                   l.SecondsWord,
                                   l.HourWord,
                                   l.HoursWord,
                                   l.SkipNextAlarmText,
                                   l.OverdueWord,
                                   l.TodayText,
                                   l.TomorrowText,
                                   l.MinAbbrev,
                                   l.SentenceSeparator,
                                   l.SentenceSeparatorTrimmed,
                                   l.ListSeparator};
        // EveryPrefix ends in a blank, and the trimmed separator is '. ' without its blank.
        const QStringList expected = {" ",
                                      " ",
                                      "(None)",
                                      "Every day",
                                      "Weekdays",
                                      "Weekends",
                                      "Do you want to delete alarm “%1”?",
                                      "Do you want to delete timer “%1”?",
                                      "Copy",
                                      "Alarm",
                                      "Timer",
                                      "Every ",
                                      "day",
                                      "days",
                                      "minute",
                                      "minutes",
                                      "second",
                                      "seconds",
                                      "hour",
                                      "hours",
                                      "Skip next alarm",
                                      "overdue",
                                      "Today",
                                      "Tomorrow",
                                      "min.",
                                      ". ",
                                      ".",
                                      ", "};
        QCOMPARE(texts, expected);
    }

    void cachedTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QStringList>("texts");
        // NumberUnitSpace, WordSpace, EveryPrefix, MinuteWord, MinutesWord, HoursWord,
        // MinAbbrev, OverdueWord, SentenceSeparator, SentenceSeparatorTrimmed, ListSeparator
        QTest::addRow("quotes go from the separators; the trimmed one loses its spaces")
            << "xx" << QByteArray("0137=\" ; \"\n0138=\" | \"")
            << QStringList{" ",    " ",       "Every ", "minute", "minutes", "hours",
                           "min.", "overdue", " ; ",    ";",      " | "};
        // Russian: the empty 0028 makes EveryPrefix empty, without the blank it normally carries;
        // the unit words and 'Назад' go to lower case, and 'Мин' gets a full stop, becoming
        // 'мин.'.
        QTest::addRow("unit words in lower case, an empty prefix without its space")
            << "ru"
            << QByteArray("0028=\n0081=Минута\n0087=МИНУТ\n0086=Часов\n0094=Мин\n0167=Назад")
            << QStringList{" ",    " ",     "",   "минута", "минут", "часов",
                           "мин.", "назад", ". ", ".",      ", "};
        // German nouns keep their capitals, and only the adjective of 0167 goes to lower case; the
        // abbreviation still gets its full stop.
        QTest::addRow("German nouns keep their capitals; the adjective does not")
            << "de"
            << QByteArray("0081=Minute\n0087=Minuten\n0086=Stunden\n0094=Min\n"
                          "0167=Überfällig")
            << QStringList{" ",    " ",          "Every ", "Minute", "Minuten", "Stunden",
                           "Min.", "überfällig", ". ",     ".",      ", "};
        // The code 'deutsch' is not German, but id 0407 from entry 1001 is, so 'Minuten' keeps its
        // capital; every word without an entry keeps the English default.
        QTest::addRow("a German file under another name is known by its identifier")
            << "deutsch" << QByteArray("1001=$0407\n0087=Minuten")
            << QStringList{" ",    " ",       "Every ", "minute", "Minuten", "hours",
                           "min.", "overdue", ". ",     ".",      ", "};
        // Chinese has empty NumberUnitSpace and WordSpace; since the abbreviation equals the
        // minute word, it gets no full stop, and '。' has no blanks to trim.
        QTest::addRow("an abbreviation equal to the word takes no full stop")
            << "cn" << QByteArray("0081=分钟\n0094=分钟\n0137=\"。\"\n0138=\"、\"")
            << QStringList{"",     "",        "Every ", "分钟", "minutes", "hours",
                           "分钟", "overdue", "。",     "。",   "、"};
        // Korean has no entries, yet the code alone empties NumberUnitSpace and leaves WordSpace a
        // blank.
        QTest::addRow("Korean counts without a space but spaces its words")
            << "ko" << QByteArray()
            << QStringList{"",     " ",       "Every ", "minute", "minutes", "hours",
                           "min.", "overdue", ". ",     ".",      ", "};
    }
    void cachedTexts()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, entries);
        QFETCH(QStringList, texts);
        // The file is written under the row's code, and the folder holds no en.txt, so only that
        // file's entries and the defaults count.
        Write(code + QStringLiteral(".txt"), LanguageFile(entries));
        fLang.LoadLanguage(Folder(), code);
        fLang.CacheCommonTexts();
        const QStringList cached = {fLang.NumberUnitSpace,   fLang.WordSpace,
                                    fLang.EveryPrefix,       fLang.MinuteWord,
                                    fLang.MinutesWord,       fLang.HoursWord,
                                    fLang.MinAbbrev,         fLang.OverdueWord,
                                    fLang.SentenceSeparator, fLang.SentenceSeparatorTrimmed,
                                    fLang.ListSeparator};
        QCOMPARE(cached, texts);
        // The free helpers give what the cache holds.
        QCOMPARE(MinAbbrev(fLang), fLang.MinAbbrev);
        QCOMPARE(OverdueWord(fLang), fLang.OverdueWord);
    }

    // Counts with their words, from the shipped files.
    void quantityTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("unit");          // 0 minutes, 1 hours, 2 days, 3 seconds
        QTest::addColumn<QStringList>("texts"); // for 1, 2, 5, 11, 12, 21, 22, 25, 111, 112
        // The English files just pick the singular for 1 and the plural for every other count.
        QTest::addRow("English minutes")
            << "en" << 0
            << QStringList{"1 minute",   "2 minutes",  "5 minutes",  "11 minutes",  "12 minutes",
                           "21 minutes", "22 minutes", "25 minutes", "111 minutes", "112 minutes"};
        // Russian: counts ending in 1 take the singular and counts ending in 2 to 4 the few form,
        // except 11 to 14, which take the plural, as do 111 and 112.
        QTest::addRow("Russian minutes")
            << "ru" << 0
            << QStringList{"1 минута",  "2 минуты",  "5 минут",  "11 минут",  "12 минут",
                           "21 минута", "22 минуты", "25 минут", "111 минут", "112 минут"};
        QTest::addRow("Russian hours")
            << "ru" << 1 << QStringList{"1 час",  "2 часа",  "5 часов",  "11 часов",  "12 часов",
                                        "21 час", "22 часа", "25 часов", "111 часов", "112 часов"};
        QTest::addRow("Ukrainian hours")
            << "ua" << 1
            << QStringList{"1 година",  "2 години",  "5 годин",  "11 годин",  "12 годин",
                           "21 година", "22 години", "25 годин", "111 годин", "112 годин"};
        QTest::addRow("Ukrainian days")
            << "ua" << 2 << QStringList{"1 день",  "2 дні",  "5 днів",  "11 днів",  "12 днів",
                                        "21 день", "22 дні", "25 днів", "111 днів", "112 днів"};
        // Unlike Russian, Polish uses the singular only for exactly 1, so 21 takes the plural.
        QTest::addRow("Polish minutes: one only for 1, few except 12 to 14")
            << "pl" << 0
            << QStringList{"1 minuta", "2 minuty",  "5 minut",  "11 minut",  "12 minut",
                           "21 minut", "22 minuty", "25 minut", "111 minut", "112 minut"};
        QTest::addRow("Polish hours")
            << "pl" << 1
            << QStringList{"1 godzina", "2 godziny",  "5 godzin",  "11 godzin",  "12 godzin",
                           "21 godzin", "22 godziny", "25 godzin", "111 godzin", "112 godzin"};
        QTest::addRow("Polish days")
            << "pl" << 2 << QStringList{"1 dzień", "2 dni",  "5 dni",  "11 dni",  "12 dni",
                                        "21 dni",  "22 dni", "25 dni", "111 dni", "112 dni"};
        QTest::addRow("Polish seconds")
            << "pl" << 3
            << QStringList{"1 sekunda", "2 sekundy",  "5 sekund",  "11 sekund",  "12 sekund",
                           "21 sekund", "22 sekundy", "25 sekund", "111 sekund", "112 sekund"};
        QTest::addRow("German keeps the capitals of its nouns")
            << "de" << 1
            << QStringList{"1 Stunde",   "2 Stunden",  "5 Stunden",  "11 Stunden",  "12 Stunden",
                           "21 Stunden", "22 Stunden", "25 Stunden", "111 Stunden", "112 Stunden"};
        QTest::addRow("Korean puts no space between count and unit")
            << "ko" << 0 << QStringList{"1분",  "2분",  "5분",  "11분",  "12분",
                                        "21분", "22분", "25분", "111분", "112분"};
        QTest::addRow("Japanese neither")
            << "jp" << 1 << QStringList{"1時間",  "2時間",  "5時間",  "11時間",  "12時間",
                                        "21時間", "22時間", "25時間", "111時間", "112時間"};
    }
    void quantityTexts()
    {
        QFETCH(QString, code);
        QFETCH(int, unit);
        QFETCH(QStringList, texts);
        // These rows read the shipped files, not files written by the test.
        fLang.LoadLanguage(ShippedLangs(), code);
        // Entry 1000 shows that the shipped file was found, so a wrong source folder fails here
        // and not as a confusing text mismatch.
        QVERIFY(fLang.Contains(1000));
        fLang.CacheCommonTexts();
        // The 'unit' column indexes this array: 0 minutes, 1 hours, 2 days, 3 seconds.
        const QPair<QString, QString> words[] = {{fLang.MinuteWord, fLang.MinutesWord},
                                                 {fLang.HourWord, fLang.HoursWord},
                                                 {fLang.DayWord, fLang.DaysWord},
                                                 {fLang.SecondWord, fLang.SecondsWord}};
        QStringList got;
        for (const int n : {1, 2, 5, 11, 12, 21, 22, 25, 111, 112})
            got.append(QuantityText(n, words[unit].first, words[unit].second, fLang));
        QCOMPARE(got, texts);
    }

    void quantityTextKnowsOnlyItsOwnWords()
    {
        // A Russian file whose minute word is another gets the plain plural for every count.
        fLang.AddItems(ParseLanguageFile(LanguageFile("0081=мин\n0087=мин")));
        fLang.Code = QStringLiteral("ru");
        fLang.CacheCommonTexts();
        // 'мин' is not the Russian word QuantityText has forms for, so 21 takes the plain plural
        // rather than a singular.
        QCOMPARE(QuantityText(21, fLang.MinuteWord, fLang.MinutesWord, fLang),
                 QStringLiteral("21 мин"));
        // A Russian word in a Ukrainian table takes no Russian forms.
        fLang.Code = QStringLiteral("ua");
        // Under the code 'ua', the Russian words get no Russian forms, so 22 takes the plain
        // plural 'минут'.
        QCOMPARE(QuantityText(22, QStringLiteral("минута"), QStringLiteral("минут"), fLang),
                 QStringLiteral("22 минут"));
        // Weeks come from the callers, not the files.
        fLang.Code = QStringLiteral("pl");
        // 'tygodnie' is in neither argument, so QuantityText supplies the Polish few form of the
        // week word itself; 0 takes the given plural.
        QCOMPARE(QuantityText(3, QStringLiteral("tydzień"), QStringLiteral("tygodni"), fLang),
                 QStringLiteral("3 tygodnie"));
        QCOMPARE(QuantityText(0, QStringLiteral("tydzień"), QStringLiteral("tygodni"), fLang),
                 QStringLiteral("0 tygodni"));
    }

    void pluralForms_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("slavic");
        QTest::addColumn<QString>("polish");
        const auto row = [](qint64 n, const char* slavic, const char* polish) {
            // The row is named after its number, since each row has a different n.
            QTest::addRow("%s", qPrintable(QString::number(n)))
                << n << QString::fromLatin1(slavic) << QString::fromLatin1(polish);
        };
        row(0, "many", "many");
        row(1, "one", "one");
        row(4, "few", "few");
        row(14, "many", "many");
        row(20, "many", "many");
        // 101 ends in 1 but not in 11, so the Slavic rule gives 'one'; Polish gives 'one' only for
        // exactly 1.
        row(101, "one", "many");
        row(102, "few", "few");
        row(114, "many", "many");
        row(1000, "many", "many");
        row(1022, "few", "few");
        // A negative count is ranked by its magnitude, so -2 gives 'few' like 2.
        row(-2, "few", "few");
        // The smallest qint64 has no positive counterpart in qint64; it ends in 808, and the row
        // expects 'many'.
        row(std::numeric_limits<qint64>::min(), "many", "many");
    }
    void pluralForms()
    {
        QFETCH(qint64, n);
        QFETCH(QString, slavic);
        QFETCH(QString, polish);
        const QString one = QStringLiteral("one"), few = QStringLiteral("few"),
                      many = QStringLiteral("many");
        QCOMPARE(SlavicPluralForm(n, one, few, many), slavic);
        QCOMPARE(PolishPluralForm(n, one, few, many), polish);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("filled");
        QTest::addRow("every occurrence")
            << "%1 Home Page, %1" << QStringList{"Dawnbell"} << "Dawnbell Home Page, Dawnbell";
        // '%10' is read as '%1' followed by '0', so 'X' replaces '%1' and the '0' stays.
        QTest::addRow("also the start of %%10") << "%10" << QStringList{"X"} << "X0";
        // '%1' is replaced first, giving '%2 and %2', and then both '%2' become 'b'.
        QTest::addRow("in order, each on the result of the one before")
            << "%1 and %2" << QStringList{"%2", "b"} << "b and b";
        // A placeholder with no value stays in the text as it is, as does '%1' when there are no
        // values at all.
        QTest::addRow("a placeholder without a value stays") << "%2" << QStringList{"a"} << "%2";
        QTest::addRow("no values") << "%1" << QStringList{} << "%1";
    }
    void placeholders()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QString, filled);
        QCOMPARE(FillPlaceholders(text, values), filled);
    }

    void colons_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("stripped");
        QTest::addColumn<QString>("colon");
        QTest::addRow("English") << "en"
                                 << "Label:"
                                 << "Label"
                                 << ":";
        // French takes a blank before its colon; StripColon removes both the blank and the colon,
        // whether or not the blank is there.
        QTest::addRow("French with its space") << "fr"
                                               << "Son :"
                                               << "Son"
                                               << " :";
        QTest::addRow("French without the space") << "fr"
                                                  << "Son:"
                                                  << "Son"
                                                  << " :";
        // Chinese and Japanese use the full-width colon, both when stripping and as the suffix.
        QTest::addRow("Chinese full-width") << "cn"
                                            << "时间："
                                            << "时间"
                                            << "：";
        QTest::addRow("Japanese full-width") << "jp"
                                             << "ラベル："
                                             << "ラベル"
                                             << "：";
        // Outside French, only the colon goes and the blank before it stays.
        QTest::addRow("a space before the colon stays outside French") << "en"
                                                                       << "Son :"
                                                                       << "Son "
                                                                       << ":";
        // A label without a colon is left as it is; the suffix is still the language's colon.
        QTest::addRow("no colon") << "de"
                                  << "Klang"
                                  << "Klang"
                                  << ":";
        // Only the final colon is removed, so 'a::' keeps one.
        QTest::addRow("only the last colon") << "en"
                                             << "a::"
                                             << "a:"
                                             << ":";
    }
    void colons()
    {
        QFETCH(QString, code);
        QFETCH(QString, label);
        QFETCH(QString, stripped);
        QFETCH(QString, colon);
        // The folder holds no files, so StripColon and ColonSuffix decide from the code alone.
        fLang.LoadLanguage(Folder(), code);
        QCOMPARE(StripColon(label, fLang), stripped);
        QCOMPARE(ColonSuffix(fLang), colon);
    }

    void soundCaptionFromItsParts()
    {
        fLang.LoadLanguage(ShippedLangs(), QStringLiteral("en"));
        fLang.CacheCommonTexts();
        // StripColon copes with a label that has a colon as well as one that has none, and
        // ColonSuffix adds exactly one colon at the end.
        const QString caption =
            StripColon(fLang.Translate(20, QStringLiteral("Sound")), fLang) + fLang.WordSpace +
            u'(' + fLang.Translate(13, QStringLiteral("File")) + fLang.ListSeparator +
            fLang.Translate(120, QStringLiteral("Directory")) + fLang.ListSeparator +
            fLang.Translate(121, QStringLiteral("URL")) + u')' + ColonSuffix(fLang);
        QCOMPARE(caption, QStringLiteral("Sound (File, Directory, URL):"));
    }

    void dayNames_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QStringList>("names");
        // The names already in the array, which LoadDayNames keeps unless the entry is valid.
        const QStringList system = {"S", "M", "T", "W", "T", "F", "S"};
        // The entry lists Monday first; the result starts on Sunday, so 'So' moves from last place
        // to first.
        QTest::addRow("seven names, Monday first, become Sunday first")
            << QByteArray("0188=Mo|Di|Mi|Do|Fr|Sa|So")
            << QStringList{"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
        // The entry must have exactly seven names, none of them empty; six or eight names, or an
        // empty one, change nothing.
        QTest::addRow("six names leave the system's")
            << QByteArray("0188=Mo|Di|Mi|Do|Fr|Sa") << system;
        QTest::addRow("eight names leave the system's")
            << QByteArray("0188=Mo|Di|Mi|Do|Fr|Sa|So|X") << system;
        QTest::addRow("an empty name leaves the system's")
            << QByteArray("0188=Mo||Mi|Do|Fr|Sa|So") << system;
        QTest::addRow("no entry leaves the system's") << QByteArray("0187=Montag") << system;
    }
    void dayNames()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QStringList, names);
        fLang.AddItems(ParseLanguageFile(LanguageFile(entry)));
        std::array<QString, 7> days = {"S", "M", "T", "W", "T", "F", "S"};
        // 188 is the id whose text holds the names; the array is changed in place.
        LoadDayNames(188, days, fLang);
        QCOMPARE(QStringList(days.begin(), days.end()), names);
    }

    // The shipped files.
    void shippedFiles_data()
    {
        QTest::addColumn<QString>("code");
        // The rows come from the folder's listing, so every shipped file gets checked by name.
        const QStringList files = QDir(ShippedLangs()).entryList({QStringLiteral("*.txt")});
        // Exactly 14 shipped files; adding or removing one breaks this count and the code list in
        // shippedFilesFormTheList.
        QCOMPARE(files.size(), 14);
        for (const QString& file : files)
            QTest::addRow("%s", qPrintable(file)) << file.chopped(4);
    }
    void shippedFiles()
    {
        QFETCH(QString, code);
        const QByteArray bytes =
            ReadFileBytes(ShippedLangs() + u'/' + code + QStringLiteral(".txt"));
        // Every shipped file begins with the mark.
        QVERIFY(bytes.startsWith(Bom));
        const QList<TVelLangItem> items = ParseLanguageFile(bytes);
        TVelLang own;
        own.AddItems(items);
        QVERIFY(!own.Translate(1000, QString()).isEmpty());
        // Each file needs a non-empty name and an id that parses, or LoadLanguageList would leave
        // it out.
        QVERIFY(ParseLanguageId(own.Translate(1001, QString())) != 0);
        // No line that looks like an entry or a stray text went astray.
        const QStringList lines = SplitTextLines(DecodeLanguageFile(bytes)).mid(1);
        // The first line is skipped, as the parser skips it.
        for (const QString& line : lines) {
            // Comments and blank lines are fine; every other line must start a four-digit entry,
            // so no shipped text relies on continuation lines.
            if (!line.startsWith(u';') && !line.trimmed().isEmpty())
                QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}=")).match(line).hasMatch(),
                         qPrintable(line));
        }

        TVelLang english;
        english.AddItems(
            ParseLanguageFile(ReadFileBytes(ShippedLangs() + QStringLiteral("/en.txt"))));
        const QRegularExpression placeholder(QStringLiteral("%\\d+"));
        // Each English id must exist in this file, and every '%n' in the English text must also
        // appear in the translation.
        for (const TVelLangItem& item : english.Items()) {
            const std::optional<QString> text = own.Find(item.Id);
            QVERIFY2(text, qPrintable(QStringLiteral("id %1 is missing").arg(item.Id)));
            for (const auto& match : placeholder.globalMatch(item.Text)) {
                QVERIFY2(text->contains(match.captured()),
                         qPrintable(
                             QStringLiteral("id %1 lacks %2").arg(item.Id).arg(match.captured())));
            }
        }

        // Access keys written into the texts: unique within each menu.
        const QRegularExpression accelerator(QStringLiteral("\\(&(.)\\)"));
        // owners maps each upper-cased key to the id that holds it, so 'a' and 'A' count as the
        // same key.
        for (const auto& [menu, ids] : Menus) {
            QHash<QString, int> owners;
            for (const int id : ids) {
                const auto match = accelerator.match(own.Translate(id, QString()));
                // A text without the '(&x)' form has no written key and is not checked.
                if (!match.hasMatch())
                    continue;
                const QString key = match.captured(1).toUpper();
                QVERIFY2(!owners.contains(key),
                         qPrintable(QStringLiteral("%1: ids %2 and %3 share &%4 in the %5 menu")
                                        .arg(code)
                                        .arg(owners.value(key))
                                        .arg(id)
                                        .arg(key, QString::fromLatin1(menu))));
                owners.insert(key, id);
            }
        }
    }

    void shippedFilesFormTheList()
    {
        const QList<TVelLangListItem> list = LoadLanguageList(ShippedLangs());
        QStringList codes;
        for (const TVelLangListItem& item : list) {
            codes.append(item.Code);
            QVERIFY(ShownInLanguageMenu(item));
        }
        // The codes are in case-insensitive order, which puts 'tw' at index 12, Traditional
        // Chinese.
        QCOMPARE(codes, (QStringList{"cn", "de", "en", "es", "fr", "it", "jp", "ko", "nl", "pl",
                                     "pt", "ru", "tw", "ua"}));
        QCOMPARE(list.at(0).LangId, 0x0804);
        QCOMPARE(list.at(0).DisplayName, QStringLiteral("简体中文"));
        QCOMPARE(list.at(12).LangId, 0x0404);
    }

    void shippedEastAsianFilesCarryTheirAccessKeys()
    {
        // The menus of these languages get no automatic keys; the files give them.
        for (const char* code : {"cn", "tw", "jp", "ko"}) {
            fLang.LoadLanguage(ShippedLangs(), QString::fromLatin1(code));
            // Every id in this loop must carry a written '(&' key, Korean included, even though
            // the EastAsian flag leaves Korean out.
            for (const int id : {1,   2,   3,   9,   10,  12,  34,  42,  59,  101, 103, 104,
                                 105, 109, 116, 122, 125, 130, 131, 133, 175, 180, 186, 8})
                QVERIFY2(fLang.Translate(id, QString()).contains(QLatin1String("(&")),
                         qPrintable(QStringLiteral("%1 id %2").arg(QLatin1String(code)).arg(id)));
        }
    }
    // A switch of language gives the labels the program wrote the new language's words.
    void programLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("relabelled");
        QTest::addRow("the weekday morning sample") << "Good morning!"
                                                    << "Доброе утро!";
        QTest::addRow("the bedtime sample") << "Bedtime"
                                            << "Пора спать";
        QTest::addRow("the New Year sample") << "Happy New Year!"
                                             << "С Новым годом!";
        QTest::addRow("the default label") << "Alarm"
                                           << "Будильник";
        // 'Alarm' followed by one blank and a positive number without leading zeros is a default
        // label, and the number carries over.
        QTest::addRow("a numbered default label") << "Alarm 2"
                                                  << "Будильник 2";
        QTest::addRow("a large number") << "Alarm 12345"
                                        << "Будильник 12345";
        QTest::addRow("a label the user wrote") << "Dentist"
                                                << "Dentist";
        QTest::addRow("a sample label the user extended") << "Good morning! Gym"
                                                          << "Good morning! Gym";
        QTest::addRow("the default label with a word") << "Alarm clock"
                                                       << "Alarm clock";
        // 0, a sign, leading zeros and two blanks are not the form the program writes, so these
        // labels are treated as the user's own.
        QTest::addRow("number 0 is no default label") << "Alarm 0"
                                                      << "Alarm 0";
        QTest::addRow("a negative number is no default label") << "Alarm -3"
                                                               << "Alarm -3";
        QTest::addRow("leading zeros were typed by hand") << "Alarm 007"
                                                          << "Alarm 007";
        QTest::addRow("two blanks were typed by hand") << "Alarm  2"
                                                       << "Alarm  2";
        // The suffix of a copy is not part of any program label, so the whole label stays as it
        // is.
        QTest::addRow("the default label of a copy") << "Alarm - Copy"
                                                     << "Alarm - Copy";
        QTest::addRow("case matters") << "good morning!"
                                      << "good morning!";
        QTest::addRow("an empty label") << ""
                                        << "";
    }
    void programLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, relabelled);
        TVelLang russian;
        russian.LoadLanguage(ShippedLangs(), QStringLiteral("ru"));
        TVelLang english;
        english.LoadLanguage(ShippedLangs(), QStringLiteral("en"));
        // The labels of both languages come from the shipped English and Russian files.
        const TProgramLabels from = CurrentProgramLabels(english);
        const TProgramLabels to = CurrentProgramLabels(russian);
        // This shows the Russian file was actually loaded, so no row can pass by accident through
        // the English fallback.
        QCOMPARE(to.GoodMorning, QStringLiteral("Доброе утро!"));
        // Unchanged labels pass the round trip trivially, so each row checks both directions.
        QCOMPARE(TranslateProgramLabel(label, from, to), relabelled);
        // And back: the round trip gives the English label again.
        QCOMPARE(TranslateProgramLabel(relabelled, to, from), label);
    }

    void programLabelsOfAnEmptyTranslationClaimNoLabel()
    {
        TProgramLabels from = {QStringLiteral("Alarm"), QString(), QStringLiteral("Bedtime"),
                               QStringLiteral("Happy New Year!")};
        const TProgramLabels to = {QStringLiteral("Wecker"), QStringLiteral("Guten Morgen!"),
                                   QStringLiteral("Schlafenszeit"),
                                   QStringLiteral("Frohes Neues Jahr!")};
        // GoodMorning is empty in 'from', so an empty label must not match it and turn into 'Guten
        // Morgen!'.
        QCOMPARE(TranslateProgramLabel(QString(), from, to), QString());
        from.DefaultLabel.clear();
        // With an empty DefaultLabel, ' 2' could look like the default label with a number; it
        // must stay as it is.
        QCOMPARE(TranslateProgramLabel(QStringLiteral(" 2"), from, to), QStringLiteral(" 2"));
    }

    // The ids in the program's sources and in the files agree: what the program asks for has
    // an English text, and the files carry nothing the program never asks for.
    void theFilesAndTheProgramUseTheSameIds()
    {
        // The program's sources, read as text for ids written as numbers.
        const QString sources =
            qEnvironmentVariable("DAWNBELL_SOURCE_DIR") + QStringLiteral("/src");
        const QList<QRegularExpression> uses = {
            // Translate(41, ...), GroupCaption(168, ...), UnitWord(lang, 81, ...), Find(187)
            QRegularExpression(QStringLiteral("(?:Translate|GroupCaption|UnitWord|LoadDayNames|"
                                              "Find)\\((?:\\*this, |lang, )?(\\d+)[,)]")),
            // constexpr int NoneTextId = 14;
            QRegularExpression(QStringLiteral("constexpr int \\w+Id = (\\d+);")),
            // the sound catalogue: {139, "alarm"}
            QRegularExpression(QStringLiteral("\\{(\\d+), \"[a-z]+\"\\}")),
            // the sample alarms: ..., 41, "Good morning!", "Flute"}
            QRegularExpression(QStringLiteral(", (\\d+), \"[^\"]+\", \"[A-Z][a-z]+\"\\}")),
        };
        // 1000 and 1001 are read by the language list as name and id, not through a call these
        // patterns match.
        QSet<int> used = {1000, 1001};
        // Subdirectories are searched too, for every .cpp and .h.
        QDirIterator files(sources, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString text = QString::fromUtf8(ReadFileBytes(files.next()));
            for (const QRegularExpression& use : uses) {
                // Group 1 of each pattern holds the id.
                for (const auto& match : use.globalMatch(text))
                    used.insert(match.captured(1).toInt());
            }
        }
        // The one hundred or so ids of the windows, the commands, the words and the sounds.
        QVERIFY2(used.size() > 110, qPrintable(QString::number(used.size())));

        // Texts the files carry ahead of the program: the floating clock's Close (8), the
        // online timer's path word (164), the sound dialog's title (22; the desktop's file
        // dialog keeps its own), and the calendar's Now and Invalid Date (63, 75; the date
        // editor has neither).
        const QSet<int> ahead = {8, 22, 63, 75, 164};
        // Every shipped file is checked against the set of ids the program uses.
        const QStringList codes = QDir(ShippedLangs()).entryList({QStringLiteral("*.txt")});
        for (const QString& file : codes) {
            QSet<int> carried;
            for (const TVelLangItem& item :
                 ParseLanguageFile(ReadFileBytes(ShippedLangs() + u'/' + file)))
                carried.insert(item.Id);
            QStringList unknown;
            // Ids a file carries that the program never uses and that are not listed as ahead.
            for (const int id : carried - used - ahead)
                unknown.append(QString::number(id));
            QVERIFY2(unknown.isEmpty(),
                     qPrintable(file + QStringLiteral(" has ids the program does not use: ") +
                                unknown.join(u' ')));
            // Only en.txt must carry every used id; other files may leave ids out, because loading
            // puts them over English.
            if (file != u"en.txt")
                continue;
            QStringList missing;
            // Ids the files may leave out: the online site (its default is no site).
            for (const int id : used - carried - QSet<int>{163})
                missing.append(QString::number(id));
            // Each missing id is named, so one failure lists all the gaps.
            QVERIFY2(missing.isEmpty(),
                     qPrintable(QStringLiteral("en.txt lacks ids the program uses: ") +
                                missing.join(u' ')));
        }
    }
};

// A QCoreApplication suffices; no window is created.
QTEST_GUILESS_MAIN(TestVelLanguages)
#include "tst_vellanguages.moc"
