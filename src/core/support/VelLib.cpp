/*
 * Small stateless helpers for text, paths, alarm labels, versions and the command line.
 * SplitTrailingNumber feeds NextDefaultLabel and uses StrToIntDef to read the number.
 * GetCmdLineValue joins the argument list back into one line before it looks for the switch and
 * its value.
 */
#include "support/VelLib.h"

int StrToIntDef(const QString& text, int defaultValue)
{
    // Stricter than QString::toInt, which accepts surrounding blanks.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return defaultValue;
    bool ok = false;
    // A sign is accepted; a value outside the int range or any other character makes ok false, so
    // the default is returned.
    const int value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

QString JoinPath(const QString& folder, const QString& name)
{
    // An empty folder yields the name alone, without a leading "/".
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

QString CopyRange(const QString& text, int first, int last)
{
    // Example: ("abcdef", 2, 4) gives mid(1, 3), which is "bcd"; a last past the end is cut short
    // by mid.
    first = std::max(first, 1);
    if (last < first || first > text.size())
        return QString();
    return text.mid(first - 1, last - first + 1);
}

QString PadRightFixed(const QString& text, int width)
{
    // Passing true cuts a longer text to width; a negative width counts as 0.
    return text.leftJustified(std::max(width, 0), u' ', true);
}

QString TextBefore(const QString& text, const QString& separator)
{
    // An empty separator is found at 0, so TextBefore gives an empty text and TextAfter the whole
    // text.
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? text : text.left(at);
}

QString TextAfter(const QString& text, const QString& separator)
{
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? QString() : text.mid(at + separator.size());
}

QString EscapeLineBreaks(const QString& text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("||"));
}

QString UnescapeLineBreaks(const QString& text)
{
    // A "||" that was in the text before escaping also comes back as CR LF.
    return QString(text).replace(QStringLiteral("||"), QStringLiteral("\r\n"));
}

QString TwoDigits(int value)
{
    // Example: 7 gives "07", 123 gives "23", and a negative value gives "00".
    value = std::clamp(value, 0, 65535) % 100;
    return QString::number(value).rightJustified(2, u'0');
}

TTrailingNumber SplitTrailingNumber(const QString& text)
{
    // Starting one before the last character means a trailing space is never the split point.
    // "Alarm 12" splits at 5 into "Alarm" and 12, and "Alarm x" gives "Alarm" and 0.
    for (qsizetype at = text.size() - 2; at >= 0; --at) {
        if (text.at(at) != u' ')
            continue;
        return {text.left(at), StrToIntDef(text.mid(at + 1), 0)};
    }
    return {};
}

QString NextDefaultLabel(const QString& word, const QStringList& labels)
{
    // Example: the labels "Alarm" and "Alarm 3" set exact and highest 3, giving "Alarm 4". The
    // label "Alarm" alone gives "Alarm 2", and no matching label gives "Alarm".
    int highest = 1;
    bool exact = false;
    for (const QString& label : labels) {
        const QString trimmed = label.trimmed();
        if (trimmed == word)
            exact = true;
        const TTrailingNumber split = SplitTrailingNumber(trimmed);
        if (split.Base == word && split.Number > highest)
            highest = split.Number;
    }
    if (highest != 1 || exact)
        return word + u' ' + QString::number(highest + 1);
    return word;
}

QString GetFileVersionText(const QString& version)
{
    // The two literals join into one, so an empty version becomes the product version plus ".0",
    // which the chop takes off again. "2.1.0" gives "2.1" and "2.0.0" gives "2.0".
    QString text = version.isEmpty() ? QStringLiteral(DAWNBELL_VERSION ".0") : version;
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text;
}

QString ProductName()
{
    return QStringLiteral(DAWNBELL_PRODUCT_NAME);
}

QString GetProductVersion()
{
    return QStringLiteral(DAWNBELL_VERSION);
}

bool FindCmdLineSwitch(const QStringList& arguments, const QString& name)
{
    for (const QString& argument : arguments) {
        // A length above 1 keeps a bare "-" or "/" from matching an empty name.
        if (argument.size() > 1 && (argument.front() == u'-' || argument.front() == u'/') &&
            argument.mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString GetCmdLineValue(const QStringList& arguments, const QString& name,
                        const QString& defaultValue)
{
    // The arguments become one command line again, with the quotes a shell took away put back
    // around any argument that holds a blank, so that a quoted value keeps its blanks.
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString& argument : arguments)
        quoted.append(argument.contains(u' ') || argument.isEmpty() ? u'"' + argument + u'"'
                                                                    : argument);
    const QString line = quoted.join(u' ');

    // Only a whole argument is the switch: a "/" inside a path or a switch with more letters
    // must not be taken for it.
    qsizetype position = -1;
    for (const QChar prefix : {u'/', u'-'}) {
        qsizetype offset = 0;
        for (const QString& argument : quoted) {
            if (argument.size() == name.size() + 1 && argument.front() == prefix &&
                QStringView(argument).mid(1).compare(name, Qt::CaseInsensitive) == 0) {
                position = offset;
                break;
            }
            // The extra 1 is the blank that join puts between arguments, so offset is where each
            // argument starts in line.
            offset += argument.size() + 1;
        }
        if (position >= 0)
            break;
    }
    if (position < 0)
        return defaultValue;

    // Skip the switch character, the name and the one blank before the argument.
    const QString rest = line.mid(position + name.size() + 2).trimmed();
    if (rest.isEmpty())
        return defaultValue;
    // Example: the arguments "/sound" and "my file.mp3" give the line /sound "my file.mp3" and
    // position 0. rest is then the quoted text, which is returned without its quotes.
    if (rest.front() == u'"') {
        const qsizetype closing = rest.indexOf(u'"', 1);
        return closing < 0 ? QString() : rest.mid(1, closing - 1);
    }
    const qsizetype blank = rest.indexOf(u' ');
    return blank < 0 ? rest : rest.left(blank);
}
