#pragma once

#include "alarms/AlarmLine.h"

#include <QString>

class TAppIni;
class TSoundCatalogue;
class TVelLang;

// The web pages the program opens in the browser: the product's own pages, the sibling
// product's, the store's review page and the online alarm clock.

/// Where the links lead. The build chooses the hosts, so a packager can point them elsewhere.
struct TWebSites
{
    QString ProductHost;
    QString SiblingHost;
    /// The online alarm clock's own host: only an address there is asked whether it is offered.
    QString OnlineAlarmHost;
    /// The store page where a packaged program is rated.
    QString ReviewAddress;
};

/// @return the hosts the program was built with
const TWebSites& WebSites();

/// The pages of the product and the sibling product.
enum class TWebLink
{
    HomePage,
    Help,
    Donate,
    SiblingProduct,
    /// How to let timers wake the computer; never carries the app marker.
    WakeTimers,
    /// The repeat kinds the sibling product offers.
    MoreInfo,
    /// The store's review page of a packaged program, as it stands.
    Rate,
};

/// @return "?hlang=" and the language's hexadecimal identifier (none for English), then the
/// app marker ("&app" or "?app") when it is wanted and the program runs packaged
QString WebLinkSuffix(bool appMarker, bool storePackaged, const TVelLang& lang);
/// @return the full address of the page in the loaded language
QString WebLinkAddress(TWebLink link, bool storePackaged, const TVelLang& lang,
                       const TWebSites& sites = WebSites());

/// @return the text as a URL form value: the first CR LF a blank, UTF-8, letters, digits and
/// "*-._" as they are, blanks as "+", every other byte as "%XX"
QString UrlEncodeText(const QString& text);
/// @return the online alarm clock page that rings at the time with the label; a built-in sound
/// is named with its repeat flag. Empty when the language names no online alarm clock
QString OnlineAlarmLink(TimeOfDay time, const QString& label, const QString& sound, bool loop,
                        bool light, const TSoundCatalogue& sounds, const TVelLang& lang);
/// @return the online countdown page that runs to the moment; empty when the language names
/// no online alarm clock
QString OnlineTimerLink(LocalSeconds moment, const QString& label, bool light,
                        const TVelLang& lang);

/// What is known, without asking the site, of whether the online alarm clock is offered.
enum class TOnlineAlarmAnswer
{
    Available,
    Unavailable,
    /// Only the site can tell: ask OnlineAlarmCheckAddress and keep the answer.
    AskSite,
};
/// @return the answer from the language and the stored answer of an earlier question
TOnlineAlarmAnswer OnlineAlarmClockAnswer(const TVelLang& lang, const TAppIni* ini,
                                          const TWebSites& sites = WebSites());
/// @return the address whose body says "yes" when the site offers the online alarm clock
QString OnlineAlarmCheckAddress(const TVelLang& lang);
/// Keeps the site's answer, given as the body it sent, for good.
/// @return whether the site offers the online alarm clock
bool StoreOnlineAlarmAnswer(TAppIni& ini, const QString& body);
