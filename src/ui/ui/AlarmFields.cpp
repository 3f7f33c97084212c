// The alarm editor's fields of the alarm itself: loading and storing the record, the repeat
// rule, date and time with the caption that follows them, and OK.

#include "alarms/AlarmTexts.h"
#include "alarms/NextOccurrence.h"
#include "forms/VelMessage.h"
#include "lang/VelLanguages.h"
#include "sound/SoundCatalogue.h"
#include "ui/Alarm.h"
#include "ui/AlarmHelpers.h"
#include "ui/SelectTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextDocument>
#include <QTimeEdit>
#include <algorithm>

using namespace std::chrono;
using namespace AlarmFormHelpers;

// Fills every control from fAlarm while Loading is set, so the click and change handlers return at
// once. The guard clears Loading when the inner block ends, so CheckOneTimeDate and UpdateCaption
// below run with Loading false; they may move a one-time date that has already passed and they
// write the caption.
void TAlarmForm::LoadFromAlarm()
{
    {
        Loading = true;
        const auto loaded = qScopeGuard([this] { Loading = false; });
        switch (fAlarm.RepeatKind) {
        case rkDaily:
            rbDaily->setChecked(true);
            break;
        case rkWeekly:
            rbWeekly->setChecked(true);
            break;
        case rkMonthly:
            rbMonthly->setChecked(true);
            break;
        case rkYearly:
            rbYearly->setChecked(true);
            break;
        // Any kind not named above falls back to One time, so the dialog always has one repeat
        // button checked.
        default:
            rbOneTime->setChecked(true);
            break;
        }
        UpdateRepeatControls();

        // A default date means the alarm has no date of its own. The editor then shows today, and
        // DateTouched stays false so CheckOneTimeDate may move it.
        DateTouched = fAlarm.Date != LocalSeconds{};
        SetDateSilently(DateTouched ? fAlarm.Date : fClock.Today());
        {
            // An edited alarm rings on the minute.
            const QSignalBlocker blocker(edtTime);
            // The time is reduced to its place within one day and only hours and minutes reach the
            // editor; for example, 7:30:45 shows as 7:30.
            const hh_mm_ss clock(fAlarm.Time % days(1));
            edtTime->setTime(QTime(int(clock.hours().count()), int(clock.minutes().count())));
        }
        // fDayOfBox maps each box to its index in Days, so boxes laid out from the locale's first
        // weekday still read the right flags.
        for (std::size_t box = 0; box < chkDay.size(); ++box)
            chkDay[box]->setChecked(fAlarm.Days[std::size_t(fDayOfBox[box])]);

        // Stored labels break lines with CR LF, the plain-text editor with LF; LabelText converts
        // them back on the way out.
        QString label = fAlarm.Label;
        label.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        memoLabel->setPlainText(label.isEmpty() ? AlarmText() : label);

        chkShowMessage->setChecked(fAlarm.ShowMessage);
        chkSoundLoop->setChecked(fAlarm.SoundLoop);
        chkSnooze->setChecked(fAlarm.Snooze);
        chkWakeup->setChecked(fAlarm.Wakeup);
        chkMonitorOn->setChecked(fAlarm.MonitorOn);
        chkVolumeOn->setChecked(fAlarm.VolumeOn);
        trbVolume->setValue(fAlarm.Volume);
        fSoundFile = fAlarm.Sound;
        SetSoundText(fSounds.SoundFileToDisplayName(fAlarm.Sound));
    }
    CheckOneTimeDate();
    UpdateCaption();
}

// Falls back to one-time when no button is checked.
TRepeatKind TAlarmForm::CheckedRepeatKind() const
{
    if (rbOneTime->isChecked())
        return rkOneTime;
    if (rbDaily->isChecked())
        return rkDaily;
    if (rbWeekly->isChecked())
        return rkWeekly;
    if (rbMonthly->isChecked())
        return rkMonthly;
    if (rbYearly->isChecked())
        return rkYearly;
    return rkOneTime;
}

LocalSeconds TAlarmForm::EditorDate() const
{
    return FromQDate(edtDate->date());
}

// Seconds are never kept; for example, 14:05 gives 845 minutes.
TimeOfDay TAlarmForm::EditorTime() const
{
    const QTime time = edtTime->time();
    return hours(time.hour()) + minutes(time.minute());
}

// Dates set by the dialog itself never count as the user's choice: only the handlers that
// need the date-change action run it.
void TAlarmForm::SetDateSilently(LocalSeconds date)
{
    const QSignalBlocker blocker(edtDate);
    edtDate->setDate(ToQDate(date));
}

// Copies only the repeat kind, time and weekday boxes into fAlarm; date, label and sound stay as
// they are. Callers run it before NextOccurrenceFromNow so the result matches the controls.
void TAlarmForm::StoreRepeatAndTime()
{
    fAlarm.RepeatKind = CheckedRepeatKind();
    fAlarm.Time = EditorTime();
    for (std::size_t box = 0; box < chkDay.size(); ++box)
        fAlarm.Days[std::size_t(fDayOfBox[box])] = chkDay[box]->isChecked();
}

// Skipped while loading, when the controls are only half filled.
void TAlarmForm::UpdateCaption()
{
    if (Loading)
        return;
    StoreRepeatAndTime();
    setWindowTitle(AlarmText() + QStringLiteral(" - ") +
                   NextAlarmText(NextOccurrenceFromNow(fAlarm, fClock)));
}

// This runs even while loading. Weekly swaps the date and its info line for the day boxes. Daily,
// monthly and yearly show btnMoreInfo and put a translated notice in lblDateInfo. The group title
// follows the kind.
void TAlarmForm::UpdateRepeatControls()
{
    const TRepeatKind kind = CheckedRepeatKind();
    const bool weekly = kind == rkWeekly;
    edtDate->setVisible(!weekly);
    lblDateInfo->setVisible(!weekly);
    for (QCheckBox* box : chkDay)
        box->setVisible(weekly);
    const bool moreInfo = kind != rkOneTime && !weekly;
    btnMoreInfo->setVisible(moreInfo);
    if (moreInfo)
        lblDateInfo->setText(
            u'\n' + Lang()
                        .Translate(172, QStringLiteral("Please purchase %1 to access premium "
                                                       "features and help us further improve "
                                                       "this app"))
                        .replace(QStringLiteral("%1"), QStringLiteral("Larkspire")));
    if (kind == rkOneTime)
        gbRepeat->setTitle(GroupCaption(61, QStringLiteral("Date")));
    else if (weekly)
        gbRepeat->setTitle(GroupCaption(32, QStringLiteral("Days of the week")));
    else
        gbRepeat->setTitle(GroupCaption(171, QStringLiteral("Start date")));
}

// Only for one-time alarms. It compares the calendar day of the next occurrence, taken from fAlarm
// as last stored, with today. The label reads Today or Tomorrow for those two days and is cleared
// for any later day.
void TAlarmForm::UpdateDateInfo()
{
    if (CheckedRepeatKind() != rkOneTime)
        return;
    const LocalSeconds next = floor<days>(NextOccurrenceFromNow(fAlarm, fClock));
    const LocalSeconds today = TodayDate(fClock);
    if (next == today)
        lblDateInfo->setText(Lang().Translate(98, QStringLiteral("Today")));
    else if (next == LocalSeconds(floor<days>(today) + days(1)))
        lblDateInfo->setText(Lang().Translate(170, QStringLiteral("Tomorrow")));
    else
        lblDateInfo->clear();
}

void TAlarmForm::CheckOneTimeDate()
{
    if (CheckedRepeatKind() != rkOneTime)
        return;
    StoreRepeatAndTime();
    // Computed from the date already in fAlarm; a result later than the date in the editor means
    // the chosen moment has passed.
    const LocalSeconds next = floor<days>(NextOccurrenceFromNow(fAlarm, fClock));
    // A date the user never chose follows the time; a chosen date and time that have passed
    // give way to the next day the time comes round.
    if (!DateTouched || next > EditorDate()) {
        // With the date cleared, NextOccurrenceFromNow works from the time alone, and the editor
        // shows the day it finds.
        fAlarm.Date = {};
        SetDateSilently(floor<days>(NextOccurrenceFromNow(fAlarm, fClock)));
        DateTouched = false;
    }
    UpdateDateInfo();
}

// Restores the alarm's own date, or today. The date-change handler then marks the date as chosen
// and stores it, and CheckOneTimeDate moves it on if that moment has already passed.
void TAlarmForm::rbOneTimeClick()
{
    if (Loading)
        return;
    UpdateRepeatControls();
    StoreRepeatAndTime();
    SetDateSilently(fAlarm.Date != LocalSeconds{} ? fAlarm.Date : fClock.Today());
    edtDatePropertiesEditValueChanged();
    CheckOneTimeDate();
    UpdateCaption();
}

// A weekly alarm uses no date. Clearing it means a later switch back to one-time starts from
// today.
void TAlarmForm::rbWeeklyClick()
{
    if (Loading)
        return;
    UpdateRepeatControls();
    StoreRepeatAndTime();
    fAlarm.Date = {};
    UpdateCaption();
}

// Only a change by the user gets here; SetDateSilently blocks this path.
void TAlarmForm::edtDatePropertiesEditValueChanged()
{
    DateTouched = true;
    fAlarm.Date = EditorDate();
    UpdateCaption();
    UpdateDateInfo();
}

// A new time can make a chosen one-time date lie in the past, or move a date the user never chose.
void TAlarmForm::edtTimePropertiesChange()
{
    CheckOneTimeDate();
    UpdateCaption();
}

void TAlarmForm::btnTimeClick()
{
    SelectTimeForm->Popup(edtTime);
}

// The request is built from the controls rather than from fAlarm, so edits not yet confirmed with
// OK go along. The sound's display name is turned back into a file name.
void TAlarmForm::btnOpenWebsiteClick()
{
    if (!Links.OpenOnlineAlarmClock)
        return;
    TOnlineAlarmRequest request;
    request.Time = EditorTime();
    request.Label = LabelText();
    request.Sound = fSounds.SoundDisplayToFileName(cbSound->currentText());
    request.SoundLoop = chkSoundLoop->isChecked();
    Links.OpenOnlineAlarmClock(request);
}

// For example, "a" U+2029 "b" becomes "a\r\nb": separators become LF, StorableText drops
// characters a stored alarm cannot keep while keeping line breaks, and LF becomes CR LF.
QString TAlarmForm::LabelText() const
{
    QString text = memoLabel->document()->toRawText();
    // The editor separates paragraphs and soft lines with separators of its own.
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    text = StorableText(text, true);
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

bool TAlarmForm::ConfirmLabel(const QString& label)
{
    const QString tag = LineTagIn(label);
    if (tag.isEmpty())
        return true;
    fDialogs.ShowWarning(QStringLiteral("The label cannot contain the text %1: an alarm keeps its "
                                        "parts apart with it.")
                             .arg(tag));
    return false;
}

// The label is checked first, then the sound. On a failure, focus moves to that field and the
// dialog stays open with fAlarm unchanged. OK also switches the alarm on.
void TAlarmForm::btnOkClick()
{
    const QString label = LabelText();
    if (!ConfirmLabel(label)) {
        memoLabel->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A sound keeps no line breaks and is trimmed before its display name is turned into a file
    // name.
    const QString sound =
        fSounds.SoundDisplayToFileName(StorableText(cbSound->currentText(), false).trimmed());
    if (!ConfirmSound(sound)) {
        cbSound->setFocus(Qt::OtherFocusReason);
        return;
    }
    fAlarm.Enabled = true;
    StoreToAlarm(label, sound);
    accept();
}

void TAlarmForm::StoreToAlarm(const QString& label, const QString& sound)
{
    StoreRepeatAndTime();
    // A weekly alarm with no day checked is stored as one-time.
    if (fAlarm.RepeatKind == rkWeekly &&
        std::none_of(fAlarm.Days.begin(), fAlarm.Days.end(), [](bool day) { return day; }))
        fAlarm.RepeatKind = rkOneTime;
    // The dialog may have stood open past the chosen moment, or the date was picked in the
    // past: the one-time alarm rings when its time next comes round, and says so.
    if (fAlarm.RepeatKind == rkOneTime && fAlarm.Date != LocalSeconds{} &&
        fAlarm.Date + fAlarm.Time <= NowToSecond(fClock))
        fAlarm.Date = {};
    // A label that is empty or only blanks becomes the word for an alarm; any other label keeps
    // its surrounding blanks.
    fAlarm.Label = label.trimmed().isEmpty() ? AlarmText() : label;
    fAlarm.ShowMessage = chkShowMessage->isChecked();
    fAlarm.SoundLoop = chkSoundLoop->isChecked();
    fAlarm.Snooze = chkSnooze->isChecked();
    fAlarm.Wakeup = chkWakeup->isChecked();
    fAlarm.MonitorOn = chkMonitorOn->isChecked();
    fAlarm.VolumeOn = chkVolumeOn->isChecked();
    fAlarm.Volume = trbVolume->value();
    // A built-in sound is kept by its file name, "no sound" as nothing, anything else as typed.
    fAlarm.Sound = sound;
    // An edited alarm is never skipped.
    fAlarm.SkipDateTime = {};
}
