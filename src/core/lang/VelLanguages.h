#pragma once

#include <QHash>
#include <QString>

/// The translation table: every visible text has an integer id and an English default, so the
/// program runs complete without any language file.
class TVelLang
{
public:
    /// @return the translation of the id, or the English default when the table lacks it
    QString Translate(int id, const QString& english) const;
    /// Puts a translation into the table, replacing an earlier one of the same id.
    void SetText(int id, const QString& text);
    /// Empties the table, back to the English defaults.
    void Clear();

    QString Code = QStringLiteral("en");
    /// Chinese or Japanese: texts need a font that covers them
    bool EastAsian = false;

private:
    QHash<int, QString> fItems;
};

/// @return the program's one translation table
TVelLang& Lang();

/// @return the abbreviation of "minute", lower case, with a full stop when it is shorter than
/// the word ("min.")
QString MinAbbrev();
/// @return the word "overdue", lower case
QString OverdueWord();
