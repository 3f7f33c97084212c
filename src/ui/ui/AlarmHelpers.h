#pragma once

// What the alarm editor's source files share; not for use outside the editor.

#include "support/Clock.h"

#include <QDate>
#include <QString>

namespace AlarmFormHelpers {

/// @return the calendar date of a moment
QDate ToQDate(LocalSeconds moment);
/// @return the local midnight of a date; none for an invalid date
LocalSeconds FromQDate(const QDate& date);
/// @return the word for an alarm in the current language
QString AlarmText();
/// @return the caption of a group box in the current language, with a blank on either side as
/// every group box caption of the program has
QString GroupCaption(int id, const QString& english);
/// @return the first text in the given one that the alarm line uses to tell its parts apart,
/// or empty. Inside a label or a sound such a text would cut the label short, or be read back
/// as a sound or a skip the user never chose.
QString LineTagIn(const QString& text);
/// @return the text without what a stored alarm cannot keep: control characters (line breaks
/// and tabs stay when keepLineBreaks), the replacement character and lone halves of surrogate
/// pairs. Left in, they would make the settings file read as damaged the next time.
QString StorableText(const QString& text, bool keepLineBreaks);

} // namespace AlarmFormHelpers
