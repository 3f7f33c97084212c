#include "alarms/AlarmSchedule.h"
#include "alarms/NextOccurrence.h"
#include "app/AppFrame.h"
#include "lang/VelLanguages.h"
#include "sound/SoundCatalogue.h"
#include "sound/VolumeSet.h"
#include "support/VelLib.h"
#include "ui/Main.h"

#include <QFile>

void TMainForm::actAddExecute()
{
    if (AlarmForm && AlarmForm->isVisible())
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
    alarm.Sound = ini.Read(Setting::DefaultSoundName);
    if (!QFile::exists(fSoundCatalogue->ResolveSoundPath(alarm.Sound)))
        alarm.Sound.clear();
    alarm.Snooze = alarm.Wakeup = alarm.MonitorOn = alarm.SoundLoop = alarm.ShowMessage = true;
    alarm.VolumeOn = ini.Read(Setting::DefaultVolumeOn);
    alarm.Volume = ini.ReadInteger(Setting::DefaultVolumeLevel, fVolumeSet->GetVolume());
    // There is no alarm editor yet to change the new alarm before it is taken: it joins the
    // list with its defaults, where the alarm commands can switch it off.
    fSchedule->Alarms().Append(EncodeAlarmLine(alarm));
    fSchedule->SelectLine(fSchedule->Alarms().Count() - 1);
    fSchedule->RefreshAlarms();
}
