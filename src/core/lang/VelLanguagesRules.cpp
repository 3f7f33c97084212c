// Counts with their unit words, placeholders, colons after labels and day names: the small
// text rules that make composed captions read naturally in every language.
#include "lang/VelLanguages.h"

namespace {

struct TPluralForms
{
    const char* Code;
    const char16_t* One;
    const char16_t* Few;
    const char16_t* Many;
};

// The words whose forms the files cannot give: a file holds one singular and one plural.
constexpr TPluralForms PluralForms[] = {
    {"ru", u"неделя", u"недели", u"недель"},
    {"ru", u"день", u"дня", u"дней"},
    {"ru", u"час", u"часа", u"часов"},
    {"ru", u"минута", u"минуты", u"минут"},
    {"ru", u"секунда", u"секунды", u"секунд"},
    {"ua", u"тиждень", u"тижні", u"тижнів"},
    {"ua", u"день", u"дні", u"днів"},
    {"ua", u"година", u"години", u"годин"},
    {"ua", u"хвилина", u"хвилини", u"хвилин"},
    {"ua", u"секунда", u"секунди", u"секунд"},
    {"pl", u"tydzień", u"tygodnie", u"tygodni"},
    {"pl", u"dzień", u"dni", u"dni"},
    {"pl", u"godzina", u"godziny", u"godzin"},
    {"pl", u"minuta", u"minuty", u"minut"},
    {"pl", u"sekunda", u"sekundy", u"sekund"},
};

/// @return the count without its sign, without overflowing at the smallest value
quint64 Magnitude(qint64 n)
{
    return n < 0 ? quint64(-(n + 1)) + 1 : quint64(n);
}

} // namespace

QString SlavicPluralForm(qint64 n, const QString& one, const QString& few, const QString& many)
{
    const quint64 count = Magnitude(n);
    const quint64 lastTwo = count % 100;
    if (lastTwo == 0 || (lastTwo >= 5 && lastTwo <= 20))
        return many;
    const quint64 last = count % 10;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

QString PolishPluralForm(qint64 n, const QString& one, const QString& few, const QString& many)
{
    const quint64 count = Magnitude(n);
    if (count == 1)
        return one;
    const quint64 lastTwo = count % 100;
    const quint64 last = count % 10;
    if (last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14))
        return few;
    return many;
}

QString QuantityText(qint64 n, const QString& singular, const QString& plural, const TVelLang& lang)
{
    if (n == 1)
        return QStringLiteral("1") + lang.NumberUnitSpace + singular;
    for (const TPluralForms& row : PluralForms) {
        if (!lang.IsLanguage(row.Code) || singular != QStringView(row.One))
            continue;
        const QString one = QString::fromUtf16(row.One);
        const QString few = QString::fromUtf16(row.Few);
        const QString many = QString::fromUtf16(row.Many);
        const QString form = lang.IsLanguage("pl") ? PolishPluralForm(n, one, few, many)
                                                   : SlavicPluralForm(n, one, few, many);
        return QString::number(n) + u' ' + form;
    }
    return QString::number(n) + lang.NumberUnitSpace + plural;
}

QString FillPlaceholders(QString text, const QStringList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        text.replace(u'%' + QString::number(i + 1), values.at(i), Qt::CaseInsensitive);
    return text;
}

QString ColonSuffix(const TVelLang& lang)
{
    if (lang.EastAsian)
        return QStringLiteral("：");
    if (lang.IsLanguage("fr"))
        return QStringLiteral(" :");
    return QStringLiteral(":");
}

QString StripColon(const QString& text, const TVelLang& lang)
{
    if (lang.IsLanguage("fr") && text.endsWith(QLatin1String(" :")))
        return text.chopped(2);
    if (text.endsWith(u':') || text.endsWith(u'：'))
        return text.chopped(1);
    return text;
}

void LoadDayNames(int id, std::array<QString, 7>& names, const TVelLang& lang)
{
    const std::optional<QString> entry = lang.Find(id);
    if (!entry)
        return;
    const QStringList parts = entry->split(u'|');
    // A name left out would leave a blank where the day belongs; the system's names are better.
    if (parts.size() != 7 || parts.contains(QString()))
        return;
    // The file lists the week from Monday; the names run from Sunday.
    names[0] = parts.at(6);
    for (int day = 1; day < 7; ++day)
        names[day] = parts.at(day - 1);
}
