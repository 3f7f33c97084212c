#pragma once

#include <QStringList>
#include <functional>

class TAppIni;
class TAlarmSchedule;
class TVelLang;

/// @return whether a built-in sound of that name has its file
using TSoundExists = std::function<bool(const QString& soundName)>;

/// @return the four alarms a new user finds in the list: weekday and weekend mornings, a
/// bedtime reminder (off) and New Year's Eve; a sound whose file is missing is left empty
QStringList FirstStartSampleAlarms(int volume, const TSoundExists& soundExists);

/// Marks the first start in the settings.
/// @return true on the first start when the settings file took the mark (a read-only folder
/// gives false, and so no sample alarms)
bool MarkFirstStart(TAppIni& appIni);

/// The start-up steps of the list: the stored list, the sample alarms on a first start with
/// an empty list, the first refresh and the selection of the first line.
/// @return true on a first start (the settings file took the mark)
bool LoadAlarmsAtStartUp(TAlarmSchedule& schedule, TAppIni& appIni, int volume,
                         const TSoundExists& soundExists);

/// The labels the program gives alarms by itself, in one language: the default label of a new
/// alarm and the labels of the sample alarms.
struct TProgramLabels
{
    QString DefaultLabel; ///< "Alarm", also numbered: "Alarm 2"
    QString GoodMorning;
    QString Bedtime;
    QString HappyNewYear;
};

/// @return the program's labels in the loaded language
TProgramLabels CurrentProgramLabels(const TVelLang& lang);

/// @return the label in the new language when the program gave it in the old one (a sample
/// label, the default label, or the default label, a blank and a number above 0); any other
/// label, which the user wrote, unchanged
QString TranslateProgramLabel(const QString& label, const TProgramLabels& from,
                              const TProgramLabels& to);
