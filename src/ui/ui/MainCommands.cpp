// The main window's commands: one set of actions shared by the tool bar, the main menu, the
// list's context menu and the tray menu, and what each does.
#include "alarms/AlarmSchedule.h"
#include "alarms/AlarmTexts.h"
#include "alarms/NextOccurrence.h"
#include "alarms/TimeFormat.h"
#include "app/AppFrame.h"
#include "app/Autostart.h"
#include "desktop/Desktop.h"
#include "firing/Wakeup.h"
#include "forms/VelMessage.h"
#include "lang/VelLanguages.h"
#include "sound/SoundCatalogue.h"
#include "sound/VolumeSet.h"
#include "support/VelLib.h"
#include "support/VelLibLog.h"
#include "ui/Alarm.h"
#include "ui/Images.h"
#include "ui/Main.h"

#include <QAction>
#include <QFile>
#include <QRegularExpression>

namespace {

// Makes an action owned by owner; an image below zero leaves it without an icon, and an empty
// shortcut sets none. A given shortcut is bound to the window context, so it fires only while this
// window is the active one.
QAction* MakeAction(QObject* owner, int image, const QKeySequence& shortcut = {})
{
    auto* action = new QAction(owner);
    if (image >= 0)
        action->setIcon(CommandImage(image));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    return action;
}

} // namespace

// Builds every command action and connects those whose handlers live in this window; the web-link
// actions are connected by ConnectLinkCommands instead. No text is set here, so
// ApplyCommandLanguage has to run after this before the actions are shown.
void TMainForm::CreateActions()
{
    actAdd = MakeAction(this, 0, QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(actAdd, &QAction::triggered, this, &TMainForm::actAddExecute);
    actEdit = MakeAction(this, 1, QKeySequence(Qt::CTRL | Qt::Key_Return));
    connect(actEdit, &QAction::triggered, this, &TMainForm::actEditExecute);
    actDelete = MakeAction(this, 2, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(actDelete, &QAction::triggered, this, &TMainForm::actDeleteExecute);
    actClone = MakeAction(this, 10);
    connect(actClone, &QAction::triggered, this, &TMainForm::actCloneExecute);
    actEnable = MakeAction(this, -1, QKeySequence(Qt::CTRL | Qt::Key_E));
    actEnable->setCheckable(true);
    connect(actEnable, &QAction::triggered, this, &TMainForm::actEnableExecute);
    actSkipNextAlarm = MakeAction(this, -1);
    actSkipNextAlarm->setCheckable(true);
    connect(actSkipNextAlarm, &QAction::triggered, this, &TMainForm::actSkipNextAlarmExecute);
    actCancelSnooze = MakeAction(this, 17);
    actCancelSnooze->setVisible(false);
    connect(actCancelSnooze, &QAction::triggered, this, &TMainForm::actCancelSnoozeExecute);
    // Offered once the online alarm clock answers for the user's language.
    actOpenWebsite = MakeAction(this, 20);
    actOpenWebsite->setVisible(false);
    actChangeTheme = MakeAction(this, 34);
    actChangeTheme->setCheckable(true);
    connect(actChangeTheme, &QAction::triggered, this, &TMainForm::actChangeThemeExecute);
    actHomePage = MakeAction(this, 11);
    actLarkspire = MakeAction(this, 16);
    actHelp = MakeAction(this, 9, QKeySequence(Qt::Key_F1));
    actRate = MakeAction(this, 35);
    // The rate command exists only for a store-packaged program, as the platform shell reports it.
    actRate->setVisible(fPlatform.Shell.StorePackaged());
    actDonate = MakeAction(this, 15);
    actAutostart = MakeAction(this, -1);
    actAutostart->setCheckable(true);
    connect(actAutostart, &QAction::triggered, this, &TMainForm::actAutostartExecute);
    actExit = MakeAction(this, 12);
    connect(actExit, &QAction::triggered, this, [this] { CloseProgram(true); });
    // The shortcuts work wherever the window has the focus, also with the menu bar hidden.
    addActions({actAdd, actEdit, actDelete, actEnable, actHelp});
}

// Sets each action's caption from the loaded language, with Translate's second argument as the
// English fallback. The two home-page commands share text 166 and differ only in the name put into
// its placeholder.
void TMainForm::ApplyCommandLanguage()
{
    const TVelLang& lang = Lang();
    // The menus get the full text; the tool bar and tips get it plain. For example, "Add (&A)"
    // gives "Add" and "&Edit" gives "Edit". An explicit hint wins over the plain caption as the
    // tip; these hints are English, and ApplyCommandHints later replaces them where the table
    // translates the command.
    const auto caption = [](QAction* action, const QString& text, const QString& hint = QString()) {
        action->setText(text);
        // A key written as "(&A)" after the caption belongs to the menus; the tool bar and the
        // tips show the caption alone.
        static const QRegularExpression menuKey(QStringLiteral("\\s*\\(&[^)]\\)"));
        // The "(&X)" suffix goes first, then any remaining ampersand, so an inline key marker
        // leaves only its letter behind.
        const QString plain = QString(text).remove(menuKey).remove(u'&');
        action->setIconText(plain);
        action->setToolTip(hint.isEmpty() ? plain : hint);
    };
    caption(actAdd, lang.Translate(1, QStringLiteral("Add")), QStringLiteral("Add New Alarm"));
    caption(actEdit, lang.Translate(2, QStringLiteral("Edit")), QStringLiteral("Edit Alarm"));
    caption(actDelete, lang.Translate(3, QStringLiteral("Delete")), QStringLiteral("Delete Alarm"));
    caption(actClone, lang.Translate(6, QStringLiteral("Clone")), QStringLiteral("Clone Alarm"));
    caption(actEnable, lang.Translate(10, QStringLiteral("Enabled")));
    caption(actSkipNextAlarm, lang.Translate(134, QStringLiteral("Skip Next Alarm")));
    caption(actCancelSnooze, lang.Translate(130, QStringLiteral("Cancel Snooze")),
            QStringLiteral("Cancel the Snooze"));
    caption(actOpenWebsite, lang.Translate(175, QStringLiteral("Online Alarm Clock")));
    caption(actChangeTheme, lang.Translate(125, QStringLiteral("Night Mode")));
    caption(actHomePage,
            FillPlaceholders(lang.Translate(166, QStringLiteral("%1 Home Page")), {ProductName()}));
    caption(actLarkspire, FillPlaceholders(lang.Translate(166, QStringLiteral("%1 Home Page")),
                                           {QStringLiteral("Larkspire")}));
    // The Help caption also carries the product name, layout and version, while its tip is just
    // the translated "Help".
    caption(actHelp,
            lang.Translate(12, QStringLiteral("Help")) + QStringLiteral(": ") + ProductName() +
                LayoutCaption(fFrame.Paths.Layout) + GetFileVersionText(),
            lang.Translate(12, QStringLiteral("Help")));
    caption(actRate, lang.Translate(186, QStringLiteral("Rate and review")));
    caption(actDonate, lang.Translate(116, QStringLiteral("Donate")));
    caption(actAutostart, FillPlaceholders(lang.Translate(42, QStringLiteral("Run at startup")),
                                           {ProductName()}));
    caption(actExit, lang.Translate(9, QStringLiteral("Exit")));
}

// When the setup allows toggling the entry, the check mark follows what ToggleAutostart returns
// rather than the action's own toggled state.
void TMainForm::actAutostartExecute()
{
    const TAutostartSetup& setup = fPlatform.Autostart;
    if (AutostartCommandAction(setup) == TAutostartAction::ToggleEntry) {
        actAutostart->setChecked(ToggleAutostart(setup));
        return;
    }
    // A sandboxed program cannot write the desktop's autostart entries; the user sets it there.
    actAutostart->setChecked(false);
    WriteLog(
        QStringLiteral("Autostart is set in the desktop's own settings for a sandboxed program"));
}

// The services are built on the first call and reused; the editor itself is rebuilt on every call.
// Resetting before make_unique destroys the old editor before the new one is constructed.
// AlarmForm mirrors the owned pointer for code that reads the raw form, such as the foreground
// timer.
void TMainForm::CreateAlarmForm()
{
    if (!fAlarmFormServices)
        fAlarmFormServices = std::make_unique<TAlarmFormServices>(TAlarmFormServices{
            fFrame.AppIni, fClock, FormatSettings(), *fSoundCatalogue, *fSound, *fVolumeSet,
            fPlatform.Dialogs, fPlatform.WakeTimersSupported, fPlatform.WakeTimersAllowed});
    fAlarmForm.reset();
    fAlarmForm = std::make_unique<TAlarmForm>(*fAlarmFormServices, this);
    // The links first: translating the editor decides whether its Online Alarm Clock shows.
    ConnectAlarmFormLinks();
    fAlarmForm->ApplyLanguage();
    AlarmForm = fAlarmForm.get();
}

// Returns whatever the editor's Execute returns, after temporarily taking away this window's
// stay-on-top flag. Changing a window flag hides a visible window in Qt, so show() brings it back
// after both the change and the restore.
bool TMainForm::ExecuteAlarmForm(TAlarmRecord& alarm)
{
    // A window that stays on top would cover its own dialog.
    const bool onTop = StayOnTopActive;
    if (onTop) {
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        if (isVisible())
            show();
    }
    const bool taken = fAlarmForm->Execute(alarm);
    if (onTop) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (isVisible())
            show();
    }
    return taken;
}

// Does nothing while the editor is already open. CurrentAlarm is reset to defaults: a one-time
// alarm at the current minute, the next free default label among the existing labels, the default
// sound, and the default volume. The volume falls back to the current system volume when the
// setting is absent. On acceptance the line is appended and the new last row, Count() - 1, is
// selected before the refresh.
void TMainForm::actAddExecute()
{
    if (fAlarmForm->isVisible())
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
    // A default sound whose file no longer resolves to an existing path is dropped, leaving the
    // alarm with an empty sound.
    if (!QFile::exists(fSoundCatalogue->ResolveSoundPath(alarm.Sound)))
        alarm.Sound.clear();
    alarm.Snooze = alarm.Wakeup = alarm.MonitorOn = alarm.SoundLoop = alarm.ShowMessage = true;
    alarm.VolumeOn = ini.Read(Setting::DefaultVolumeOn);
    alarm.Volume = ini.ReadInteger(Setting::DefaultVolumeLevel, fVolumeSet->GetVolume());
    if (!EditAlarm(alarm))
        return;
    fSchedule->Alarms().Append(EncodeAlarmLine(alarm));
    fSchedule->SelectLine(fSchedule->Alarms().Count() - 1);
    fSchedule->RefreshAlarms();
}

// Needs a selected row. A presented alarm is dismissed before editing, and the edited line
// replaces the old one at the same index; a cancelled edit leaves the list untouched.
void TMainForm::actEditExecute()
{
    const int index = fSchedule->SelectedIndex();
    if (index < 0)
        return;
    if (fWakeupForm)
        fWakeupForm->DismissAlarm();
    TAlarmRecord& alarm = fSchedule->CurrentAlarm;
    alarm = DecodeAlarmLine(fSchedule->Alarms().Line(index), fClock);
    if (!EditAlarm(alarm))
        return;
    fSchedule->Alarms().SetLine(index, EncodeAlarmLine(alarm));
    fSchedule->RefreshAlarms();
}

// Starts from a copy of the selected alarm with " - " plus the translated copy word added to its
// label. On acceptance the copy is appended and selected, and the original stays as it was.
void TMainForm::actCloneExecute()
{
    const int index = fSchedule->SelectedIndex();
    if (index < 0)
        return;
    TAlarmRecord& alarm = fSchedule->CurrentAlarm;
    alarm = DecodeAlarmLine(fSchedule->Alarms().Line(index), fClock);
    alarm.Label += QStringLiteral(" - ") + Lang().CopyText;
    if (!EditAlarm(alarm))
        return;
    fSchedule->Alarms().Append(EncodeAlarmLine(alarm));
    fSchedule->SelectLine(fSchedule->Alarms().Count() - 1);
    fSchedule->RefreshAlarms();
}

// Asks before removing the selected alarm, naming it by its short time and label. Any presented
// alarm is dismissed either way, and its snooze is cancelled only if the presented line matches
// this alarm's time, label, sound and message flag.
void TMainForm::actDeleteExecute()
{
    const int index = fSchedule->SelectedIndex();
    if (index < 0)
        return;
    const QString line = fSchedule->Alarms().Line(index);
    const TAlarmRecord alarm = DecodeAlarmLine(line, fClock);
    // The message dialog shows its text as it stands: an "&" of the label stays one.
    const QString subject =
        ShortTimeText(LocalSeconds(alarm.Time)) + QStringLiteral(" - ") + alarm.Label;
    if (!fPlatform.Dialogs.Confirm(FillPlaceholders(Lang().DeleteAlarmQuestion, {subject}),
                                   QStringLiteral("Delete rows")))
        return;
    if (fWakeupForm) {
        fWakeupForm->DismissAlarm();
        // A pending snooze of the alarm that goes would bring it back.
        const TAlarmRecord presented = DecodeAlarmLine(fWakeupForm->AlarmLine, fClock);
        if (presented.Time == alarm.Time && presented.Label == alarm.Label &&
            presented.Sound == alarm.Sound && presented.ShowMessage == alarm.ShowMessage)
            fWakeupForm->ResetSnooze();
    }
    fSchedule->Alarms().Remove(index);
    // Keeps the selection at the same position, or on the new last row. Deleting index 4 of 5 rows
    // selects index 3; deleting the only row passes -1.
    fSchedule->SelectLine(std::min(index, fSchedule->Alarms().Count() - 1));
    fSchedule->RefreshAlarms();
}
