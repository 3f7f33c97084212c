#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class TAppIni;

// Language files: "<code>.txt" in the program's Langs folder, one entry per line as "NNNN=text"
// (a four-digit id, "=" as the fifth character), ";" comments, continuation lines appended to
// the entry above, "##" for a line break. The first line never holds an entry. Entry 1000 is
// the language's own name, 1001 its Windows language identifier ("$19", "$0804").

/// The Windows language identifier of English, the language under every other one.
inline constexpr int EnglishLanguageId = 0x09;

/// One translation of the table.
struct TVelLangItem
{
    int Id = 0;
    QString Text;

    bool operator==(const TVelLangItem&) const = default;
};

/// One language file found in the folder.
struct TVelLangListItem
{
    QString Code;        ///< the file name without ".txt", as found on the disk
    int LangId = 0;      ///< entry 1001; never 0 in the list
    QString DisplayName; ///< entry 1000; never empty in the list

    bool operator==(const TVelLangListItem&) const = default;
};

/// What the scan of one language file found: its name and identifier, when it has both.
struct TVelLangHeader
{
    QString DisplayName;
    int LangId = 0;
};

/// @return the file's entries in file order, each id once (a later text replacing an earlier
/// one in place); entry lines whose id is not four digits are dropped with their continuation
/// lines, and so are continuation lines with no entry above them. Any bytes are read in time
/// linear in their size.
QList<TVelLangItem> ParseLanguageFile(const QByteArray& bytes);
/// @return entries 1000 and 1001 of the file, as the language list takes them (the line's
/// value only, no continuation lines, no "##" breaks); nothing when the file lacks a usable
/// name or identifier
std::optional<TVelLangHeader> ScanLanguageFile(const QByteArray& bytes);
/// @return the text of a language file's bytes: the byte-order mark decides the encoding;
/// without one, UTF-8 when the bytes are UTF-8 (also when cut off inside a character), else
/// Windows-1252
QString DecodeLanguageFile(const QByteArray& bytes);
/// @return the file's bytes, or nothing when it cannot be read; of a file too large to be a
/// language file only its first megabytes, up to the last whole line
std::optional<QByteArray> ReadLanguageFileBytes(const QString& fileName);
/// @return the identifier of a 1001 value: "$" and hexadecimal digits, or decimal; 0 when it
/// is no number or no 16-bit language identifier
int ParseLanguageId(const QString& value);

/// @return the path of the folder's file of the language, "<code>.txt" or a name that differs
/// from it in case only; empty when there is none (an empty folder name names no folder)
QString LanguageFilePath(const QString& folder, const QString& code);
/// @return the language files of the folder with a usable name and identifier, in the
/// locale's case-insensitive order of their codes
QList<TVelLangListItem> LoadLanguageList(const QString& folder);
/// @return the index of the entry with the identifier, else of the first entry with its
/// primary language (and the identifier becomes that primary language), else -1
int FindLanguageIndex(const QList<TVelLangListItem>& list, int& languageId);
/// @return whether the language has an item in the Language menu: a name that begins with
/// "??" marks a file the menu does not offer (it can still be chosen through the settings)
bool ShownInLanguageMenu(const TVelLangListItem& language);

/// @return the Windows language identifier of a locale (such as 0x0419 for ru-RU, 0x0804 for
/// zh-CN), or 0 for a language the table does not know
int LanguageIdOfLocale(const QLocale& locale);
/// @return the language the desktop shows its user interface in, as a Windows language
/// identifier: the first of the desktop's languages (QLocale::system().uiLanguages()) that the
/// table knows, 9 for any English, and English when it knows none of them
int DesktopLanguageId(const QStringList& uiLanguages);

/// The translation table: every visible text has an integer id and an English default, so the
/// program runs complete without any language file. Loading a language puts English under it;
/// the cached texts are filled by CacheCommonTexts after every load.
class TVelLang
{
public:
    /// @return the translation of the id, or the English default when the table lacks it (an
    /// empty translation is a translation)
    QString Translate(int id, const QString& english) const;
    /// @return the translation of the id, when the table has one
    std::optional<QString> Find(int id) const;
    bool Contains(int id) const { return fIndex.contains(id); }
    /// @return the table in file order: English entries first, then the language's new ids
    const QList<TVelLangItem>& Items() const { return fItems; }

    /// Puts a translation into the table, replacing an earlier one of the same id in place.
    void SetText(int id, const QString& text);
    /// Puts the items into the table in their order, as SetText does for each.
    void AddItems(const QList<TVelLangItem>& items);
    /// Empties the table, back to the English defaults.
    void Clear();

    /// Reads the folder's language files into LanguageList.
    void LoadLanguageList(const QString& folder);
    /// Fills the table from the folder: English first (from "en.txt"), then the language's own
    /// file over it. A missing file leaves the other's texts, and the program's defaults for
    /// what neither has. Sets Code and EastAsian; CacheCommonTexts is to follow.
    void LoadLanguage(const QString& folder, const QString& code);
    /// @return the index in LanguageList of CurrentLanguageId, or -1; a match by primary
    /// language makes CurrentLanguageId that primary language
    int FindLanguageIndex();
    /// Makes the language with the identifier current: finds its file in LanguageList, loads
    /// it (English when no file has it; CurrentLanguageId keeps the identifier then) and fills
    /// the cached texts. At start the identifier is the stored "Language" value, with
    /// DesktopLanguageId as its default; after a pick from the menu, the item's identifier.
    void SelectLanguage(const QString& folder, int languageId);
    /// Fills the cached texts below from the table.
    void CacheCommonTexts();

    /// @return whether menus carry their accelerators in their texts ("(&A)") instead of
    /// having them assigned: Arabic, Chinese, Hebrew, Japanese and Korean
    bool UseManualMenuHotkeys() const;
    /// @return whether the loaded language is the one of the code ("de", "ru"); file names
    /// are matched without regard to case
    bool IsLanguage(const char* code) const;
    /// @return whether the loaded language writes its nouns with a capital, so that unit words
    /// keep their case ("5 Minuten")
    bool CapitalisesNouns() const;

    QString Code = QStringLiteral("en");
    /// Chinese or Japanese (codes cn, tw, jp): texts need a font that covers them
    bool EastAsian = false;
    /// The language files found at start, in menu order.
    QList<TVelLangListItem> LanguageList;
    /// The Windows language identifier of the selected language; persisted as "Language".
    int CurrentLanguageId = EnglishLanguageId;

    // The cached texts: read where drawing and formatting would otherwise look them up.
    QString NumberUnitSpace = QStringLiteral(" ");
    QString WordSpace = QStringLiteral(" ");
    QString NoneText = QStringLiteral("(None)");
    QString EveryDayText = QStringLiteral("Every day");
    QString WeekdaysText = QStringLiteral("Weekdays");
    QString WeekendsText = QStringLiteral("Weekends");
    QString DeleteAlarmQuestion = QStringLiteral("Do you want to delete alarm “%1”?");
    QString DeleteTimerQuestion = QStringLiteral("Do you want to delete timer “%1”?");
    QString CopyText = QStringLiteral("Copy");
    QString AlarmText = QStringLiteral("Alarm");
    QString TimerText = QStringLiteral("Timer");
    QString EveryPrefix = QStringLiteral("Every ");
    QString DayWord = QStringLiteral("day");
    QString DaysWord = QStringLiteral("days");
    QString MinuteWord = QStringLiteral("minute");
    QString MinutesWord = QStringLiteral("minutes");
    QString SecondWord = QStringLiteral("second");
    QString SecondsWord = QStringLiteral("seconds");
    QString HourWord = QStringLiteral("hour");
    QString HoursWord = QStringLiteral("hours");
    QString SkipNextAlarmText = QStringLiteral("Skip next alarm");
    QString OverdueWord = QStringLiteral("overdue");
    QString TodayText = QStringLiteral("Today");
    QString TomorrowText = QStringLiteral("Tomorrow");
    QString MinAbbrev = QStringLiteral("min.");
    QString SentenceSeparator = QStringLiteral(". ");
    QString SentenceSeparatorTrimmed = QStringLiteral(".");
    QString ListSeparator = QStringLiteral(", ");

private:
    QList<TVelLangItem> fItems;
    QHash<int, qsizetype> fIndex; ///< id -> position in fItems
};

/// @return the program's one translation table
TVelLang& Lang();

/// Chooses the language at start: lists the folder's files, then selects the stored "Language"
/// value, else the desktop's language (DesktopLanguageId of uiLanguages), else English.
void SelectStartLanguage(TVelLang& lang, const QString& folder, const TAppIni& settings,
                         const QStringList& uiLanguages);

/// @return the abbreviation of "minute" (lower case unless the language capitalises nouns),
/// with a full stop when it differs from the word ("min.")
QString MinAbbrev(const TVelLang& lang = Lang());
/// @return the word "overdue", lower case
QString OverdueWord(const TVelLang& lang = Lang());
/// @return a unit word as it follows a count: lower case, unless the language capitalises its
/// nouns
QString UnitWord(const TVelLang& lang, int id, const QString& english);

// Counts, placeholders, colons and day names.

/// @return the form of a Russian or Ukrainian word for the count: one for 1, 21, 101; few for
/// 2-4, 22-24; many for 0, 5-20, 25-30, 111-114
QString SlavicPluralForm(qint64 n, const QString& one, const QString& few, const QString& many);
/// @return the form of a Polish word for the count: one only for 1; few for 2-4, 22-24, ...
/// except 12-14; many otherwise
QString PolishPluralForm(qint64 n, const QString& one, const QString& few, const QString& many);
/// @return the count with its unit word ("1 minute", "5 minutes", "22 минуты", "5分钟"); in
/// Russian, Ukrainian and Polish the word takes the form the count asks for when the
/// singular passed in is one the program knows
QString QuantityText(qint64 n, const QString& singular, const QString& plural,
                     const TVelLang& lang = Lang());
/// @return the text with "%1", "%2", ... replaced by the values in that order
QString FillPlaceholders(QString text, const QStringList& values);
/// @return the colon that follows a label: "：" in Chinese and Japanese, " :" in French
QString ColonSuffix(const TVelLang& lang = Lang());
/// @return the label without its trailing colon (" :" in French, ":" or "：")
QString StripColon(const QString& text, const TVelLang& lang = Lang());
/// Replaces the seven day names (Sunday first) with those of the entry (id 187 long names,
/// 188 short ones; the file lists them Monday first, split by "|"). An entry that is absent
/// or does not hold seven non-empty names leaves them as they are.
void LoadDayNames(int id, std::array<QString, 7>& names, const TVelLang& lang = Lang());
