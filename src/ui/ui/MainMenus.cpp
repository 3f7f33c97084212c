// The main window's menus, tool bar and options.
#include "alarms/AlarmSchedule.h"
#include "app/AppFrame.h"
#include "firing/Wakeup.h"
#include "forms/VelLibWindows.h"
#include "lang/VelLanguages.h"
#include "sound/SoundPlayer.h"
#include "ui/Floating.h"
#include "ui/Images.h"
#include "ui/Main.h"

#include <QActionGroup>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

/// The item's place in the language list, which may hold languages the menu does not show.
constexpr char LanguageIndexProperty[] = "LanguageIndex";

/// The play durations of the Play Sound menu, in minutes; 0 until the alarm is answered.
constexpr int PlaySoundMinutes[] = {0, 1, 5, 10, 30, 60};

// Builds count checkable items in menu with tags 0 to count-1 in their data, all in one group
// owned by owner; their texts stay empty until the language is applied. ExclusiveOptional lets the
// group have no item checked, which CheckItem relies on when a stored value matches no tag.
QActionGroup* RadioItems(QObject* owner, QMenu* menu, int count)
{
    auto* group = new QActionGroup(owner);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int tag = 0; tag < count; ++tag) {
        QAction* item = menu->addAction(QString());
        item->setCheckable(true);
        item->setData(tag);
        group->addAction(item);
    }
    return group;
}

/// Checks the item whose tag is the value; a value no item has checks none.
void CheckItem(QActionGroup* group, int value)
{
    // Every item is set, so an earlier check is always cleared; for example, value 5 checks only
    // the item tagged 5.
    for (QAction* item : group->actions())
        item->setChecked(item->data().toInt() == value);
}

} // namespace

// The menus are built with empty texts; ApplySnoozeLanguage and ApplyLanguageMenuLanguage fill the
// Snooze, Play Sound, Arrange by and Language ones.
void TMainForm::CreateMenus()
{
    QMenuBar* mmMain = menuBar();
    miFile = mmMain->addMenu(QString());
    miLoad = miFile->addAction(CommandImage(14), QString());
    connect(miLoad, &QAction::triggered, this, &TMainForm::miLoadClick);
    miSave = miFile->addAction(CommandImage(4), QString());
    connect(miSave, &QAction::triggered, this, &TMainForm::miSaveClick);
    miFile->addSeparator();
    miFile->addAction(actExit);

    miAlarm = mmMain->addMenu(QString());
    pmMain = new QMenu(this);
    // The same action objects go into both the menu bar's alarm menu and the pmMain popup, so
    // enabling, hiding or checking one of them changes it in both places.
    for (QMenu* menu : {miAlarm, pmMain}) {
        menu->addActions({actEnable, actSkipNextAlarm});
        menu->addSeparator();
        menu->addActions({actAdd, actEdit, actClone, actDelete});
        menu->addSeparator();
        menu->addAction(actOpenWebsite);
    }

    miOptions = mmMain->addMenu(QString());
    miSnooze = miOptions->addMenu(QString());
    miSnooze->addAction(actCancelSnooze);
    // The separator stays hidden until the notification window's SetCancelSnoozeVisible hook shows
    // it together with actCancelSnooze.
    miSnoozeSepr = miSnooze->addSeparator();
    miSnoozeSepr->setVisible(false);
    // Items 1 to 10 minutes; their tag is the number of minutes.
    miSnoozeItems = new QActionGroup(this);
    miSnoozeItems->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // The tags are minutes 1 to 10. miSnoozeClick stores tag × 60 seconds, and ReadOptions divides
    // by 60 to find the item again.
    for (int minutes = 1; minutes <= 10; ++minutes) {
        QAction* item = miSnooze->addAction(QString());
        item->setCheckable(true);
        item->setData(minutes);
        miSnoozeItems->addAction(item);
    }
    connect(miSnoozeItems, &QActionGroup::triggered, this, &TMainForm::miSnoozeClick);
    miPlaySoundDuration = miOptions->addMenu(QString());
    // The six tags 0 to 5 index PlaySoundMinutes. The tag itself, not the minutes, is what gets
    // stored and handed to the sound player. For example, tag 2 means 5 minutes.
    miPlaySoundDurationItems = RadioItems(this, miPlaySoundDuration, 6);
    connect(miPlaySoundDurationItems, &QActionGroup::triggered, this, &TMainForm::miPlaySoundDurationClick);
    miShowFloatingWindow = miOptions->addAction(QString());
    miShowFloatingWindow->setCheckable(true);
    connect(miShowFloatingWindow, &QAction::triggered, this, &TMainForm::miShowFloatingWindowClick);
    miOptions->addSeparator();
    miOptions->addActions({actAutostart, actChangeTheme});
    miSingleLine = miOptions->addAction(QString());
    miSingleLine->setCheckable(true);
    connect(miSingleLine, &QAction::triggered, this, &TMainForm::miSingleLineClick);
    miArrangeBy = miOptions->addMenu(QString());
    // The six tags combine order and direction: tag / 2 picks Time, Label or Next alarm, and an
    // even tag means ascending while an odd one means descending. For example, tag 3 is Label
    // (Descending).
    miArrangeByItems = RadioItems(this, miArrangeBy, 6);
    connect(miArrangeByItems, &QActionGroup::triggered, this, &TMainForm::miArrangeByClick);
    miStayOnTop = miOptions->addAction(QString());
    miStayOnTop->setCheckable(true);
    connect(miStayOnTop, &QAction::triggered, this, &TMainForm::miStayOnTopClick);
    miOptions->addSeparator();
    miLanguage = miOptions->addMenu(QString());
    // This has to come after miLanguage exists, because the language items are added to it.
    CreateLanguageMenu();

    miHelp = mmMain->addMenu(QString());
    miHelp->addAction(actHelp);
    miHelp->addSeparator();
    miHelp->addActions({actHomePage, actLarkspire});
    miHelp->addSeparator();
    miHelp->addActions({actRate, actDonate});

    pmTray = new QMenu(this);
    pmitOpen = pmTray->addAction(CommandImage(13), QString());
    pmTray->setDefaultAction(pmitOpen);
    connect(pmitOpen, &QAction::triggered, this, &TMainForm::pmitOpenClick);
    pmTray->addSeparator();
    pmTray->addAction(actAutostart);
    pmTray->addSeparator();
    pmTray->addAction(actAdd);
    pmTray->addSeparator();
    pmTray->addActions({actHelp, actHomePage});
    pmTray->addSeparator();
    pmTray->addAction(actExit);
}

// All buttons start as icons only; UpdateToolbarLayout and ApplyToolbarWidth later give some of
// them text, depending on the window's width.
void TMainForm::CreateToolBar()
{
    tbrMain = new QToolBar(this);
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setMovable(false);
    tbrMain->setFloatable(false);
    tbrMain->setContextMenuPolicy(Qt::PreventContextMenu);
    tbrMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbrMain->addActions({actAdd, actEdit, actClone, actDelete});
    tbSepr1 = tbrMain->addSeparator();
    tbrMain->addActions({actCancelSnooze, actOpenWebsite});
    tbrMain->addSeparator();
    tbrMain->addAction(actChangeTheme);
    tbrMain->addSeparator();
    tbrMain->addActions({actHomePage, actRate, actDonate, actHelp});
    tbrMain->addSeparator();
    tbrMain->addAction(actLarkspire);
    addToolBar(Qt::TopToolBarArea, tbrMain);
}

void TMainForm::UpdateToolbarLayout()
{
    // Until fFrame.Started is set, nothing is measured, and the thresholds and button styles keep
    // their current values.
    if (!fFrame.Started)
        return;
    // The widths at which the buttons drop their text, measured with every text shown: first the
    // sibling product's, then Online Alarm Clock's, then the alarm commands'.
    for (QAction* action : {actAdd, actEdit, actClone, actDelete, actOpenWebsite, actLarkspire}) {
        // Text is switched on first, so the size hints measured below include each button's text.
        if (auto* button = qobject_cast<QToolButton*>(tbrMain->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    // With no layout, the buttons are summed with no gap between them.
    const int spacing = tbrMain->layout() ? tbrMain->layout()->spacing() : 0;
    // right runs from the left margin and ends up just past each visible widget, plus its spacing.
    // Invisible actions and actions without a widget add nothing.
    int right = tbrMain->contentsMargins().left();
    int siblingLeft = 0;
    int siblingRight = 0;
    for (QAction* action : tbrMain->actions()) {
        const QWidget* widget = tbrMain->widgetForAction(action);
        if (!widget || !action->isVisible())
            continue;
        // siblingLeft is taken before the Larkspire button's width is added and siblingRight after
        // it, so together they bracket that button.
        if (action == actLarkspire)
            siblingLeft = right;
        right += widget->sizeHint().width() + spacing;
        if (action == actLarkspire)
            siblingRight = right;
    }
    const QWidget* website = tbrMain->widgetForAction(actOpenWebsite);
    // When the Larkspire button was not measured, siblingRight stays 0 and the first two
    // thresholds fall back to the full width. Otherwise, for example, with siblingLeft 600,
    // siblingRight 700, ScaleValue(29) = 29 and a 120-wide website button, the thresholds are [2]
    // = 702, [1] = 629 and [0] = 538.
    fToolbarWidths[2] = siblingRight > 0 ? siblingRight + 2 : right;
    fToolbarWidths[1] = siblingRight > 0 ? siblingLeft + ScaleValue(29) : right;
    fToolbarWidths[0] = fToolbarWidths[1] + ScaleValue(29) - (website ? website->sizeHint().width() : 0);
    // The measuring pass left every button with text; this sets each one back according to the
    // current width.
    ApplyToolbarWidth();
}

void TMainForm::ApplyToolbarWidth()
{
    // The thresholds are compared with the central widget's width, not the tool bar's.
    const int width = centralWidget()->width();
    const auto show = [this](QAction* action, bool text) {
        if (auto* button = qobject_cast<QToolButton*>(tbrMain->widgetForAction(action)))
            button->setToolButtonStyle(text ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    };
    // Each group checks its own threshold: with the example widths, a window 650 wide shows text
    // on the website and alarm buttons but not on Larkspire, and one below 538 shows icons only.
    show(actLarkspire, width >= fToolbarWidths[2]);
    show(actOpenWebsite, width >= fToolbarWidths[1]);
    for (QAction* action : {actAdd, actEdit, actClone, actDelete})
        show(action, width >= fToolbarWidths[0]);
}

// Pushes the stored settings into the menus and into the sound player and schedule. The snooze
// time is stored in seconds, so 300 checks the 5-minute item, while 30 gives 0 and checks none.
void TMainForm::ReadOptions()
{
    const TAppIni& ini = fFrame.AppIni;
    CheckItem(miSnoozeItems, ini.Read(Setting::SnoozeTime) / 60);
    const int duration = ini.Read(Setting::PlaySoundDuration);
    CheckItem(miPlaySoundDurationItems, duration);
    fSound->PlaySoundDuration = duration;
    const int arrangeBy = ini.Read(Setting::ArrangeBy);
    CheckItem(miArrangeByItems, arrangeBy);
    fSchedule->SetArrangeBy(arrangeBy);
    SingleLine = ini.Read(Setting::IsSingleLine);
    miSingleLine->setChecked(SingleLine);
}

void TMainForm::miSnoozeClick(QAction* item)
{
    // With ExclusiveOptional, a click on the item that is already checked unchecks it; checking it
    // again keeps one choice shown.
    item->setChecked(true);
    // The notification window reads the length anew for each alarm it presents.
    fFrame.AppIni.Write(Setting::SnoozeTime, item->data().toInt() * 60);
}

void TMainForm::miPlaySoundDurationClick(QAction* item)
{
    item->setChecked(true);
    // The player gets the item's tag, an index into PlaySoundMinutes, not a number of minutes.
    fSound->PlaySoundDuration = item->data().toInt();
    fFrame.AppIni.Write(Setting::PlaySoundDuration, fSound->PlaySoundDuration);
}

void TMainForm::miArrangeByClick(QAction* item)
{
    item->setChecked(true);
    // The order is set before RefreshAlarms so the list is rebuilt in the new order.
    fSchedule->SetArrangeBy(item->data().toInt());
    fFrame.AppIni.Write(Setting::ArrangeBy, item->data().toInt());
    fSchedule->RefreshAlarms();
}

void TMainForm::miSingleLineClick()
{
    // The flag is toggled here and the check mark is then set from it, so the mark always matches
    // SingleLine whatever state Qt toggled the action to.
    SingleLine = !SingleLine;
    miSingleLine->setChecked(SingleLine);
    UpdateListMetrics();
    fFrame.AppIni.Write(Setting::IsSingleLine, SingleLine);
}

void TMainForm::miShowFloatingWindowClick()
{
    // Reads the check state Qt already toggled on trigger. The caption clock runs only while the
    // floating window is visible, and the settings are saved later by tmrLazySaveSettings.
    fFloatingForm->setVisible(miShowFloatingWindow->isChecked());
    if (fFloatingForm->isVisible())
        StartCaptionClock();
    else
        StopCaptionClockWhenHidden();
    UpdateCaption();
    tmrLazySaveSettings.start();
}

void TMainForm::miStayOnTopClick()
{
    SetStayOnTop(!StayOnTopActive);
}

void TMainForm::SetStayOnTop(bool on)
{
    // The check mark is set before the early return, so the menu matches the state even when
    // nothing changes.
    miStayOnTop->setChecked(on);
    if (on == StayOnTopActive)
        return;
    StayOnTopActive = on;
    fFrame.AppIni.Write(Setting::StayOnTop, on);
    // The visibility is read before the flag changes, because changing a shown widget's window
    // flags hides it.
    const bool wasVisible = isVisible();
    // Flags of a shown window change only when it is shown anew.
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (wasVisible)
        show();
}

void TMainForm::ApplySnoozeLanguage()
{
    const TVelLang& lang = Lang();
    miSnooze->setTitle(lang.Translate(34, QStringLiteral("Snooze")));
    for (QAction* item : miSnoozeItems->actions())
        item->setText(QuantityText(item->data().toInt(), lang.MinuteWord, lang.MinutesWord));
    miPlaySoundDuration->setTitle(lang.Translate(133, QStringLiteral("Play Sound")));
    for (QAction* item : miPlaySoundDurationItems->actions()) {
        // The tag indexes PlaySoundMinutes: 0 gets its own text, and 60 reads as one hour rather
        // than as 60 minutes.
        const int minutes = PlaySoundMinutes[item->data().toInt()];
        item->setText(minutes == 0   ? lang.Translate(131, QStringLiteral("Until alarm message is closed"))
                      : minutes == 60 ? QuantityText(1, lang.HourWord, lang.HoursWord)
                                      : QuantityText(minutes, lang.MinuteWord, lang.MinutesWord));
    }
    miArrangeBy->setTitle(lang.Translate(180, QStringLiteral("Arrange by")));
    // Indexed by tag / 2 below; the Label text has its colon stripped before it goes into the
    // placeholder.
    const QString orders[] = {lang.Translate(26, QStringLiteral("Time")),
                              StripColon(lang.Translate(23, QStringLiteral("Label"))),
                              lang.Translate(183, QStringLiteral("Next alarm"))};
    for (QAction* item : miArrangeByItems->actions()) {
        const int tag = item->data().toInt();
        // For example, tag 4 gives orders[2] with the ascending pattern, that is "Next alarm
        // (Ascending)" in English.
        item->setText(FillPlaceholders(tag % 2 == 0 ? lang.Translate(181, QStringLiteral("%1 (Ascending)"))
                                                    : lang.Translate(182, QStringLiteral("%1 (Descending)")),
                                       {orders[tag / 2]}));
    }
}

// Adds one checkable item per language that ShownInLanguageMenu accepts. The item's data holds
// LangId, while its object name and LanguageIndexProperty hold its index in LanguageList. The
// group keeps Qt's default exclusive policy.
void TMainForm::CreateLanguageMenu()
{
    const TVelLang& lang = Lang();
    miLanguageItems = new QActionGroup(this);
    for (qsizetype index = 0; index < lang.LanguageList.size(); ++index) {
        const TVelLangListItem& language = lang.LanguageList.at(index);
        if (!ShownInLanguageMenu(language))
            continue;
        QAction* item = miLanguage->addAction(QString());
        // The index counts skipped languages too, so the names can have gaps, such as miLanguage0
        // followed by miLanguage2.
        item->setObjectName(QStringLiteral("miLanguage") + QString::number(index));
        item->setProperty(LanguageIndexProperty, index);
        item->setCheckable(true);
        item->setData(language.LangId);
        // When no listed LangId matches CurrentLanguageId, no item starts checked.
        item->setChecked(language.LangId == lang.CurrentLanguageId);
        miLanguageItems->addAction(item);
    }
    // When no language is shown, the whole Language submenu is hidden.
    miLanguage->menuAction()->setVisible(!miLanguageItems->actions().isEmpty());
    connect(miLanguageItems, &QActionGroup::triggered, this, &TMainForm::miLanguageClick);
}

void TMainForm::ApplyLanguageMenuLanguage()
{
    miLanguage->setTitle(Lang().Translate(105, QStringLiteral("Language")));
    // The names anew: the accelerators of the language before must not stay on them.
    for (QAction* item : miLanguageItems->actions()) {
        const qsizetype index = item->property(LanguageIndexProperty).toLongLong();
        // The stored index is checked against the list before at(); an item whose index falls
        // outside the list keeps its old text.
        if (index >= 0 && index < Lang().LanguageList.size())
            item->setText(QString(Lang().LanguageList.at(index).DisplayName)
                              .replace(u'&', QStringLiteral("&&")));
    }
}
