/*
 * Pins how web addresses are built: product and help links, URL encoding, links to an online alarm
 * clock and timer, and whether that online page is offered, with the site's answer kept in an ini
 * store. initTestCase builds a sound catalogue in a temporary folder, holding one sound, which the
 * alarm-link rows use. Each test makes its own TVelLang through SetLanguage and passes the fixed
 * host set Sites explicitly; only builtHostsAreFilledIn uses the hosts the build supplies. The
 * availability tests write a fresh ini per row, so no answer leaks from one row into the next.
 */
#include "TestSupport.h"
#include "app/AppIniClass.h"
#include "app/SettingsKeys.h"
#include "lang/VelLanguages.h"
#include "sound/SoundCatalogue.h"
#include "support/VelLibWeb.h"

#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono;

namespace {

// Its host is the online host in Sites, so a language naming this base counts as having the online
// page on the product's own site.
const QString OnlineBase = QStringLiteral("https://online.test/");

const TWebSites Sites{QStringLiteral("product.test"), QStringLiteral("sibling.test"),
                      QStringLiteral("online.test"), QStringLiteral("appstream://app.test")};

/// A language of the identifier ("$09", "$19"), optionally naming the online alarm clock.
void SetLanguage(TVelLang& lang, const QString& code, const QString& identifier,
                 const QString& onlineBase = QString())
{
    // Clearing first means no text from an earlier use survives. Text 1001 holds the identifier,
    // and text 163 is set only for a non-null base, so an empty but non-null string still sets it.
    lang.Clear();
    lang.Code = code;
    lang.SetText(1001, identifier);
    if (!onlineBase.isNull())
        lang.SetText(163, onlineBase);
}

} // namespace

// Shares one temporary folder and one sound catalogue across all its functions.
class TestWebLinks : public QObject
{
    Q_OBJECT

    QTemporaryDir fDir;
    // Held by pointer because the catalogue can only be built once initTestCase has created its
    // folder.
    std::unique_ptr<TSoundCatalogue> fSounds;

private slots:
    void initTestCase()
    {
        QVERIFY(fDir.isValid());
        const QString sounds = fDir.filePath(QStringLiteral("Sounds")) + u'/';
        QVERIFY(QDir().mkpath(sounds));
        // The catalogue is built from this one file, giving it a single sound that the rows name
        // "Birds".
        WriteFileBytes(sounds + QStringLiteral("Birds.mp3"), "data");
        fSounds = std::make_unique<TSoundCatalogue>(sounds);
        fSounds->BuildSoundCatalogue();
    }

    // English ("$09") adds no hlang, while any other identifier adds its digits, upper-cased
    // ("$0c" gives "0C") and kept whole when four long. A packaged build appends "app" after "?"
    // or "&". The wake-timers page never carries it, and Rate returns the fixed address unchanged.
    void linkTable_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("packaged");
        QTest::addColumn<int>("link");
        QTest::addColumn<QString>("address");
        const auto row = [](const char* name, const char* identifier, bool packaged, TWebLink link,
                            const char* address) {
            QTest::addRow("%s", name) << QString::fromLatin1(identifier) << packaged << int(link)
                                      << QString::fromLatin1(address);
        };
        row("English help carries no language", "$09", false, TWebLink::Help,
            "https://product.test/alarmclock/");
        row("English home page is the site's root", "$09", false, TWebLink::HomePage,
            "https://product.test/");
        row("a packaged English link starts its query with the app marker", "$09", true,
            TWebLink::Help, "https://product.test/alarmclock/?app");
        row("Russian help names the language", "$19", false, TWebLink::Help,
            "https://product.test/alarmclock/?hlang=19");
        row("packaged Russian help adds the app marker to the query", "$19", true, TWebLink::Help,
            "https://product.test/alarmclock/?hlang=19&app");
        row("the wake-timers page never carries the app marker", "$19", true, TWebLink::WakeTimers,
            "https://product.test/waketimers/?hlang=19");
        row("packaged English wake-timers page has no query at all", "$09", true,
            TWebLink::WakeTimers, "https://product.test/waketimers/");
        row("donate page", "$0c", true, TWebLink::Donate,
            "https://product.test/donate/?hlang=0C&app");
        row("the sibling product's page on its own site", "$07", false, TWebLink::SiblingProduct,
            "https://sibling.test/advanced-alarm-clock/?hlang=07");
        row("More info on the sibling site with the app marker", "$09", true, TWebLink::MoreInfo,
            "https://sibling.test/help/alarms/?app");
        row("a four-digit identifier is passed whole", "$0804", false, TWebLink::Help,
            "https://product.test/alarmclock/?hlang=0804");
        row("the review page stands as it is", "$19", true, TWebLink::Rate, "appstream://app.test");
    }

    void linkTable()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, packaged);
        QFETCH(int, link);
        QFETCH(QString, address);
        TVelLang lang;
        SetLanguage(lang, QStringLiteral("xx"), identifier);
        // The column stores the link as an int, so it is cast back to the enum here.
        QCOMPARE(WebLinkAddress(TWebLink(link), packaged, lang, Sites), address);
    }

    // A language with no identifier set behaves like English: no language query, and only "?app"
    // when packaged.
    void englishIsTheDefaultIdentifier()
    {
        TVelLang lang;
        QCOMPARE(WebLinkSuffix(true, false, lang), QString());
        QCOMPARE(WebLinkSuffix(true, true, lang), QStringLiteral("?app"));
    }

    // Uses the hosts the build supplies and the overload without a site set, so the help link must
    // start with the built product host.
    void builtHostsAreFilledIn()
    {
        QVERIFY(!WebSites().ProductHost.isEmpty());
        QVERIFY(!WebSites().SiblingHost.isEmpty());
        QVERIFY(!WebSites().OnlineAlarmHost.isEmpty());
        QVERIFY(WebLinkAddress(TWebLink::Help, false, TVelLang())
                    .startsWith(QStringLiteral("https://") + WebSites().ProductHost + u'/'));
    }

    // A blank becomes "+". Letters, digits, "*", "-", "." and "_" stay as they are, and everything
    // else becomes "%" plus upper-case hex of each UTF-8 byte. For example, "50% + 1" gives
    // "50%25+%2B+1". A null string stays null.
    void urlEncodeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::addRow("a blank becomes a plus")
            << QStringLiteral("Wake up") << QStringLiteral("Wake+up");
        QTest::addRow("percent and plus are encoded")
            << QStringLiteral("50% + 1") << QStringLiteral("50%25+%2B+1");
        QTest::addRow("star, dash, dot and underscore stay")
            << QStringLiteral("a*b-c.d_e") << QStringLiteral("a*b-c.d_e");
        QTest::addRow("other punctuation is encoded")
            << QStringLiteral("~!/&#?=") << QStringLiteral("%7E%21%2F%26%23%3F%3D");
        QTest::addRow("letters beyond ASCII go as UTF-8 bytes")
            << QStringLiteral("Привет é")
            << QStringLiteral("%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82+%C3%A9");
        QTest::addRow("a character beyond the basic plane goes as its four bytes")
            << QStringLiteral("\U0001F600") << QStringLiteral("%F0%9F%98%80");
        QTest::addRow("control bytes are encoded")
            << QStringLiteral("a\tb\x01") << QStringLiteral("a%09b%01");
        // Only the first CR LF turns into a single "+". Later pairs are encoded byte by byte, as a
        // lone LF is.
        QTest::addRow("only the first line break becomes a blank")
            << QStringLiteral("one\r\ntwo\r\nthree") << QStringLiteral("one+two%0D%0Athree");
        QTest::addRow("a lone line feed is encoded")
            << QStringLiteral("a\nb") << QStringLiteral("a%0Ab");
        QTest::addRow("nothing stays nothing") << QString() << QString();
    }

    void urlEncodeText()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(UrlEncodeText(text), encoded);
    }

    // The fragment carries time as HH:MM, then title, sound and loop, then theme: 0 for light and
    // 1 for dark. Sound and loop appear only when the sound matches a catalogue name in exactly
    // the same case, and a missing label drops title.
    void onlineAlarmLink_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("link");
        QTest::addRow("a built-in sound repeating in the light theme")
            << 7 * 60 + 5 << QStringLiteral("Wake up") << QStringLiteral("Birds") << true << true
            << OnlineBase + QStringLiteral("#time=07:05&title=Wake+up&sound=birds&loop=1&theme=0");
        QTest::addRow("a built-in sound once in the dark theme")
            << 23 * 60 + 59 << QStringLiteral("x") << QStringLiteral("Birds") << false << false
            << OnlineBase + QStringLiteral("#time=23:59&title=x&sound=birds&loop=0&theme=1");
        QTest::addRow("a user file adds neither sound nor loop")
            << 6 * 60 << QStringLiteral("Work") << QStringLiteral("/home/me/song.mp3") << true
            << true << OnlineBase + QStringLiteral("#time=06:00&title=Work&theme=0");
        QTest::addRow("the sound name matches in its own case only")
            << 6 * 60 << QStringLiteral("Work") << QStringLiteral("birds") << true << true
            << OnlineBase + QStringLiteral("#time=06:00&title=Work&theme=0");
        QTest::addRow("no label, no title") << 0 << QString() << QString() << false << true
                                            << OnlineBase + QStringLiteral("#time=00:00&theme=0");
        // The title follows the UrlEncodeText rule, so only the first line break becomes a "+".
        QTest::addRow("a two-line label is sent on one line")
            << 12 * 60 << QStringLiteral("a\r\nb\r\nc") << QString() << false << true
            << OnlineBase + QStringLiteral("#time=12:00&title=a+b%0D%0Ac&theme=0");
    }

    void onlineAlarmLink()
    {
        QFETCH(int, minutes);
        QFETCH(QString, label);
        QFETCH(QString, sound);
        QFETCH(bool, loop);
        QFETCH(bool, light);
        QFETCH(QString, link);
        TVelLang lang;
        SetLanguage(lang, QStringLiteral("en"), QStringLiteral("$09"), OnlineBase);
        // Minutes are turned into seconds for TimeOfDay. For example, 7 * 60 + 5 = 425 minutes is
        // 25500 seconds, shown as "07:05".
        QCOMPARE(
            OnlineAlarmLink(TimeOfDay(minutes * 60), label, sound, loop, light, *fSounds, lang),
            link);
    }

    // A label normally becomes a path segment before the ISO moment. A slash, ampersand or plus in
    // the label, or a length of 200 characters or more, moves it into the fragment as title after
    // date. "Big trip" stays in the path because its label has none of those characters.
    void onlineTimerLink_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("link");
        const QString moment = QStringLiteral("2026-12-15T07:05:00");
        QTest::addRow("a plain label is a path segment")
            << QStringLiteral("Trip") << true
            << OnlineBase + QStringLiteral("timer/Trip/") + moment + QStringLiteral("/#theme=0");
        QTest::addRow("an encoded label stays a path segment")
            << QStringLiteral("Big trip") << false
            << OnlineBase + QStringLiteral("timer/Big+trip/") + moment +
                   QStringLiteral("/#theme=1");
        QTest::addRow("a slash moves the label into the fragment")
            << QStringLiteral("A/B") << true
            << OnlineBase + QStringLiteral("timer/#date=") + moment +
                   QStringLiteral("&title=A%2FB&theme=0");
        QTest::addRow("an ampersand moves the label into the fragment")
            << QStringLiteral("A&B") << false
            << OnlineBase + QStringLiteral("timer/#date=") + moment +
                   QStringLiteral("&title=A%26B&theme=1");
        QTest::addRow("a plus moves the label into the fragment")
            << QStringLiteral("1+1") << true
            << OnlineBase + QStringLiteral("timer/#date=") + moment +
                   QStringLiteral("&title=1%2B1&theme=0");
        QTest::addRow("a label of 200 characters moves into the fragment")
            << QString(200, u'a') << true
            << OnlineBase + QStringLiteral("timer/#date=") + moment + QStringLiteral("&title=") +
                   QString(200, u'a') + QStringLiteral("&theme=0");
        QTest::addRow("a label of 199 characters stays in the path")
            << QString(199, u'a') << true
            << OnlineBase + QStringLiteral("timer/") + QString(199, u'a') + u'/' + moment +
                   QStringLiteral("/#theme=0");
    }

    void onlineTimerLink()
    {
        QFETCH(QString, label);
        QFETCH(bool, light);
        QFETCH(QString, link);
        TVelLang lang;
        SetLanguage(lang, QStringLiteral("en"), QStringLiteral("$09"), OnlineBase);
        // LocalAt's seconds default to zero here, giving "T07:05:00" in the moment.
        QCOMPARE(OnlineTimerLink(LocalAt(2026, 12, 15, 7, 5), label, light, lang), link);
    }

    // A language that sets text 164 gets that word as the path segment in place of "timer".
    void timerPathFollowsTheLanguage()
    {
        TVelLang lang;
        SetLanguage(lang, QStringLiteral("de"), QStringLiteral("$07"), OnlineBase);
        lang.SetText(164, QStringLiteral("wecker"));
        QCOMPARE(OnlineTimerLink(LocalAt(2027, 1, 2, 3, 4, 5), QStringLiteral("X"), true, lang),
                 OnlineBase + QStringLiteral("wecker/X/2027-01-02T03:04:05/#theme=0"));
    }

    // With no online base set, both links are empty and the answer is Unavailable even without an
    // ini.
    void withoutAnOnlinePageThereIsNoLink()
    {
        TVelLang lang;
        SetLanguage(lang, QStringLiteral("en"), QStringLiteral("$09"));
        QCOMPARE(OnlineAlarmLink(TimeOfDay(0), QStringLiteral("a"), QStringLiteral("Birds"), true,
                                 true, *fSounds, lang),
                 QString());
        QCOMPARE(OnlineTimerLink(LocalAt(2026, 1, 1), QStringLiteral("a"), true, lang), QString());
        QCOMPARE(OnlineAlarmClockAnswer(lang, nullptr, Sites), TOnlineAlarmAnswer::Unavailable);
    }

    // The online page on the own site is offered only in English: the app asks the site unless a
    // stored answer exists, and then takes that answer. Other languages there, or no ini at all,
    // get no. A page on another site is offered at once, whatever is stored.
    void availability_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("hasIni");
        QTest::addColumn<int>("stored"); // -1: nothing stored
        QTest::addColumn<int>("answer");
        const int ask = int(TOnlineAlarmAnswer::AskSite);
        const int yes = int(TOnlineAlarmAnswer::Available);
        const int no = int(TOnlineAlarmAnswer::Unavailable);
        QTest::addRow("English on the own site, never asked: ask")
            << QStringLiteral("en") << OnlineBase << true << -1 << ask;
        // The own host is found regardless of letter case, so this upper-case base still counts as
        // the own site.
        QTest::addRow("the host is found in any letter case")
            << QStringLiteral("en") << QStringLiteral("HTTPS://Online.Test/") << true << -1 << ask;
        QTest::addRow("a stored yes is taken")
            << QStringLiteral("en") << OnlineBase << true << 1 << yes;
        QTest::addRow("a stored no is taken without asking")
            << QStringLiteral("en") << OnlineBase << true << 0 << no;
        QTest::addRow("another language on the own site is not offered")
            << QStringLiteral("de") << OnlineBase << true << 1 << no;
        QTest::addRow("no settings store yet: not offered")
            << QStringLiteral("en") << OnlineBase << false << -1 << no;
        // The stored value is written, but no ini is passed, so the yes comes only from the page
        // being on another site.
        QTest::addRow("a page on another site is offered without asking")
            << QStringLiteral("ru") << QStringLiteral("https://budilnik.test/") << false << 0
            << yes;
    }

    void availability()
    {
        QFETCH(QString, code);
        QFETCH(QString, base);
        QFETCH(bool, hasIni);
        QFETCH(int, stored);
        QFETCH(int, answer);
        TVelLang lang;
        SetLanguage(lang, code, QStringLiteral("$09"), base);
        QTemporaryDir dir;
        TAppIni ini;
        ini.SetFileName(dir.filePath(QStringLiteral("Data.ini")));
        // The answer is kept under the TMainFormInfo key. A stored of -1 writes nothing, which
        // means "never asked".
        if (stored >= 0)
            ini.WriteBool(Setting::TMainFormInfo, stored == 1);
        QCOMPARE(int(OnlineAlarmClockAnswer(lang, hasIni ? &ini : nullptr, Sites)), answer);
    }

    // Only a body of exactly "yes" counts as available; a trailing line break or an empty body
    // does not. The answer is stored either way, so later checks see it.
    void theSiteAnswerIsKept_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("available");
        QTest::addRow("yes") << QStringLiteral("yes") << true;
        QTest::addRow("anything else") << QStringLiteral("no") << false;
        QTest::addRow("yes with more after it") << QStringLiteral("yes\n") << false;
        QTest::addRow("no answer at all") << QString() << false;
    }

    void theSiteAnswerIsKept()
    {
        QFETCH(QString, body);
        QFETCH(bool, available);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Data.ini"));
        {
            TAppIni ini;
            ini.SetFileName(file);
            QCOMPARE(StoreOnlineAlarmAnswer(ini, body), available);
        }
        TAppIni reread;
        reread.SetFileName(file);
        QVERIFY(reread.ValueExists(Setting::TMainFormInfo));
        // The fallback is the opposite of the expected value, so this passes only if the stored
        // answer is actually read back.
        QCOMPARE(reread.ReadBool(Setting::TMainFormInfo, !available), available);
        TVelLang lang;
        SetLanguage(lang, QStringLiteral("en"), QStringLiteral("$09"), OnlineBase);
        QCOMPARE(OnlineAlarmClockAnswer(lang, &reread, Sites),
                 available ? TOnlineAlarmAnswer::Available : TOnlineAlarmAnswer::Unavailable);
        // The address used to ask the site is the online base followed by "check-btn/".
        QCOMPARE(OnlineAlarmCheckAddress(lang), OnlineBase + QStringLiteral("check-btn/"));
    }
};

// The generated main runs every slot of the object without a GUI.
QTEST_GUILESS_MAIN(TestWebLinks)
#include "tst_weblinks.moc"
