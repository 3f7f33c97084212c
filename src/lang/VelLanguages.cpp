/*
 * Keeps translated texts by id in one shared instance, and falls back to the English text when an
 * id has none.
 */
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
