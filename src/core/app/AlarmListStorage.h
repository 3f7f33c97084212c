#pragma once

#include "alarms/AlarmSchedule.h"
#include "support/Clock.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

class TAppIni;

// Where the alarm list lives outside memory: the string list "Alarms" of the settings store,
// and backup files (".alm") the user writes and reads: one AlarmLine per line, UTF-8 with a
// byte-order mark, every line ended by CR LF.

/// @return the stored list, upgraded and tidied; an upgraded list is stored back at once
QStringList LoadAlarmList(TAppIni& appIni, const Clock& clock);
/// Stores the list (one write of the settings file); without a store nothing happens.
/// @return true when the settings file holds the list
bool SaveAlarmList(TAppIni* appIni, const QStringList& lines);
/// @return the schedule's way to store the list in the settings store, which must outlive it
TSaveAlarmList AlarmListSaver(TAppIni& appIni);

/// @return the file name with ".alm" added when it has no extension
QString BackupFileName(const QString& chosen);
/// @return the filter of the backup file dialogs: backup files first, all files second
QString BackupFileFilter();
/// @return the lines of a backup file's content, in any of the encodings it may come in
QStringList BackupLines(const QByteArray& bytes);

/// Writes the lines to the backup file, replacing it whole.
/// @return true when the file holds them
bool SaveAlarmBackup(const QString& fileName, const QStringList& lines);
/// @return the lines of the backup file, or nothing when it cannot be read
std::optional<QStringList> ReadAlarmBackup(const QString& fileName);
/// Replaces the list by the backup file's lines (upgraded and tidied) and refreshes the
/// schedule; a file that cannot be read leaves the list as it was.
/// @return true when the list was replaced
bool LoadAlarmBackup(const QString& fileName, TAlarmSchedule& schedule);
