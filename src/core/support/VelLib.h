#pragma once

#include <QString>
#include <QStringList>

// Path, text and version helpers shared by every part of the program.

/// @return the decimal integer the whole text spells, or the default
int StrToIntDef(const QString& text, int defaultValue);

/// @return folder + name, inserting "/" when the folder does not end in one
QString JoinPath(const QString& folder, const QString& name);

/// @return the characters from position first to position last (1-based, inclusive);
/// a first below 1 counts as 1
QString CopyRange(const QString& text, int first, int last);
/// @return the text padded with spaces and cut to exactly width characters
QString PadRightFixed(const QString& text, int width);
/// @return the text before the first separator, or the whole text when there is none
QString TextBefore(const QString& text, const QString& separator);
/// @return the text after the first separator, or empty when there is none
QString TextAfter(const QString& text, const QString& separator);
/// @return the text with every CR LF pair replaced by "||"
QString EscapeLineBreaks(const QString& text);
/// @return the text with every "||" replaced by CR LF
QString UnescapeLineBreaks(const QString& text);
/// @return the number with a leading "0" below 10; of a number above 99 only its last two digits
QString TwoDigits(int value);

struct TTrailingNumber
{
    QString Base;
    int Number = 0;
};
/// @return the text before its last space that has a character after it, and the rest as a
/// number (0 when it is not one); no such space: empty base and 0
TTrailingNumber SplitTrailingNumber(const QString& text);
/// @return the label for a new alarm: the word alone, or the word and one more than the
/// highest number already used with it
QString NextDefaultLabel(const QString& word, const QStringList& labels);

/// @return the program's name, as its windows, tray hint, timers and sound streams show it
QString ProductName();
/// @return the given version, or the program's file version, without one trailing ".0"
QString GetFileVersionText(const QString& version = QString());
/// @return the program's product version
QString GetProductVersion();

/// @return whether the arguments (program name excluded) hold the switch, introduced by "-" or
/// "/", in any letter case
bool FindCmdLineSwitch(const QStringList& arguments, const QString& name);
/// @return the argument that follows the switch ("/" preferred to "-", in any letter case): a
/// double-quoted text without its quotes (empty when the quote is never closed), otherwise the
/// text up to the next blank; the default when the switch or its argument is missing
QString GetCmdLineValue(const QStringList& arguments, const QString& name,
                        const QString& defaultValue);
