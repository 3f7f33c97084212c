/*
 * Moves the alarm list between memory, the settings store and backup files. Loading reads the
 * stored list, drops items that are not alarms, keeps a copy of a damaged settings file, and
 * stores the list back when normalizing changed it. Backups are written whole as CR LF text and
 * read in whatever encoding they come in, with stray byte-order marks removed, before they replace
 * the schedule's list.
 */
#include "app/AlarmListStorage.h"

#include "alarms/AlarmLine.h"
#include "alarms/AlarmSchedule.h"
#include "app/AppIniClass.h"
#include "lang/VelLanguages.h"
#include "support/TextFile.h"
#include "support/VelLibLog.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString BackupExtension = QStringLiteral("alm");

} // namespace

QStringList LoadAlarmList(TAppIni& appIni, const Clock& clock)
{
    bool clean = true;
    // clean turns false when the stored count disagrees with the item indexes; a dropped item
    // already explains that, so only one reason goes to KeepCopy.
    QStringList lines = appIni.ReadList(Setting::Alarms, &clean);
    // Blank or damaged items are no alarms; the file keeps them in the copy taken before it is
    // next written.
    const qsizetype dropped =
        lines.removeIf([](const QString& line) { return !IsAlarmLine(line); });
    if (dropped > 0)
        appIni.KeepCopy(
            dropped == 1
                ? QStringLiteral("1 item of its alarm list is not an alarm")
                : QStringLiteral("%1 items of its alarm list are not alarms").arg(dropped));
    else if (!clean)
        appIni.KeepCopy(QStringLiteral("its alarm count does not match the alarms in it"));
    // The list is stored back only when NormalizeAlarmList reports a change, so an unchanged list
    // costs no write on load.
    if (NormalizeAlarmList(lines, clock))
        appIni.WriteList(Setting::Alarms, lines);
    return lines;
}

bool SaveAlarmList(TAppIni* appIni, const QStringList& lines)
{
    return appIni != nullptr && appIni->WriteList(Setting::Alarms, lines);
}

TSaveAlarmList AlarmListSaver(TAppIni& appIni)
{
    // The lambda holds a reference to the store, which must outlive the saver; the result of the
    // write is not passed on.
    return [&appIni](const QStringList& lines) { SaveAlarmList(&appIni, lines); };
}

QString BackupFileName(const QString& chosen)
{
    // Example: "week" becomes "week.alm", while "week.txt" is kept as chosen, so another extension
    // is never replaced.
    if (QFileInfo(chosen).suffix().isEmpty())
        return chosen + u'.' + BackupExtension;
    return chosen;
}

QString BackupFileFilter()
{
    return Lang().Translate(112, QStringLiteral("Backups")) + QStringLiteral(" (*.") +
           BackupExtension + QStringLiteral(");;") +
           Lang().Translate(110, QStringLiteral("All files")) + QStringLiteral(" (*)");
}

QStringList BackupLines(const QByteArray& bytes)
{
    QStringList lines = SplitTextLines(DecodeText(bytes).Text);
    // Backups joined into one file carry each one's byte-order mark at the start of a line,
    // where it would make that alarm unreadable.
    for (QString& line : lines) {
        while (line.startsWith(QChar::ByteOrderMark))
            line.remove(0, 1);
    }
    return lines;
}

bool SaveAlarmBackup(const QString& fileName, const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    const TWriteResult written = WriteTextFileAtomically(fileName, text);
    if (!written)
        WriteLog(
            QStringLiteral("Cannot write the backup file %1: %2").arg(fileName, written.Error));
    return bool(written);
}

std::optional<QStringList> ReadAlarmBackup(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        WriteLog(QStringLiteral("Cannot read the backup file ") + fileName + QStringLiteral(": ") +
                 file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll hands back whatever it got; checking the device error keeps a partly read file from
    // replacing the list.
    if (file.error() != QFileDevice::NoError) {
        WriteLog(QStringLiteral("Cannot read the backup file ") + fileName + QStringLiteral(": ") +
                 file.errorString());
        return std::nullopt;
    }
    return BackupLines(bytes);
}

bool LoadAlarmBackup(const QString& fileName, TAlarmSchedule& schedule)
{
    std::optional<QStringList> lines = ReadAlarmBackup(fileName);
    if (!lines)
        return false;
    // Normalizing before ReplaceAll gives a restored backup the same upgrade a stored list gets on
    // load.
    NormalizeAlarmList(*lines, schedule.GetClock());
    schedule.Alarms().ReplaceAll(*lines);
    schedule.RefreshAlarms();
    return true;
}
