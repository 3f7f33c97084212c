#include "lang/VelLanguages.h"

QString TVelLang::Translate(int id, const QString& english) const
{
    return fItems.value(id, english);
}

void TVelLang::SetText(int id, const QString& text)
{
    fItems.insert(id, text);
}

void TVelLang::Clear()
{
    fItems.clear();
}

TVelLang& Lang()
{
    static TVelLang lang;
    return lang;
}

QString MinAbbrev()
{
    const QString abbreviation = Lang().Translate(94, QStringLiteral("min")).toLower();
    const QString word = Lang().Translate(81, QStringLiteral("minute")).toLower();
    return abbreviation == word ? abbreviation : abbreviation + u'.';
}

QString OverdueWord()
{
    return Lang().Translate(167, QStringLiteral("Overdue")).toLower();
}
