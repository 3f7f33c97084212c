/*
 * Checks switching language at run time across the main window, its menus and tray menu, the alarm
 * editor, the wakeup window and a message dialog. init copies the shipped language files into a
 * temporary Langs folder, loads that list into the global Lang() table, starts in English with a
 * 300-second snooze and builds the forms. Because Lang() is shared, cleanup clears its list and
 * returns it to English. Table loads a language file the way the program does, which gives an
 * expectation independent of the program's own output, and Switch triggers a language's menu item
 * as a user would. Plain, MenuTexts, WidgetTexts and Captions gather what the windows show, either
 * for direct comparison or, in the last test, to find texts that bypass the table.
 */
#include "FakePlatform.h"
#include "MainFormTestSupport.h"
#include "alarms/AlarmLine.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/AlarmTexts.h"
#include "alarms/TimeFormat.h"
#include "app/AppFrame.h"
#include "firing/Wakeup.h"
#include "forms/VelMessage.h"
#include "lang/VelLanguages.h"
#include "support/VelLib.h"
#include "ui/Alarm.h"
#include "ui/Main.h"
#include "ui/SelectTime.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace std::chrono;

namespace {

QString ShippedLangs()
{
    // Built from the source-folder environment variable; if that is unset, Qt returns an empty
    // string and the path is just "/data/Langs".
    return qEnvironmentVariable("DAWNBELL_SOURCE_DIR") + QStringLiteral("/data/Langs");
}

/// @return the caption as the user reads it: access key marks gone, "&&" as "&"
QString Plain(const QString& caption)
{
    // Each '&' that has a following character is dropped and that character kept as it is. So "&&"
    // becomes "&", "Tom && &Jerry" becomes "Tom & Jerry" and "(&A)" becomes "(A)", while a
    // trailing '&' stays.
    QString plain;
    for (qsizetype at = 0; at < caption.size(); ++at) {
        if (caption.at(at) == u'&' && at + 1 < caption.size())
            ++at;
        plain += caption.at(at);
    }
    return plain;
}

/// @return the texts of the menu's items, its submenus' items after each submenu
QStringList MenuTexts(const QList<QAction*>& actions)
{
    // Texts keep their '&' marks. Separators are skipped, and a submenu's own title comes before
    // its items, depth first.
    QStringList texts;
    for (const QAction* action : actions) {
        if (action->isSeparator())
            continue;
        texts.append(action->text());
        if (action->menu())
            texts += MenuTexts(action->menu()->actions());
    }
    return texts;
}

/// @return the captions of the window's buttons, check boxes, labels and group boxes
QStringList WidgetTexts(const QWidget& window)
{
    // Each entry is prefixed with the widget's object name and "=", so equal captions on different
    // widgets stay apart and the last test can cut the name off at the first "=".
    QStringList texts;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts.append(button->objectName() + u'=' + button->text());
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts.append(label->objectName() + u'=' + label->text());
    for (const QGroupBox* box : window.findChildren<QGroupBox*>())
        texts.append(box->objectName() + u'=' + box->title());
    return texts;
}

// Switching the language while the program runs: every window takes the new texts at once,
// the labels the program wrote follow, the choice is stored, and the way back restores every
// caption.
class TestMainLanguage : public QObject
{
    Q_OBJECT

    QString Langs() const { return fDir->filePath(QStringLiteral("Langs")); }

    /// @return the table of one language file over English, as the program loads it
    static std::unique_ptr<TVelLang> Table(const QString& code)
    {
        // The same steps the program takes, including the cached common texts, such as
        // WeekdaysText and ListSeparator, that later checks read.
        auto table = std::make_unique<TVelLang>();
        table->LoadLanguage(ShippedLangs(), code);
        table->CacheCommonTexts();
        return table;
    }

    QAction* LanguageItem(const QString& code) const
    {
        // Goes from the code to its id in LanguageList, then to the menu item that carries that id
        // as data. Returns nullptr for a code with no entry or no menu item, as for a hidden name.
        for (const TVelLangListItem& language : Lang().LanguageList) {
            if (language.Code != code)
                continue;
            for (QAction* item : fForm->miLanguageItems->actions()) {
                if (item->data().toInt() == language.LangId)
                    return item;
            }
        }
        return nullptr;
    }

    void Switch(const QString& code)
    {
        // Triggers the item as a click would, then confirms that the global table really moved to
        // that code.
        QAction* item = LanguageItem(code);
        QVERIFY2(item, qPrintable(code));
        item->trigger();
        QCOMPARE(Lang().Code, code);
    }

    QStringList Labels() const
    {
        // Labels come in schedule order, read from the stored lines rather than from the list
        // widget.
        QStringList labels;
        for (const QString& line : fForm->Schedule()->Alarms().Lines())
            labels.append(ReadLineLabel(line));
        return labels;
    }

    /// Everything the open windows show in words.
    QStringList Captions() const
    {
        // The order is fixed, so two calls line up entry by entry as long as the windows keep the
        // same widgets. The next-alarm rows and the alarm lines add their texts as the list
        // currently stands.
        QStringList texts = MenuTexts(fForm->menuBar()->actions());
        texts += MenuTexts(fForm->pmMain->actions());
        texts += MenuTexts(fForm->pmTray->actions());
        texts += WidgetTexts(*fForm);
        for (const QAction* action : fForm->tbrMain->actions())
            texts.append(QStringLiteral("tip=") + action->toolTip());
        for (int row = 0; row < fForm->tvNextAlarms->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* node = fForm->tvNextAlarms->topLevelItem(row);
            for (int column = 0; column < node->columnCount(); ++column)
                texts.append(node->text(column));
        }
        for (const QString& line : fForm->Schedule()->Alarms().Lines()) {
            const TAlarmItemTexts item =
                AlarmItemTexts(line, fPlatform->Clock.Now(), fPlatform->Clock);
            texts << item.Info << item.Label;
        }
        texts += WidgetTexts(*fForm->AlarmEditor());
        texts += WidgetTexts(*fWakeup);
        texts += WidgetTexts(*fMessage);
        return texts;
    }

private slots:
    void initTestCase() { InitResources(); }

    void init()
    {
        fPlatform = std::make_unique<TFakePlatform>();
        // Monday 9 March 2026, 06:00: the weekday morning sample is due next.
        fPlatform->Clock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        fDir = std::make_unique<QTemporaryDir>();
        // The shipped files are copied, so tests can add language files without touching the
        // source tree.
        QVERIFY(QDir(fDir->path()).mkdir(QStringLiteral("Langs")));
        const QDir shipped(ShippedLangs());
        for (const QString& file : shipped.entryList({QStringLiteral("*.txt")}))
            QVERIFY(QFile::copy(shipped.filePath(file), Langs() + u'/' + file));
        // The list comes from the copy, so a file written there later shows up on the next
        // LoadLanguageList.
        Lang().LoadLanguageList(Langs());
        Lang().SelectLanguage(Langs(), EnglishLanguageId);
        // One built-in sound, for the editor's list to name.
        QVERIFY(QDir(fDir->path()).mkdir(QStringLiteral("Sounds")));
        WriteFileBytes(fDir->filePath(QStringLiteral("Sounds/flute.mp3")), QByteArray("ID3"));
        // Time formats follow the desktop locale, which the last test's filter for times, dates
        // and AM/PM relies on.
        SetFormatSettings(ReadTimeFormat(QLocale()));

        fFrame = std::make_unique<TAppFrame>();
        fFrame->Initialize(fDir->path());
        // 300 seconds is written before the forms start, which is why the wakeup window's snooze
        // button later reads "(5 ...)".
        fFrame->AppIni.Write(Setting::SnoozeTime, 300);
        fWakeup = MakeForm<TWakeupForm>(fPlatform->Clock, fPlatform->Screen);
        fForm = std::make_unique<TMainForm>(*fFrame, fPlatform->Platform);
        fForm->SetWakeupForm(fWakeup.get());
        fForm->EditAlarm = [](TAlarmRecord&) { return true; };
        fForm->StartUp();
        // The message form is made over fForm, so every teardown destroys it first.
        fMessage = MakeForm<TVelMessageForm>(fForm.get());
    }
    void cleanup()
    {
        fMessage.reset();
        fForm.reset();
        fWakeup.reset();
        fFrame.reset();
        fPlatform.reset();
        // Lang() outlives each test, so its list is cleared and English selected again, and the
        // next init starts from the same state.
        Lang().LanguageList.clear();
        Lang().SelectLanguage(QString(), EnglishLanguageId);
    }

    void theMenuOffersEveryLanguageWithTheCurrentOneChecked()
    {
        const QList<QAction*> items = fForm->miLanguageItems->actions();
        // One item per copied language file, in an exclusive group, so checking Russian below
        // unchecks English.
        QCOMPARE(items.size(), 14);
        QVERIFY(fForm->miLanguage->menuAction()->isVisible());
        QVERIFY(fForm->miLanguageItems->isExclusive());
        QStringList names;
        for (const QAction* item : items) {
            QVERIFY(item->isCheckable());
            QCOMPARE(item->isChecked(), item == LanguageItem(QStringLiteral("en")));
            names.append(Plain(item->text()));
        }
        QCOMPARE(names.first(), QStringLiteral("简体中文"));
        QVERIFY(names.contains(QStringLiteral("Русский")));
        // The Language menu is the last of the Options menu.
        QCOMPARE(fForm->miOptions->actions().last(), fForm->miLanguage->menuAction());

        Switch(QStringLiteral("ru"));
        for (const QAction* item : items)
            QCOMPARE(item->isChecked(), item == LanguageItem(QStringLiteral("ru")));
    }

    void theMenuLeavesOutHiddenNamesAndGoesWithoutLanguages()
    {
        // The message form goes before the form it was made over. The form is dropped because its
        // Language menu is built when the form is constructed.
        fMessage.reset();
        fForm.reset();
        // A name beginning with "??" is no menu item, though a stored choice may still pick it.
        WriteFileBytes(Langs() + QStringLiteral("/zz.txt"),
                       "\xEF\xBB\xBF;;;;\r\n1000=??Hidden\r\n1001=$7D\r\n0001=Zz\r\n");
        Lang().LoadLanguageList(Langs());
        QCOMPARE(Lang().LanguageList.size(), 15);
        fForm = std::make_unique<TMainForm>(*fFrame, fPlatform->Platform);
        QCOMPARE(fForm->miLanguageItems->actions().size(), 14);
        QCOMPARE(fForm->miLanguageItems->actions().last()->objectName(),
                 QStringLiteral("miLanguage13"));
        // The file's 1001 entry "$7D" is its id. Setting the current id to 0x7D, as a stored
        // choice would, still finds zz.
        Lang().CurrentLanguageId = 0x7D;
        QCOMPARE(Lang().LanguageList.at(Lang().FindLanguageIndex()).Code, QStringLiteral("zz"));

        // No language files: no Language menu.
        fForm.reset();
        // Only the loaded list is emptied; the files stay in the folder, yet a form built now
        // finds no languages.
        Lang().LanguageList.clear();
        fForm = std::make_unique<TMainForm>(*fFrame, fPlatform->Platform);
        QVERIFY(fForm->miLanguageItems->actions().isEmpty());
        QVERIFY(!fForm->miLanguage->menuAction()->isVisible());
    }

    void everyWindowTakesTheNewLanguage_data()
    {
        // Each row: a language code and the text that file gives the five-minute snooze item.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("fiveMinutes");
        QTest::addRow("Russian") << "ru"
                                 << "5 минут";
        QTest::addRow("Japanese") << "jp"
                                  << "5分";
        QTest::addRow("German") << "de"
                                << "5 Minuten";
        QTest::addRow("Ukrainian") << "ua"
                                   << "5 хвилин";
    }
    void everyWindowTakesTheNewLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, fiveMinutes);
        // An alarm is on screen and the editor is open, so windows already visible have to
        // retranslate.
        fWakeup->ShowAlarm(fForm->Schedule()->Alarms().Line(0));
        QVERIFY(fWakeup->isVisible());
        fForm->AlarmEditor()->show();
        // Mondays and Wednesdays: named by the short day names, joined by the list separator.
        TAlarmRecord mondayWednesday =
            DecodeAlarmLine(fForm->Schedule()->Alarms().Line(0), fPlatform->Clock);
        mondayWednesday.Days = {false, true, false, true, false, false, false};
        mondayWednesday.Label = QStringLiteral("Gym");
        // Days 1 and 3 are the same positions read from shortDays below.
        fForm->Schedule()->Alarms().Append(EncodeAlarmLine(mondayWednesday));
        fForm->Schedule()->RefreshAlarms();

        // The switch comes first and the expected table is loaded separately, so every check
        // compares against the file rather than against what the program produced.
        Switch(code);
        const auto table = Table(code);
        // text(id) is the plain form of a table entry, with an empty default for a missing id.
        const auto text = [&table](int id) { return Plain(table->Translate(id, QString())); };
        // Makes sure the comparisons below mean something: the entry must differ from the English
        // word, except that German may match it.
        QVERIFY(text(13) != QStringLiteral("File") || code == u"de");

        // The main window's menus, commands, list and tray menu.
        QCOMPARE(Plain(fForm->miFile->title()), text(13));
        QCOMPARE(Plain(fForm->miOptions->title()), text(104));
        QCOMPARE(Plain(fForm->miLanguage->title()), text(105));
        QCOMPARE(Plain(fForm->miHelp->title()), text(12));
        QCOMPARE(Plain(fForm->miLoad->text()), text(103));
        QCOMPARE(Plain(fForm->miStayOnTop->text()), text(59));
        QCOMPARE(Plain(fForm->actAdd->text()), text(1));
        QCOMPARE(Plain(fForm->actSkipNextAlarm->text()), text(134));
        // The next-alarms heading is the table's entry with its placeholder filled with 3.
        QCOMPARE(fForm->lblNextAlarms->text(), FillPlaceholders(text(39), {QStringLiteral("3")}));
        // Accepts the item with or without an access key placed before it.
        QVERIFY(MenuTexts(fForm->miSnooze->actions()).contains(fiveMinutes) ||
                MenuTexts(fForm->miSnooze->actions()).contains(u'&' + fiveMinutes));
        const QStringList tray = MenuTexts(fForm->pmTray->actions());
        for (const int id : {1, 9})
            QVERIFY2(std::any_of(tray.cbegin(), tray.cend(),
                                 [&](const QString& item) { return Plain(item) == text(id); }),
                     qPrintable(tray.join(u'|')));
        // The weekday samples show the file's "Weekdays" and "Weekends" in the list, and the
        // days of the next alarms by the file's short names.
        QStringList infos;
        for (const QString& line : fForm->Schedule()->Alarms().Lines())
            infos.append(AlarmItemTexts(line, fPlatform->Clock.Now(), fPlatform->Clock).Info);
        // The start-up samples' info must use the table's own weekday and weekend texts.
        QVERIFY2(infos.contains(table->WeekdaysText) && infos.contains(table->WeekendsText),
                 qPrintable(infos.join(u'|')));
        std::array<QString, 7> shortDays;
        LoadDayNames(188, shortDays, *table);
        const QStringList lines = fForm->Schedule()->Alarms().Lines();
        const auto gym = std::find_if(lines.cbegin(), lines.cend(), [](const QString& line) {
            return ReadLineLabel(line) == u"Gym";
        });
        QVERIFY(gym != lines.cend());
        // The Gym alarm names its days by the short names, as short Monday, the list separator,
        // then short Wednesday, so the language's separator has to reach this line too.
        const QString days = AlarmItemTexts(*gym, fPlatform->Clock.Now(), fPlatform->Clock).Info;
        QVERIFY2(days.contains(shortDays[1] + table->ListSeparator + shortDays[3]),
                 qPrintable(days));
        QVERIFY(fForm->tvNextAlarms->topLevelItemCount() > 0);
        const QString next = fForm->tvNextAlarms->topLevelItem(0)->text(0);
        QVERIFY2(std::any_of(shortDays.cbegin(), shortDays.cend(),
                             [&next](const QString& day) { return next.contains(day); }),
                 qPrintable(next));

        // The open editor.
        TAlarmForm& form = *fForm->AlarmEditor();
        QCOMPARE(Plain(form.rbDaily->text()), text(53));
        QCOMPARE(Plain(form.chkSnooze->text()), text(34));
        QCOMPARE(Plain(form.btnOk->text()), text(15));
        QCOMPARE(Plain(form.btnCancel->text()), text(16));
        QCOMPARE(form.SelectTimeForm->lblMinutes->text(), text(87));
        std::array<QString, 7> longDays;
        LoadDayNames(187, longDays, *table);
        // Each day check box's text must end with one of the long day names.
        for (QCheckBox* day : form.chkDay)
            QVERIFY2(std::any_of(longDays.cbegin(), longDays.cend(),
                                 [day](const QString& name) { return day->text().endsWith(name); }),
                     qPrintable(day->text()));
        // The raw entry is searched, since findText is given the translation without Plain.
        QVERIFY(form.cbSound->findText(table->Translate(147, QString())) >= 0);

        // The notification window on screen keeps its snooze length, in the new words.
        QCOMPARE(Plain(fWakeup->btnOK->text()), text(15));
        // The snooze button shows the 300 seconds from init as 5, with the new minute
        // abbreviation.
        QCOMPARE(Plain(fWakeup->btnSnooze->text()),
                 text(35) + QStringLiteral(" (5 ") + MinAbbrev(*table) + u')');
        // A message dialog.
        QCOMPARE(Plain(fMessage->btnCancel->text()), text(16));
        QCOMPARE(Plain(fMessage->chkNeverAsk->text()), text(178));

        // The samples' labels are the new language's, and the choice is stored.
        QStringList labels = Labels();
        QVERIFY(labels.removeOne(QStringLiteral("Gym")));
        // With Gym removed, the four samples remain in order, and two of them share one label.
        QCOMPARE(labels,
                 (QStringList{table->Translate(41, QString()), table->Translate(41, QString()),
                              table->Translate(174, QString()), table->Translate(97, QString())}));
        // The stored language is the id the file itself writes under 1001.
        QCOMPARE(fFrame->AppIni.ReadInteger(Setting::Language, 0),
                 ParseLanguageId(table->Translate(1001, QString())));
        // The translated sample label reaches the settings file as UTF-8, so the retranslated
        // schedule is saved as well.
        QVERIFY(ReadFileBytes(fFrame->AppIni.FileName())
                    .contains(table->Translate(41, QString()).toUtf8()));
    }

    void theWayBackRestoresEveryCaption()
    {
        fWakeup->ShowAlarm(fForm->Schedule()->Alarms().Line(0));
        fForm->AlarmEditor()->show();
        // English is captured with an alarm on screen and the editor open, for comparison after
        // the round trip.
        const QStringList english = Captions();
        for (const char* code : {"ru", "jp", "tw", "en"}) {
            const QStringList before = Captions();
            Switch(QString::fromLatin1(code));
            const QStringList after = Captions();
            // A language switch neither adds nor removes anything the windows show.
            QCOMPARE(after.size(), before.size());
            int changed = 0;
            for (qsizetype at = 0; at < after.size(); ++at)
                changed += after.at(at) != before.at(at) ? 1 : 0;
            // Most of what the windows say changes with the language.
            QVERIFY2(changed > after.size() / 2,
                     qPrintable(
                         QStringLiteral("%1: %2 of %3").arg(code).arg(changed).arg(after.size())));
        }
        // Back in English, every caption, position by position, is what it was before any switch,
        // so no text from an earlier language is left behind.
        QCOMPARE(Captions(), english);
    }

    void labelsTheProgramWroteFollowAndTheUsersStay()
    {
        TAlarmSchedule& schedule = *fForm->Schedule();
        // Six copies of the first sample that differ only in label: three in the program's own
        // pattern and three others.
        for (const char* label :
             {"Alarm", "Alarm 2", "Alarm 12", "Dentist", "Alarm 007", "Bedtime!"}) {
            TAlarmRecord alarm = DecodeAlarmLine(schedule.Alarms().Line(0), fPlatform->Clock);
            alarm.Label = QString::fromLatin1(label);
            schedule.Alarms().Append(EncodeAlarmLine(alarm));
        }
        schedule.RefreshAlarms();
        Switch(QStringLiteral("ru"));
        const QStringList labels = Labels();
        // "Alarm" and its numbered forms follow and keep their numbers, while "Alarm 007",
        // "Dentist" and "Bedtime!" stay as typed. The four samples add three distinct labels.
        for (const char* label :
             {"Будильник", "Будильник 2", "Будильник 12", "Dentist", "Alarm 007", "Bedtime!",
              "Доброе утро!", "Пора спать", "С Новым годом!"})
            QVERIFY2(labels.contains(QString::fromUtf8(label)), qPrintable(labels.join(u'|')));
        // 4 samples plus the 6 added lines.
        QCOMPARE(labels.size(), 10);

        Switch(QStringLiteral("de"));
        // The switch from Russian to German also renames labels written in Russian, keeping the
        // 12.
        QVERIFY2(Labels().contains(QStringLiteral("Wecker 12")), qPrintable(Labels().join(u'|')));
        QVERIFY(Labels().contains(QStringLiteral("Dentist")));
    }

    void theSnoozedAlarmIsKnownUnderItsNewLabel()
    {
        fWakeup->ShowAlarm(fForm->Schedule()->Alarms().Line(0));
        // Snoozing keeps the alarm's line in the wakeup window while its timer runs.
        fWakeup->btnSnooze->click();
        QVERIFY(fWakeup->tmrSnooze->isActive());
        Switch(QStringLiteral("ru"));
        // Both the wakeup window's copy of the line and the schedule's line carry the new label,
        // so they still match.
        QCOMPARE(ReadLineLabel(fWakeup->AlarmLine), QStringLiteral("Доброе утро!"));
        QCOMPARE(fWakeup->AlarmLine, fForm->Schedule()->Alarms().Line(0));
        // Deleting it cancels its snooze, as before the switch.
        fForm->Schedule()->SelectLine(0);
        fForm->actDelete->trigger();
        // Four alarms minus the deleted one.
        QCOMPARE(fForm->Schedule()->Alarms().Count(), 3);
        QVERIFY(!fWakeup->tmrSnooze->isActive());
    }

    void menusOfSomeLanguagesCarryTheKeysTheirFilesGive()
    {
        // English menus get their access keys assigned; Japanese ones only those the file
        // writes, and none may stay behind from the language before.
        QVERIFY2(fForm->miStayOnTop->text().contains(u'&'), qPrintable(fForm->miStayOnTop->text()));
        QVERIFY(LanguageItem(QStringLiteral("en"))->text().contains(u'&'));
        Switch(QStringLiteral("jp"));
        // With manual hotkeys on, the captions are the file's entries exactly, with no keys added.
        QVERIFY(Lang().UseManualMenuHotkeys());
        const auto table = Table(QStringLiteral("jp"));
        QCOMPARE(fForm->miStayOnTop->text(), table->Translate(59, QString()));
        QCOMPARE(fForm->actAdd->text(), table->Translate(1, QString()));
        // The menu key written after the caption stays in the menus, out of the tool bar.
        QVERIFY(fForm->actAdd->text().endsWith(QStringLiteral("(&A)")));
        // iconText is the caption without its last four characters, "(&A)", and the tool tip is
        // that same text.
        QCOMPARE(fForm->actAdd->iconText(), QString(fForm->actAdd->text()).chopped(4));
        QCOMPARE(fForm->actAdd->toolTip(), fForm->actAdd->iconText());
        QCOMPARE(fForm->miFile->title(), table->Translate(13, QString()));
        // None of the keys assigned to the language names in English survives the switch.
        for (QAction* item : fForm->miLanguageItems->actions())
            QVERIFY2(!item->text().contains(u'&'), qPrintable(item->text()));
        QCOMPARE(LanguageItem(QStringLiteral("ru"))->text(), QStringLiteral("Русский"));

        Switch(QStringLiteral("en"));
        QVERIFY(!Lang().UseManualMenuHotkeys());
        QVERIFY(fForm->miStayOnTop->text().contains(u'&'));
    }

    void chineseAndJapaneseGetAFontWithTheirGlyphs()
    {
        // Fails rather than skips, so a machine without a Japanese font cannot pass silently.
        if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
            QFAIL("no font for Japanese is installed; the set-up script installs one");
        Switch(QStringLiteral("jp"));
        // The main form, the editor and the wakeup window must each use a family that lists
        // Japanese among its writing systems.
        for (const QWidget* window :
             {static_cast<QWidget*>(fForm.get()), static_cast<QWidget*>(fForm->AlarmEditor()),
              static_cast<QWidget*>(fWakeup.get())})
            QVERIFY2(QFontDatabase::writingSystems(window->font().family())
                         .contains(QFontDatabase::Japanese),
                     qPrintable(window->font().family()));
        Switch(QStringLiteral("en"));
        // English returns to the system's general font instead of keeping the Japanese family.
        QCOMPARE(fForm->font().family(),
                 QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    }

    // A language whose every text is marked shows which captions bypass the table: anything
    // on screen without the mark did not come from it.
    void everyCaptionComesFromTheTable()
    {
        // Starts the pseudo language file with a header, its name and its id $7E; every English
        // entry below 1000 follows, marked.
        QByteArray file = "\xEF\xBB\xBF;;;; pseudo\r\n1000=Pseudo\r\n1001=$7E\r\n";
        TVelLang english;
        english.LoadLanguage(ShippedLangs(), QStringLiteral("en"));
        for (const TVelLangItem& item : english.Items()) {
            // Entries from 1000 up, the name and the id, come from the header above and not from
            // English.
            if (item.Id >= 1000)
                continue;
            QString text = item.Text;
            if (item.Id == 187 || item.Id == 188) {
                // The day lists are '|'-joined names, so each name is marked on its own and the
                // lists still split into days.
                QStringList days = text.split(u'|');
                for (QString& day : days)
                    day = QStringLiteral("⟦") + day + QStringLiteral("⟧");
                text = days.join(u'|');
            } else if (item.Id != 137 && item.Id != 138) { // separators join marked words
                // Line breaks inside a text become "##" so that the entry stays on one line of the
                // file.
                text = QStringLiteral("⟦") +
                       text.replace(QStringLiteral("\r\n"), QStringLiteral("##")) +
                       QStringLiteral("⟧");
            }
            // Ids are padded to four digits, so 7 is written "0007".
            file += QString::asprintf("%04d=", item.Id).toUtf8() + text.toUtf8() + "\r\n";
        }
        WriteFileBytes(Langs() + QStringLiteral("/xx.txt"), file);
        Lang().LoadLanguageList(Langs());
        // The menu was built at start; the pseudo language is reached as a stored choice would.
        Lang().CurrentLanguageId = 0x7E;
        // The 1001 entry "$7E" is its id, and the test expects it to be the last in the list.
        QCOMPARE(Lang().FindLanguageIndex(), int(Lang().LanguageList.size()) - 1);
        fForm->AlarmEditor()->show();
        // Called directly, since the menu has no item for this language. The editor is already
        // open and the wakeup window is shown afterwards, so both a window that retranslates and
        // one first shown in the new language are covered.
        fForm->ChangeLanguage(QStringLiteral("xx"));
        fWakeup->ShowAlarm(fForm->Schedule()->Alarms().Line(0));

        QStringList fixed = {// Names, not words: the product, its sibling.
                             ProductName(), QStringLiteral("Larkspire"),
                             // What the desktop's locale writes: AM and PM, the months of dates.
                             QLocale().amText(), QLocale().pmText(),
                             // The message dialog's text before it has a message to show.
                             QStringLiteral("Info")};
        for (int month = 1; month <= 12; ++month)
            fixed.append(QLocale().monthName(month));
        QStringList unmarked;
        for (const QString& caption : Captions()) {
            // Keeps the part after the first '=', dropping the widget name, or the whole caption
            // if it has no '='.
            const QString text = caption.section(u'=', caption.contains(u'=') ? 1 : 0);
            if (text.contains(QStringLiteral("⟦")) || text.trimmed().isEmpty())
                continue;
            // Times, dates, counts and what the user's locale writes.
            if (QRegularExpression(QStringLiteral("^[\\d\\s:./()%\\-]*$")).match(text).hasMatch())
                continue;
            if (std::any_of(fixed.cbegin(), fixed.cend(),
                            [&text](const QString& name) { return text.contains(name); }))
                continue;
            unmarked.append(caption);
        }
        // The Language menu names each language in its own words.
        for (const TVelLangListItem& language : Lang().LanguageList)
            unmarked.removeIf(
                [&language](const QString& text) { return Plain(text) == language.DisplayName; });
        // Duplicates are removed so that each caption not taken from the table is reported once.
        unmarked.removeDuplicates();
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QStringLiteral("\n"))));
    }

private:
    std::unique_ptr<TFakePlatform> fPlatform;
    // Not reset in cleanup; the next init replaces it, which deletes the previous folder.
    std::unique_ptr<QTemporaryDir> fDir;
    std::unique_ptr<TAppFrame> fFrame;
    std::unique_ptr<TWakeupForm> fWakeup;
    std::unique_ptr<TMainForm> fForm;
    std::unique_ptr<TVelMessageForm> fMessage;
};

} // namespace

QTEST_MAIN(TestMainLanguage)
#include "tst_mainlanguage.moc"
