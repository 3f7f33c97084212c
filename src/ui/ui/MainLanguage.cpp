// Switching the user interface language while the program runs.
#include "alarms/AlarmLine.h"
#include "alarms/AlarmSchedule.h"
#include "app/AppFrame.h"
#include "app/SampleAlarms.h"
#include "firing/Wakeup.h"
#include "lang/VelLanguages.h"
#include "ui/Main.h"

#include <QAction>

void TMainForm::ApplyCommandHints()
{
    // A command's own hint ("Add New Alarm") is English; a table that translates the command
    // makes its caption the hint, so that no tool bar tip stays behind in English.
    const std::pair<QAction*, int> hinted[] = {
        {actAdd, 1}, {actEdit, 2}, {actDelete, 3}, {actClone, 6}, {actCancelSnooze, 130}};
    for (const auto& [action, id] : hinted) {
        if (Lang().Contains(id))
            action->setToolTip(action->iconText());
    }
}

void TMainForm::miLanguageClick(QAction* item)
{
    item->setChecked(true);
    TVelLang& lang = Lang();
    lang.CurrentLanguageId = item->data().toInt();
    const int index = lang.FindLanguageIndex();
    ChangeLanguage(index < 0 ? QStringLiteral("en") : lang.LanguageList.at(index).Code);
    fFrame.AppIni.WriteInteger(Setting::Language, lang.CurrentLanguageId);
}

void TMainForm::ChangeLanguage(const QString& code)
{
    TVelLang& lang = Lang();
    const TProgramLabels before = CurrentProgramLabels(lang);
    lang.LoadLanguage(fFrame.Paths.LangsDir, code);
    lang.CacheCommonTexts();
    // This window first: it reads the day names anew, which the other windows then show.
    ApplyLanguageToForms(this);

    const TProgramLabels after = CurrentProgramLabels(lang);
    TAlarmList& alarms = fSchedule->Alarms();
    for (int index = 0; index < alarms.Count(); ++index) {
        TAlarmRecord alarm = DecodeAlarmLine(alarms.Line(index), fClock);
        const QString label = TranslateProgramLabel(alarm.Label, before, after);
        if (label == alarm.Label)
            continue; // lines the switch does not concern stay as they were written
        alarm.Label = label;
        const QString line = EncodeAlarmLine(alarm);
        // The notification window knows its alarm by the line: a snooze then presents it,
        // and deleting it cancels that snooze, under the new label as well.
        if (fWakeupForm && fWakeupForm->AlarmLine == alarms.Line(index))
            fWakeupForm->AlarmLine = line;
        alarms.SetLine(index, line);
    }
    fSchedule->RefreshAlarms();
}
