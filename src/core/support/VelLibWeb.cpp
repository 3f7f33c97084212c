/*
 * Builds the addresses the program opens in the browser and decides whether the online alarm clock
 * is offered. Hosts come from the build through WebSites. The language supplies its identifier and
 * the online alarm clock base through TVelLang::Translate, and WebLinkSuffix adds the language and
 * the app marker to each product page. For the online alarm clock, OnlineAlarmClockAnswer decides
 * first. On AskSite the caller fetches OnlineAlarmCheckAddress and passes the body to
 * StoreOnlineAlarmAnswer, which writes the setting that later answers read.
 */
#include "support/VelLibWeb.h"

#include "alarms/AlarmTexts.h"
#include "app/AppIniClass.h"
#include "app/SettingsKeys.h"
#include "lang/VelLanguages.h"
#include "sound/SoundCatalogue.h"
#include "support/VelLib.h"

// The build passes the hosts in (see the top-level CMakeLists.txt); nothing else names them.
#ifndef DAWNBELL_PRODUCT_HOST
#error "DAWNBELL_PRODUCT_HOST is set by the build"
#endif

namespace {

// Text identifiers passed to TVelLang::Translate.
constexpr int OnlineAlarmBaseId = 163;
constexpr int OnlineTimerPathId = 164;
constexpr int LanguageIdentifierId = 1001;

QString ThemeDigit(bool light)
{
    // "0" marks the light theme in the page address and "1" the other theme.
    return light ? QStringLiteral("0") : QStringLiteral("1");
}

QString OnlineAlarmBase(const TVelLang& lang)
{
    return lang.Translate(OnlineAlarmBaseId, QString());
}

} // namespace

const TWebSites& WebSites()
{
    // Built once on the first call; the returned reference stays valid for the rest of the
    // program.
    static const TWebSites sites{
        QStringLiteral(DAWNBELL_PRODUCT_HOST), QStringLiteral(DAWNBELL_SIBLING_HOST),
        QStringLiteral(DAWNBELL_ONLINE_ALARM_HOST), QStringLiteral(DAWNBELL_REVIEW_ADDRESS)};
    return sites;
}

QString WebLinkSuffix(bool appMarker, bool storePackaged, const TVelLang& lang)
{
    const QString hex =
        lang.Translate(LanguageIdentifierId, QStringLiteral("$09")).mid(1).toUpper();
    QString suffix = hex == QLatin1String("09") ? QString() : QStringLiteral("?hlang=") + hex;
    if (appMarker && storePackaged)
        suffix += suffix.isEmpty() ? QStringLiteral("?app") : QStringLiteral("&app");
    return suffix;
}

QString WebLinkAddress(TWebLink link, bool storePackaged, const TVelLang& lang,
                       const TWebSites& sites)
{
    const auto page = [&](const QString& host, const char* path, bool appMarker) {
        // An empty path, as for HomePage, leaves the address ending in the "/" after the host,
        // followed by the suffix.
        return QStringLiteral("https://") + host + u'/' + QLatin1String(path) +
               WebLinkSuffix(appMarker, storePackaged, lang);
    };
    switch (link) {
    case TWebLink::HomePage:
        return page(sites.ProductHost, "", true);
    case TWebLink::Help:
        return page(sites.ProductHost, "alarmclock/", true);
    case TWebLink::Donate:
        return page(sites.ProductHost, "donate/", true);
    case TWebLink::SiblingProduct:
        return page(sites.SiblingHost, "advanced-alarm-clock/", true);
    case TWebLink::WakeTimers:
        return page(sites.ProductHost, "waketimers/", false);
    case TWebLink::MoreInfo:
        return page(sites.SiblingHost, "help/alarms/", true);
    case TWebLink::Rate:
        // The rating page address is returned as built, with no language or app suffix.
        return sites.ReviewAddress;
    }
    // Reached only for a value outside the enum's listed ones.
    return {};
}

QString UrlEncodeText(const QString& text)
{
    QString single = text;
    const qsizetype lineBreak = single.indexOf(QStringLiteral("\r\n"));
    if (lineBreak >= 0)
        single.replace(lineBreak, 2, u' ');
    static const char hexDigits[] = "0123456789ABCDEF";
    QString encoded;
    const QByteArray bytes = single.toUtf8();
    encoded.reserve(bytes.size() * 3);
    // Each UTF-8 byte is tested on its own, so "é" (C3 A9) becomes "%C3%A9". The cast keeps bytes
    // above 127 from going negative before the shift picks the high digit.
    for (const char signedByte : bytes) {
        const auto byte = static_cast<unsigned char>(signedByte);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' ||
            byte == '_') {
            encoded += QChar(byte);
        } else if (byte == ' ') {
            encoded += u'+';
        } else {
            encoded += u'%';
            encoded += QChar(hexDigits[byte >> 4]);
            encoded += QChar(hexDigits[byte & 0x0F]);
        }
    }
    return encoded;
}

QString OnlineAlarmLink(TimeOfDay time, const QString& label, const QString& sound, bool loop,
                        bool light, const TSoundCatalogue& sounds, const TVelLang& lang)
{
    const QString base = OnlineAlarmBase(lang);
    if (base.isEmpty())
        return {};
    // Hours wrap at 24, so 1530 minutes gives "01:30".
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(time).count();
    QString link = base + QStringLiteral("#time=") + TwoDigits(int(minutes / 60 % 24)) + u':' +
                   TwoDigits(int(minutes % 60));
    if (!label.isEmpty())
        link += QStringLiteral("&title=") + UrlEncodeText(label);
    // Only a built-in sound is sent, lower-cased, with loop as "1" or "0"; any other sound leaves
    // both out.
    if (sounds.IsBuiltInSoundName(sound))
        link += QStringLiteral("&sound=") + sound.toLower() + QStringLiteral("&loop=") +
                (loop ? u'1' : u'0');
    return link + QStringLiteral("&theme=") + ThemeDigit(light);
}

QString OnlineTimerLink(LocalSeconds moment, const QString& label, bool light, const TVelLang& lang)
{
    const QString base = OnlineAlarmBase(lang);
    if (base.isEmpty())
        return {};
    const QString link = base + lang.Translate(OnlineTimerPathId, QStringLiteral("timer")) + u'/';
    // The site reads the label as a path segment; one that would break the path goes in the
    // fragment instead.
    if (label.size() >= 200 || label.contains(u'&') || label.contains(u'/') || label.contains(u'+'))
        return link + QStringLiteral("#date=") + IsoDateTimeText(moment) +
               QStringLiteral("&title=") + UrlEncodeText(label) + QStringLiteral("&theme=") +
               ThemeDigit(light);
    // In the path form only the theme goes in the fragment; the label and the moment are path
    // segments.
    return link + UrlEncodeText(label) + u'/' + IsoDateTimeText(moment) +
           QStringLiteral("/#theme=") + ThemeDigit(light);
}

TOnlineAlarmAnswer OnlineAlarmClockAnswer(const TVelLang& lang, const TAppIni* ini,
                                          const TWebSites& sites)
{
    const QString address = OnlineAlarmBase(lang);
    if (address.isEmpty())
        return TOnlineAlarmAnswer::Unavailable;
    // A language file may point to a page of another site, which is not asked.
    if (!address.toLower().contains(sites.OnlineAlarmHost.toLower()))
        return TOnlineAlarmAnswer::Available;
    // With the site's own host, the answer goes further only for English and a settings file.
    if (lang.Code != QLatin1String("en") || !ini)
        return TOnlineAlarmAnswer::Unavailable;
    // A stored answer from an earlier question wins over asking again.
    if (ini->ValueExists(Setting::TMainFormInfo))
        return ini->ReadBool(Setting::TMainFormInfo, false) ? TOnlineAlarmAnswer::Available
                                                            : TOnlineAlarmAnswer::Unavailable;
    return TOnlineAlarmAnswer::AskSite;
}

QString OnlineAlarmCheckAddress(const TVelLang& lang)
{
    return OnlineAlarmBase(lang) + QStringLiteral("check-btn/");
}

bool StoreOnlineAlarmAnswer(TAppIni& ini, const QString& body)
{
    // Only the exact body "yes" counts; any other body, one with blanks or line breaks included,
    // stores false.
    const bool available = body == QLatin1String("yes");
    ini.WriteBool(Setting::TMainFormInfo, available);
    return available;
}
