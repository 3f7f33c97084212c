#pragma once

#include <QStringList>
#include <functional>

class TAppIni;
class TAlarmSchedule;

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
