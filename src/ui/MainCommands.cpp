#include "ui/Main.h"

#include "alarms/AlarmSchedule.h"
#include "alarms/NextOccurrence.h"
#include "app/AppFrame.h"
#include "firing/SoundCatalogue.h"
#include "firing/VolumeSet.h"
#include "lang/VelLanguages.h"
#include "support/VelLib.h"

#include <QFile>

void TMainForm::actAddExecute()
{
    if (!fSchedule || (AlarmForm && AlarmForm->isVisible()))
        return;
    const TAppIni& ini = fFrame.AppIni;
    TAlarmRecord& alarm = fSchedule->CurrentAlarm;
    alarm = TAlarmRecord{};
    alarm.RepeatKind = rkOneTime;
    alarm.Time = TimeOfDayNowToMinute(fClock);
    QStringList labels;
    for (const QString& line : fSchedule->Alarms().Lines())
        labels.append(ReadLineLabel(line));
    alarm.Label = NextDefaultLabel(Lang().Translate(27, QStringLiteral("Alarm")), labels);
    alarm.Sound = ini.ReadString(QStringLiteral("DefaultSoundName"), QStringLiteral("Bells"));
    if (!QFile::exists(fSoundCatalogue->ResolveSoundPath(alarm.Sound)))
        alarm.Sound.clear();
    alarm.Snooze = alarm.Wakeup = alarm.MonitorOn = alarm.SoundLoop = alarm.ShowMessage = true;
    alarm.VolumeOn = ini.ReadBool(QStringLiteral("DefaultVolumeOn"), true);
    alarm.Volume = ini.ReadInteger(QStringLiteral("DefaultVolumeLevel"), fVolumeSetForm->GetVolume());
    // There is no alarm editor yet to change the new alarm before it is taken: it joins the
    // list with its defaults, where the alarm commands can switch it off.
    fSchedule->Alarms().Append(EncodeAlarmLine(alarm));
    fSchedule->SelectLine(fSchedule->Alarms().Count() - 1);
    fSchedule->RefreshAlarms();
}
