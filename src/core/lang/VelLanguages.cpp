/*
 * Maps desktop locales to Windows language identifiers and holds the translation table.
 * LanguageIdOfLocale tries the full-identifier rows before the primary ones, and DesktopLanguageId
 * walks the desktop's languages through it. TVelLang keeps its items in a list in order of first
 * insertion, with a hash from id to list position for lookups. LoadLanguage fills the table with
 * English and then lays the chosen file over it. SelectLanguage finds the file and loads it, then
 * calls CacheCommonTexts, which must follow every load or the cached strings keep the previous
 * language.
 */
#include "lang/VelLanguages.h"

#include "app/AppIniClass.h"

namespace {

// One row of the primary table: a QLocale language and the low byte of its identifier.
struct TLocaleLanguageId
{
    QLocale::Language Language;
    int Id; ///< the primary language identifier
};

// The Windows primary language identifiers of the languages a desktop is likely to run in.
constexpr TLocaleLanguageId PrimaryLanguageIds[] = {
    {QLocale::Arabic, 0x01},
    {QLocale::Bulgarian, 0x02},
    {QLocale::Catalan, 0x03},
    {QLocale::Chinese, 0x04},
    {QLocale::Czech, 0x05},
    {QLocale::Danish, 0x06},
    {QLocale::German, 0x07},
    {QLocale::Greek, 0x08},
    {QLocale::English, 0x09},
    {QLocale::Spanish, 0x0A},
    {QLocale::Finnish, 0x0B},
    {QLocale::French, 0x0C},
    {QLocale::Hebrew, 0x0D},
    {QLocale::Hungarian, 0x0E},
    {QLocale::Icelandic, 0x0F},
    {QLocale::Italian, 0x10},
    {QLocale::Japanese, 0x11},
    {QLocale::Korean, 0x12},
    {QLocale::Dutch, 0x13},
    {QLocale::NorwegianBokmal, 0x14},
    {QLocale::Polish, 0x15},
    {QLocale::Portuguese, 0x16},
    {QLocale::NorwegianNynorsk, 0x14},
    {QLocale::Romansh, 0x17},
    {QLocale::Romanian, 0x18},
    {QLocale::Russian, 0x19},
    {QLocale::Croatian, 0x1A},
    {QLocale::Serbian, 0x1A},
    {QLocale::Bosnian, 0x1A},
    {QLocale::Slovak, 0x1B},
    {QLocale::Albanian, 0x1C},
    {QLocale::Swedish, 0x1D},
    {QLocale::Thai, 0x1E},
    {QLocale::Turkish, 0x1F},
    {QLocale::Urdu, 0x20},
    {QLocale::Indonesian, 0x21},
    {QLocale::Ukrainian, 0x22},
    {QLocale::Belarusian, 0x23},
    {QLocale::Slovenian, 0x24},
    {QLocale::Estonian, 0x25},
    {QLocale::Latvian, 0x26},
    {QLocale::Lithuanian, 0x27},
    {QLocale::Persian, 0x29},
    {QLocale::Vietnamese, 0x2A},
    {QLocale::Armenian, 0x2B},
    {QLocale::Azerbaijani, 0x2C},
    {QLocale::Basque, 0x2D},
    {QLocale::Macedonian, 0x2F},
    {QLocale::Afrikaans, 0x36},
    {QLocale::Georgian, 0x37},
    {QLocale::Hindi, 0x39},
    {QLocale::Irish, 0x3C},
    {QLocale::Malay, 0x3E},
    {QLocale::Kazakh, 0x3F},
    {QLocale::Swahili, 0x41},
    {QLocale::Uzbek, 0x43},
    {QLocale::Bengali, 0x45},
    {QLocale::Tamil, 0x49},
    {QLocale::Telugu, 0x4A},
    {QLocale::Marathi, 0x4E},
    {QLocale::Mongolian, 0x50},
    {QLocale::Welsh, 0x52},
    {QLocale::Galician, 0x56},
    {QLocale::Filipino, 0x64},
};

// One row of the full table; AnyTerritory matches every territory and AnyScript every script.
struct TLocaleFullId
{
    QLocale::Language Language;
    QLocale::Territory Territory;
    QLocale::Script Script; ///< AnyScript: whatever the script
    // The full identifier; its low byte is the primary language, as the "& 0xFF" tests in this
    // file read it.
    int Id;
};

// Full identifiers where a language's sub-language is other than the default one (0x04xx).
// Chinese matters most: its files carry full identifiers.
constexpr TLocaleFullId FullLanguageIds[] = {
    {QLocale::Chinese, QLocale::China, QLocale::AnyScript, 0x0804},
    {QLocale::Chinese, QLocale::Taiwan, QLocale::AnyScript, 0x0404},
    {QLocale::Chinese, QLocale::HongKong, QLocale::AnyScript, 0x0C04},
    {QLocale::Chinese, QLocale::Singapore, QLocale::AnyScript, 0x1004},
    {QLocale::Chinese, QLocale::Macao, QLocale::AnyScript, 0x1404},
    {QLocale::Chinese, QLocale::AnyTerritory, QLocale::TraditionalHanScript, 0x0404},
    {QLocale::Chinese, QLocale::AnyTerritory, QLocale::AnyScript, 0x0804},
    {QLocale::Portuguese, QLocale::Portugal, QLocale::AnyScript, 0x0816},
    {QLocale::German, QLocale::Switzerland, QLocale::AnyScript, 0x0807},
    {QLocale::German, QLocale::Austria, QLocale::AnyScript, 0x0C07},
    {QLocale::German, QLocale::Luxembourg, QLocale::AnyScript, 0x1007},
    {QLocale::German, QLocale::Liechtenstein, QLocale::AnyScript, 0x1407},
    {QLocale::French, QLocale::Belgium, QLocale::AnyScript, 0x080C},
    {QLocale::French, QLocale::Canada, QLocale::AnyScript, 0x0C0C},
    {QLocale::French, QLocale::Switzerland, QLocale::AnyScript, 0x100C},
    {QLocale::French, QLocale::Luxembourg, QLocale::AnyScript, 0x140C},
    {QLocale::Spanish, QLocale::Spain, QLocale::AnyScript, 0x0C0A},
    {QLocale::Spanish, QLocale::Mexico, QLocale::AnyScript, 0x080A},
    {QLocale::Spanish, QLocale::Colombia, QLocale::AnyScript, 0x240A},
    {QLocale::Spanish, QLocale::Argentina, QLocale::AnyScript, 0x2C0A},
    {QLocale::Spanish, QLocale::Chile, QLocale::AnyScript, 0x340A},
    {QLocale::Spanish, QLocale::UnitedStates, QLocale::AnyScript, 0x540A},
    {QLocale::Italian, QLocale::Switzerland, QLocale::AnyScript, 0x0810},
    {QLocale::Dutch, QLocale::Belgium, QLocale::AnyScript, 0x0813},
    {QLocale::Swedish, QLocale::Finland, QLocale::AnyScript, 0x081D},
    {QLocale::NorwegianNynorsk, QLocale::AnyTerritory, QLocale::AnyScript, 0x0814},
    {QLocale::Serbian, QLocale::AnyTerritory, QLocale::CyrillicScript, 0x281A},
    {QLocale::Serbian, QLocale::AnyTerritory, QLocale::AnyScript, 0x241A},
    {QLocale::Bosnian, QLocale::AnyTerritory, QLocale::AnyScript, 0x141A},
};

// Primary identifiers that UseManualMenuHotkeys and CapitalisesNouns compare with the low byte of
// an identifier.
constexpr int LangArabic = 0x01;
constexpr int LangChinese = 0x04;
constexpr int LangGerman = 0x07;
constexpr int LangHebrew = 0x0D;
constexpr int LangJapanese = 0x11;
constexpr int LangKorean = 0x12;
constexpr int LangLuxembourgish = 0x6E;

// Removes every double quote in the text, not only the enclosing ones: "\". \"" becomes ". ".
QString WithoutQuotes(QString text)
{
    return text.remove(u'"');
}

} // namespace

// Rows are tried in table order and the first match wins, so narrower rows must stay above wider
// ones. zh-TW meets its territory row and gives 0x0404; Chinese in Traditional Han script with no
// listed territory falls to the script row, 0x0404; any other Chinese gives 0x0804. ru-RU has no
// full row, so the primary row 0x19 gives 0x0400 | 0x19 = 0x0419.
int LanguageIdOfLocale(const QLocale& locale)
{
    for (const TLocaleFullId& row : FullLanguageIds) {
        if (row.Language == locale.language() &&
            (row.Territory == QLocale::AnyTerritory || row.Territory == locale.territory()) &&
            (row.Script == QLocale::AnyScript || row.Script == locale.script()))
            return row.Id;
    }
    for (const TLocaleLanguageId& row : PrimaryLanguageIds) {
        if (row.Language == locale.language())
            return 0x0400 | row.Id; // the language's default sub-language
    }
    // 0 for a language neither table lists; DesktopLanguageId skips such names.
    return 0;
}

int DesktopLanguageId(const QStringList& uiLanguages)
{
    for (const QString& name : uiLanguages) {
        const int id = LanguageIdOfLocale(QLocale(name));
        // A name that QLocale cannot place, or a language the tables lack, is skipped. en-GB gives
        // 0x0409, whose low byte 0x09 returns 9; an empty list, or one with no known language,
        // gives English.
        if (id == 0)
            continue;
        // Every English is the one English file.
        return (id & 0xFF) == EnglishLanguageId ? EnglishLanguageId : id;
    }
    return EnglishLanguageId;
}

// A found id returns its text even when that text is empty; only an absent id falls back to the
// English argument.
QString TVelLang::Translate(int id, const QString& english) const
{
    // fIndex holds positions in fItems; SetText and Clear keep the two in step.
    const auto found = fIndex.constFind(id);
    return found == fIndex.cend() ? english : fItems.at(*found).Text;
}

std::optional<QString> TVelLang::Find(int id) const
{
    const auto found = fIndex.constFind(id);
    if (found == fIndex.cend())
        return std::nullopt;
    return fItems.at(*found).Text;
}

// An id already present keeps its position, so Items stays in order of first appearance. A new id
// records fItems.size() before the append, which is the index the append gives it.
void TVelLang::SetText(int id, const QString& text)
{
    if (const auto found = fIndex.constFind(id); found != fIndex.cend()) {
        fItems[*found].Text = text;
        return;
    }
    fIndex.insert(id, fItems.size());
    fItems.append({id, text});
}

void TVelLang::AddItems(const QList<TVelLangItem>& items)
{
    for (const TVelLangItem& item : items)
        SetText(item.Id, item.Text);
}

void TVelLang::Clear()
{
    fItems.clear();
    fIndex.clear();
}

void TVelLang::LoadLanguageList(const QString& folder)
{
    LanguageList = ::LoadLanguageList(folder);
}

// Any code other than "en" first calls itself with "en", which clears the table and fills it with
// English; the language's own file is then laid over that. With "en" the table is cleared and only
// en.txt is read. When the file is missing or unreadable, the table keeps what the English step
// put in.
void TVelLang::LoadLanguage(const QString& folder, const QString& code)
{
    if (code != u"en")
        LoadLanguage(folder, QStringLiteral("en"));
    else
        Clear();
    // Code and EastAsian are set after the English step, so they override the values that step
    // set; IsLanguage reads Code, so Code must be set first.
    Code = code;
    EastAsian = IsLanguage("cn") || IsLanguage("tw") || IsLanguage("jp");
    const QString fileName = LanguageFilePath(folder, code);
    if (fileName.isEmpty())
        return;
    if (const auto bytes = ReadLanguageFileBytes(fileName))
        AddItems(ParseLanguageFile(*bytes));
}

// CurrentLanguageId goes in by reference, and a match by primary language rewrites it.
int TVelLang::FindLanguageIndex()
{
    return ::FindLanguageIndex(LanguageList, CurrentLanguageId);
}

void TVelLang::SelectLanguage(const QString& folder, int languageId)
{
    // Set before the search, which reads it and may change it. At index -1 English is loaded, but
    // the requested identifier stays.
    CurrentLanguageId = languageId;
    const int index = FindLanguageIndex();
    LoadLanguage(folder, index < 0 ? QStringLiteral("en") : LanguageList.at(index).Code);
    // Caching follows the load, so the cached texts come from the new table.
    CacheCommonTexts();
}

void TVelLang::CacheCommonTexts()
{
    // Korean writes its words apart but its counts together ("5분").
    NumberUnitSpace = EastAsian || IsLanguage("ko") ? QString() : QStringLiteral(" ");
    WordSpace = EastAsian ? QString() : QStringLiteral(" ");
    NoneText = Translate(14, QStringLiteral("(None)"));
    EveryDayText = Translate(29, QStringLiteral("Every day"));
    WeekdaysText = Translate(30, QStringLiteral("Weekdays"));
    WeekendsText = Translate(31, QStringLiteral("Weekends"));
    DeleteAlarmQuestion = Translate(4, QStringLiteral("Do you want to delete alarm “%1”?"));
    DeleteTimerQuestion = Translate(74, QStringLiteral("Do you want to delete timer “%1”?"));
    CopyText = Translate(6, QStringLiteral("Copy"));
    AlarmText = Translate(27, QStringLiteral("Alarm"));
    TimerText = Translate(58, QStringLiteral("Timer"));
    EveryPrefix = Translate(28, QStringLiteral("Every"));
    // An empty translation of "Every" stays empty, with no blank added.
    if (!EveryPrefix.isEmpty())
        EveryPrefix += u' ';
    DayWord = UnitWord(*this, 79, QStringLiteral("day"));
    DaysWord = UnitWord(*this, 85, QStringLiteral("days"));
    MinuteWord = UnitWord(*this, 81, QStringLiteral("minute"));
    MinutesWord = UnitWord(*this, 87, QStringLiteral("minutes"));
    SecondWord = UnitWord(*this, 82, QStringLiteral("second"));
    SecondsWord = UnitWord(*this, 88, QStringLiteral("seconds"));
    HourWord = UnitWord(*this, 80, QStringLiteral("hour"));
    HoursWord = UnitWord(*this, 86, QStringLiteral("hours"));
    SkipNextAlarmText = Translate(134, QStringLiteral("Skip next alarm"));
    OverdueWord = ::OverdueWord(*this);
    TodayText = Translate(98, QStringLiteral("Today"));
    TomorrowText = Translate(170, QStringLiteral("Tomorrow"));
    MinAbbrev = ::MinAbbrev(*this);
    // Quoted in the files so that their spaces survive editors that trim lines.
    SentenceSeparator = WithoutQuotes(Translate(137, QStringLiteral(". ")));
    // ". " gives ".", the separator without its spaces.
    SentenceSeparatorTrimmed = SentenceSeparator.trimmed();
    ListSeparator = WithoutQuotes(Translate(138, QStringLiteral(", ")));
}

bool TVelLang::UseManualMenuHotkeys() const
{
    // Only the low byte is compared, so every sub-language counts: 0x0804 & 0xFF is 0x04, Chinese.
    switch (CurrentLanguageId & 0xFF) {
    case LangArabic:
    case LangChinese:
    case LangHebrew:
    case LangJapanese:
    case LangKorean:
        return true;
    default:
        return false;
    }
}

bool TVelLang::IsLanguage(const char* code) const
{
    return Code.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
}

// When the table has no entry 1001, its default "$09" parses as English, and only Code decides.
// "$0407" gives 0x07, German; a value ParseLanguageId cannot read gives 0, which matches neither.
bool TVelLang::CapitalisesNouns() const
{
    // The file's own identifier counts too, so that a German file under another name does.
    const int fileLanguage = ParseLanguageId(Translate(1001, QStringLiteral("$09"))) & 0xFF;
    return IsLanguage("de") || fileLanguage == LangGerman || fileLanguage == LangLuxembourgish;
}

// A function-local static, built on its first call and shared by every caller.
TVelLang& Lang()
{
    static TVelLang lang;
    return lang;
}

void SelectStartLanguage(TVelLang& lang, const QString& folder, const TAppIni& settings,
                         const QStringList& uiLanguages)
{
    // The list must be read before selecting, since SelectLanguage searches LanguageList.
    lang.LoadLanguageList(folder);
    // The stored value exists only once the user has picked a language from the menu.
    lang.SelectLanguage(folder,
                        settings.ReadInteger(Setting::Language, DesktopLanguageId(uiLanguages)));
}

QString UnitWord(const TVelLang& lang, int id, const QString& english)
{
    const QString word = lang.Translate(id, english);
    // Lower-casing uses the default QLocale, not the loaded language.
    return lang.CapitalisesNouns() ? word : QLocale().toLower(word);
}

QString MinAbbrev(const TVelLang& lang)
{
    const QString abbreviation = UnitWord(lang, 94, QStringLiteral("min"));
    const QString word = UnitWord(lang, 81, QStringLiteral("minute"));
    // English "min" differs from "minute" and becomes "min."; an abbreviation equal to its word
    // gets no full stop.
    return abbreviation == word ? abbreviation : abbreviation + u'.';
}

QString OverdueWord(const TVelLang& lang)
{
    // Always lower case, whether or not the language capitalises nouns.
    return QLocale().toLower(lang.Translate(167, QStringLiteral("Overdue")));
}
