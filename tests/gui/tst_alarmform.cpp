/*
 * Drives the alarm editor dialog, TAlarmForm, through real mouse and key events and checks what it
 * shows and what alarm line it returns. TEditorRig builds the dialog over a temporary folder, a
 * settings file, a fixed clock and fake audio, volume and dialogs. Its Edit method queues the
 * test's steps and then opens the dialog modally, so the steps run inside the dialog's own event
 * loop and must close it themselves. Small helpers turn one user action (picking a time, stepping
 * the date, typing a label) into events. init and cleanup pin the locale and reset the global
 * language table around every test function.
 */
#include "FakePlatform.h"
#include "alarms/AlarmLine.h"
#include "alarms/TimeFormat.h"
#include "app/AppIniClass.h"
#include "lang/VelLanguages.h"
#include "sound/SoundCatalogue.h"
#include "sound/SoundPlayer.h"
#include "sound/VolumeSet.h"
#include "support/TextFile.h"
#include "ui/Alarm.h"
#include "ui/SelectTime.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace std::chrono;

namespace {

// Tuesday, 10 March 2026, 10:00 in the pinned time zone.
const LocalSeconds Now = LocalAt(2026, 3, 10, 10, 0);

/// The editor with every stand-in it works with: a Sounds folder with three sounds, a settings
/// file, the sound player on a fake output and dialogs that answer as the test says.
struct TEditorRig
{
    // Builds the parts in dependency order: sound files exist before the catalogue scans them, the
    // catalogue is built before the player and form use it, and the clock and settings file are
    // set before the form reads them. wakeSupported and wakeAllowed are passed straight into the
    // form's services; wakeupRowFollowsTheSystem shows that the wake-up box is enabled only when
    // both are true.
    explicit TEditorRig(bool wakeSupported = true, bool wakeAllowed = true)
    {
        // Sound files go in their own Sounds folder, which is what SoundsDir returns and what the
        // catalogue scans.
        QDir(Dir.path()).mkdir(QStringLiteral("Sounds"));
        // Each file holds only a few bytes. The tests show these names listed in lower case
        // ("birds") and stored capitalised ("Birds").
        for (const char* name : {"Birds", "Flute", "Bells"})
            WriteFileBytes(SoundsDir() + QLatin1String(name) + QStringLiteral(".mp3"), "ID3");
        // Every "Today", "Tomorrow" and caption date in the tests is measured from this moment,
        // Tuesday 10 March 2026 at 10:00.
        Clock.SetLocal(Now);
        // The settings file lives in the temporary folder, so it goes away with the rig. Tests
        // read it back through Ini to see which defaults the form wrote.
        Ini.SetFileName(Dir.filePath(QStringLiteral("Data.ini")));
        // The format is taken from the default locale when the rig is built. Tests that need
        // another locale must therefore call QLocale::setDefault before constructing the rig, as
        // the format and weekday tests do.
        Format = ReadTimeFormat(QLocale());
        // SoundsDir ends in a slash, so the catalogue and the tests can append a file name
        // directly.
        Catalogue = std::make_unique<TSoundCatalogue>(SoundsDir());
        // languageSwitchKeepsTheChosenSound calls this again after changing a language text, so
        // the catalogue rebuilds its shown names from the current language.
        Catalogue->BuildSoundCatalogue();
        // Warnings go to the fake dialogs, where playClickReportsAMissingFile reads them. Anything
        // the player hands to the desktop is recorded in Opened, which
        // typedUrlBeepsUntilTheDialogCloses checks. Both lambdas capture this, so the player must
        // not outlive the rig.
        Player = std::make_unique<TSoundPlayer>(
            Audio, VolumeSet, *Catalogue, Tones.Opener(),
            [this](const QString& text) { Dialogs.ShowWarning(text); },
            [this](const QString& target) { Opened << target; });
        // The services hold references to the rig's own members, so the form is valid only while
        // the rig lives. Form is declared last, so it is destroyed before everything it refers to.
        Form = MakeForm<TAlarmForm>(TAlarmFormServices{Ini, Clock, Format, *Catalogue, *Player,
                                                       VolumeSet, Dialogs, wakeSupported,
                                                       wakeAllowed});
    }

    // Returned with a trailing slash, which is the form the open-file dialog's starting folder is
    // compared against.
    QString SoundsDir() const { return Dir.filePath(QStringLiteral("Sounds")) + u'/'; }

    /// Opens the editor on the line and runs the steps while it is shown; the steps end it.
    /// @return the line the caller would store afterwards: the edited one after OK, the one
    /// given after Cancel
    QString Edit(const QString& line, const std::function<void(TAlarmForm&)>& steps)
    {
        // The line is decoded against the rig's clock, so any date logic that depends on now sees
        // 10 March. The copy taken next lets a cancelled edit be compared with the record as it
        // was passed in.
        TAlarmRecord alarm = DecodeAlarmLine(line, Clock);
        const TAlarmRecord before = alarm;
        // A zero-delay timer fires only once an event loop runs, and the first loop is the modal
        // one inside Execute. The steps therefore run while the dialog is shown. Capturing steps
        // by reference holds because Execute does not return before the dialog closes. Using Form
        // as the context object drops the call if the form is destroyed first.
        QTimer::singleShot(0, Form.get(), [this, &steps] {
            // Focus moves only within the active window.
            Form->activateWindow();
            // Keyboard steps such as StepDate rely on focus, which follows only in the active
            // window. qFail records the failure, and the steps still run.
            if (!QTest::qWaitForWindowActive(Form.get()))
                QTest::qFail("the editor did not become active", __FILE__, __LINE__);
            steps(*Form);
            // If the steps forgot to close the dialog, Execute would never return. Rejecting it
            // here ends the modal loop, so the test fails instead of hanging.
            if (Form->isVisible()) {
                QTest::qFail("the steps left the editor open", __FILE__, __LINE__);
                Form->reject();
            }
        });
        // Execute edits the record in place and returns whether the dialog was accepted. The
        // result is kept in Accepted for the caller's checks.
        Accepted = Form->Execute(alarm);
        // Cancel must leave the record equal to the copy taken before opening. This is how
        // cancelLeavesTheAlarmAsItWas detects changes that are written back while the dialog is
        // open.
        if (!Accepted && !(alarm == before))
            QTest::qFail("Cancel changed the alarm", __FILE__, __LINE__);
        // After Cancel the given line itself is returned. A test that compares the result with its
        // input line therefore also proves that nothing was stored.
        return Accepted ? EncodeAlarmLine(alarm) : line;
    }

    // Declared first, so it is destroyed last, after the form and player that may still use the
    // files inside it.
    QTemporaryDir Dir;
    TSettableClock Clock;
    TFakeAudioOutput Audio;
    TFakeTones Tones;
    TFakeSystemVolume Volume;
    // Sits between the sound player and the fake system volume. previewPlaysAndStops reads
    // Volume.Level to see which level the preview set and what came back afterwards.
    TVolumeSet VolumeSet{Volume};
    // Records warnings, questions and open-file requests, and answers confirmations and file
    // choices with the values a test sets beforehand.
    TFakeDialogs Dialogs;
    TAppIni Ini;
    TTimeFormat Format;
    std::unique_ptr<TSoundCatalogue> Catalogue;
    std::unique_ptr<TSoundPlayer> Player;
    // Each target the player handed to the desktop, in order.
    QStringList Opened;
    // Declared last, so it is destroyed first, before the player, catalogue and settings it holds
    // references to.
    std::unique_ptr<TAlarmForm> Form;
    // The result of the most recent Edit call only.
    bool Accepted = false;
};

/// Clicks a check box or radio button on its box: a click beside a short caption misses.
void ClickBox(QAbstractButton* button)
{
    // A null button means findChild found no object by that name. QVERIFY fails and returns from
    // this helper only; the test function goes on.
    QVERIFY(button);
    // x = 6 lands on the indicator at the left edge, at half the widget's height, whatever the
    // caption's length.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void ClickOk(TAlarmForm& form)
{
    // With no position given, the click lands in the middle of the button.
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
}

/// Picks a time with the time picker: its button, an hour, a minute, Enter.
void PickTime(TAlarmForm& form, int hour, int minute)
{
    // The button opens the picker. The picker must then be visible before its grids can be
    // clicked.
    QTest::mouseClick(form.btnTime, Qt::LeftButton);
    TSelectTimeForm& picker = *form.SelectTimeForm;
    QVERIFY(picker.isVisible());
    // The cell's rectangle is in viewport coordinates, so the click is sent to the viewport rather
    // than to the table widget.
    const auto click = [](QTableWidget* grid, int row, int column) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    // The hour grid has twelve rows and a column for each half of the day: 21 maps to row 9,
    // column 1, and 7 maps to row 7, column 0. Minutes go by units down the rows and tens across
    // the columns: 15 maps to row 5, column 1, and 30 maps to row 0, column 3. Only minutes given
    // to the picker in these tests can be picked.
    click(picker.gridHour, hour % 12, hour / 12);
    click(picker.gridMin, minute % 10, minute / 10);
    // Enter on the minute grid takes the picked time and closes the picker, which the next line
    // checks.
    QTest::keyClick(picker.gridMin, Qt::Key_Return);
    QVERIFY(!picker.isVisible());
}

/// Moves the date by days with the arrow keys on the day of the date field.
void StepDate(TAlarmForm& form, int steps)
{
    // Focus and the day section must both be set before the keys are sent; otherwise Up and Down
    // would change whichever section holds the cursor. Even when steps is 0 the date field still
    // gets focus.
    form.edtDate->setFocus();
    form.edtDate->setCurrentSection(QDateTimeEdit::DaySection);
    // The sign of steps chooses the key: 2 sends Up twice, -5 sends Down five times, and 0 sends
    // nothing.
    for (int i = 0; i < std::abs(steps); ++i)
        QTest::keyClick(form.edtDate, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
}

/// Replaces the label by typing; "\n" is the Enter key.
void TypeLabel(TAlarmForm& form, const QString& text)
{
    // Ctrl+A and Delete clear the old label first, so the typed text replaces it rather than being
    // added to it.
    form.memoLabel->setFocus();
    QTest::keyClick(form.memoLabel, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.memoLabel, Qt::Key_Delete);
    // Each line is typed separately with Return between lines. "Gym\nbag" is therefore typed as
    // two lines, which the weekly row expects to be stored as "Gym||bag".
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(form.memoLabel, Qt::Key_Return);
        QTest::keyClicks(form.memoLabel, lines[i]);
    }
}

/// Puts text into the label as the user's paste would.
void PasteLabel(TAlarmForm& form, const QString& text)
{
    // A paste puts characters in that typed keys could not, such as control characters, which
    // labelIsStoredAsTheUserMeantIt needs.
    QGuiApplication::clipboard()->setText(text);
    form.memoLabel->setFocus();
    // The paste replaces the selected old label. With an empty clipboard the caller has to remove
    // the selection itself.
    QTest::keyClick(form.memoLabel, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.memoLabel, Qt::Key_V, Qt::ControlModifier);
}

void TypeSound(TAlarmForm& form, const QString& text)
{
    // The sound box is an editable combo box. Typing goes to its line edit, where the text is
    // cleared first so the typed path or URL stands alone.
    QLineEdit* edit = form.cbSound->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void ChooseSound(TAlarmForm& form, const QString& item)
{
    // Matches the text shown in the list, such as "birds" or "(None)", not the name that gets
    // stored. A missing item fails with the item's text as the message.
    const int index = form.cbSound->findText(item);
    QVERIFY2(index >= 0, qPrintable(item));
    form.cbSound->setCurrentIndex(index);
}

QCheckBox* BoxNamed(TAlarmForm& form, const QString& name)
{
    // Returns null when no check box has that object name; ClickBox then fails on it.
    return form.findChild<QCheckBox*>(name);
}

QImage IconImage(const QIcon& icon)
{
    // Icons are compared by drawing each at 16×16 and comparing the images, so two icons count as
    // the same when they look the same.
    return icon.pixmap(16, 16).toImage();
}

/// What the table rows change in the editor, in the order the steps take.
struct TChanges
{
    QString Kind;         ///< the repeat radio button to click, if any
    QTime Time;           ///< picked with the time picker, if valid
    int DateSteps = 0;    ///< days the date moves by the arrow keys
    // The index is place - 1 into chkDay. Under the default en_US locale the week starts on
    // Sunday, so place 4 is Wednesday and place 6 is Friday.
    QList<int> DayBoxes;  ///< weekday boxes to click, by their place from the top (1..7)
    QString Label;        ///< typed in place of the label, if not empty
    QString Sound;        ///< chosen from the sound list, if not empty
    QStringList Switches; ///< check boxes to click, by name
    int VolumeSteps = 0;  ///< Page Up (positive) or Page Down presses, before the switches
};

} // namespace

// Required so that a TChanges value can be a test data column and be fetched with QFETCH. It has
// to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(TChanges)

class TestAlarmForm : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. The expected captions, such as "3/10/26
    // 12:00 PM", depend on en_US. Tests that need another locale set it again before building
    // their rig.
    void init() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }

    // Runs after every test, so a locale or language text set by one test does not reach the next.
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        // Lang() is shared by the whole program, so texts set by the language tests would
        // otherwise stay in effect.
        Lang().Clear();
        Lang().Code = QStringLiteral("en");
        Lang().EastAsian = false;
    }

    // Each row gives an alarm line, the changes to make in the editor and the exact line expected
    // after OK. The first 14 characters are the stored date and time, and eight zeros in place of
    // the date mean that no date is stored.
    void okStoresEveryChange_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<TChanges>("changes");
        QTest::addColumn<QString>("expected");

        TChanges oneTime;
        oneTime.Time = QTime(8, 15);
        oneTime.DateSteps = 1;
        oneTime.Label = QStringLiteral("Dentist at 8");
        oneTime.Sound = QStringLiteral("birds");
        oneTime.Switches = {QStringLiteral("chkSnooze")};
        // The stored date is 12 March. Picking 8:15 keeps that date because it was chosen, and one
        // Up step then moves it to the 13th, giving "20260313081500".
        QTest::addRow("one time: a chosen date keeps through a new time, then moves a day")
            << "20260312073000111000000011180 10<AlarmLabel>Dentist</AlarmLabel>"
               "<AlarmSound>Flute</AlarmSound>"
            << oneTime
            << "20260313081500101000000011180 10<AlarmLabel>Dentist at 8</AlarmLabel>"
               "<AlarmSound>Birds</AlarmSound>";

        TChanges daily;
        daily.DateSteps = 1;
        daily.Switches = {QStringLiteral("chkMonitorOn"), QStringLiteral("chkShowMessage")};
        daily.VolumeSteps = 2;
        // The stored date is all zeros. One Up step from the date shown, today 10 March, makes 11
        // March, so the expected line starts "20260311". The two Page Up presses raise the volume
        // by two steps of 10, the step size volumeAndSoundBecomeTheDefaults shows.
        QTest::addRow("daily: a start date from tomorrow, monitor and message off, louder")
            << "00000000063000111000000011150 11<AlarmLabel>Run</AlarmLabel>" << daily
            << "20260311063000111000000001170 01<AlarmLabel>Run</AlarmLabel>";

        TChanges weekly;
        weekly.DayBoxes = {4, 6};
        weekly.Label = QStringLiteral("Gym\nbag");
        weekly.Switches = {QStringLiteral("chkSoundLoop"), QStringLiteral("chkWakeup")};
        // Under en_US, places 4 and 6 are Wednesday and Friday. The two-line label is typed with
        // Return, as TypeLabel does.
        QTest::addRow("weekly: Wednesday and Friday join Monday; a label of two lines")
            << "00000000073000111010000011180 12<AlarmLabel>Gym</AlarmLabel>"
               "<AlarmSound>Bells</AlarmSound>"
            << weekly
            << "00000000073000110010101010180 12<AlarmLabel>Gym||bag</AlarmLabel>"
               "<AlarmSound>Bells</AlarmSound>";

        TChanges monthly;
        monthly.Kind = QStringLiteral("rbMonthly");
        monthly.Time = QTime(21, 5);
        // Only the repeat kind and the time change. The date 20 March stays as it is, giving
        // "20260320210500".
        QTest::addRow("monthly from one time: the date becomes the day of the month")
            << "20260320090000111000000011180 10<AlarmLabel>Rent</AlarmLabel>" << monthly
            << "20260320210500111000000011180 13<AlarmLabel>Rent</AlarmLabel>";

        TChanges yearly;
        yearly.Sound = QStringLiteral("(None)");
        yearly.VolumeSteps = -3;
        yearly.Switches = {QStringLiteral("chkVolumeOn")};
        // Choosing "(None)" removes the sound element from the expected line. The volume keys come
        // before the switch that turns the volume off.
        QTest::addRow("yearly: no sound is stored as none; the volume switch off")
            << "20261224180000111000000011180 14<AlarmLabel>Gifts</AlarmLabel>"
               "<AlarmSound>Bells</AlarmSound>"
            << yearly << "20261224180000111000000011050 14<AlarmLabel>Gifts</AlarmLabel>";

        TChanges nothing;
        // No change is made at all: OK alone is expected to drop the skip element and switch the
        // alarm back on.
        QTest::addRow("a switched-off, skipped alarm comes back on and unskipped")
            << "00000000120000011000000011180 10<AlarmLabel>Lunch</AlarmLabel>"
               "<AlarmSkipDateTime>20260310120000</AlarmSkipDateTime>"
            << nothing << "00000000120000111000000011180 10<AlarmLabel>Lunch</AlarmLabel>";
    }

    // The changes are applied in a fixed order. The volume keys go before the switches, because
    // the yearly row switches the volume off, and volumeAndSoundBecomeTheDefaults shows the slider
    // hidden when the volume is off.
    void okStoresEveryChange()
    {
        QFETCH(QString, line);
        QFETCH(TChanges, changes);
        QFETCH(QString, expected);

        TEditorRig rig;
        const QString stored = rig.Edit(line, [&changes](TAlarmForm& form) {
            if (!changes.Kind.isEmpty())
                ClickBox(form.findChild<QRadioButton*>(changes.Kind));
            if (changes.Time.isValid())
                PickTime(form, changes.Time.hour(), changes.Time.minute());
            StepDate(form, changes.DateSteps);
            for (const int place : changes.DayBoxes)
                ClickBox(form.chkDay[std::size_t(place - 1)]);
            if (!changes.Label.isEmpty())
                TypeLabel(form, changes.Label);
            if (!changes.Sound.isEmpty())
                ChooseSound(form, changes.Sound);
            // The slider gets focus even with zero steps, so Page Up and Page Down reach it.
            form.trbVolume->setFocus();
            for (int i = 0; i < std::abs(changes.VolumeSteps); ++i)
                QTest::keyClick(form.trbVolume,
                                changes.VolumeSteps > 0 ? Qt::Key_PageUp : Qt::Key_PageDown);
            for (const QString& name : changes.Switches)
                ClickBox(BoxNamed(form, name));
            ClickOk(form);
        });
        QVERIFY(rig.Accepted);
        QCOMPARE(stored, expected);
        // A valid edit should pass without any warning or question from the dialog.
        QVERIFY(rig.Dialogs.Messages().isEmpty());
    }

    // The same test runs once with the Cancel button and once with Esc.
    void cancelLeavesTheAlarmAsItWas_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addRow("the Cancel button") << "button";
        QTest::addRow("Esc") << "esc";
    }

    void cancelLeavesTheAlarmAsItWas()
    {
        QFETCH(QString, way);
        const QString line = QStringLiteral("20260312073000111000000011180 10<AlarmLabel>Dentist"
                                            "</AlarmLabel><AlarmSound>Flute</AlarmSound>");
        TEditorRig rig;
        rig.Edit(line, [&way](TAlarmForm& form) {
            // Every change that the dialog writes back while it is open, and then some.
            ClickBox(form.rbWeekly);
            ClickBox(form.chkDay[2]);
            PickTime(form, 6, 40);
            TypeLabel(form, QStringLiteral("Other"));
            ChooseSound(form, QStringLiteral("birds"));
            ClickBox(form.chkSnooze);
            if (way == u"esc")
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        });
        // Edit has already failed the test if the record changed. This checks only that the dialog
        // reported Cancel and closed.
        QVERIFY(!rig.Accepted);
        QVERIFY(!rig.Form->isVisible());
    }

    // All captions are measured from Tuesday 10 March at 10:00. 7:00 has passed, so it rings on
    // Wednesday the 11th. Monday is the 16th. A monthly alarm on the 31st fits March. 2027 has no
    // 29 February, so the yearly row expects the 28th.
    void captionShowsTheNextOccurrence_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("caption");
        QTest::addRow("one time later today")
            << "00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"
            << "Alarm - 3/10/26 12:00 PM Tue";
        QTest::addRow("one time whose time has passed today rings tomorrow")
            << "00000000070000111000000011180 10<AlarmLabel>A</AlarmLabel>"
            << "Alarm - 3/11/26 7:00 AM Wed";
        QTest::addRow("weekly on Monday")
            << "00000000073000111010000011180 12<AlarmLabel>A</AlarmLabel>"
            << "Alarm - 3/16/26 7:30 AM Mon";
        QTest::addRow("monthly on the 31st rings on the 31st of March")
            << "20260131080000111000000011180 13<AlarmLabel>A</AlarmLabel>"
            << "Alarm - 3/31/26 8:00 AM Tue";
        QTest::addRow("yearly on 29 February rings on the 28th next year")
            << "20240229080000111000000011180 14<AlarmLabel>A</AlarmLabel>"
            << "Alarm - 2/28/27 8:00 AM Sun";
    }

    void captionShowsTheNextOccurrence()
    {
        QFETCH(QString, line);
        QFETCH(QString, caption);
        TEditorRig rig;
        QString shown;
        rig.Edit(line, [&shown](TAlarmForm& form) {
            // The caption is read before any change, so it reflects only the loaded alarm.
            shown = form.windowTitle();
            form.reject();
        });
        QCOMPARE(shown, caption);
    }

    // Weekly on Monday gives the 16th. Adding Wednesday gives the 11th. At 10:30, Tuesday still
    // counts only if ticked, and it is not. Daily at 10:30 rings today because 10:30 is after
    // 10:00.
    void captionFollowsEveryChange()
    {
        TEditorRig rig;
        QStringList captions;
        rig.Edit(QStringLiteral("00000000073000111010000011180 12<AlarmLabel>A</AlarmLabel>"),
                 [&captions](TAlarmForm& form) {
                     captions << form.windowTitle();
                     // Under en_US, index 3 counts from Sunday, so this box is Wednesday.
                     ClickBox(form.chkDay[3]); // Wednesday
                     captions << form.windowTitle();
                     PickTime(form, 10, 30); // Tuesday's time has not come yet: not ticked
                     captions << form.windowTitle();
                     ClickBox(form.rbDaily);
                     captions << form.windowTitle();
                     form.reject();
                 });
        QCOMPARE(captions,
                 (QStringList{"Alarm - 3/16/26 7:30 AM Mon", "Alarm - 3/11/26 7:30 AM Wed",
                              "Alarm - 3/11/26 10:30 AM Wed", "Alarm - 3/10/26 10:30 AM Tue"}));
    }

    // An untouched one-time date follows the chosen time: it moves to tomorrow when the time has
    // passed today and back when it has not. Once the user steps the date, it stays where it is.
    void oneTimeDateFollowsTheTimeUntilChosen()
    {
        TEditorRig rig;
        QStringList seen;
        const auto look = [&seen](TAlarmForm& form) {
            seen << form.edtDate->date().toString(Qt::ISODate) + u' ' + form.lblDateInfo->text();
        };
        const QString stored =
            rig.Edit(QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"),
                     [&](TAlarmForm& form) {
                         look(form);
                         // With now at 10:00, 9:00 has passed, so the date goes to 11 March with
                         // "Tomorrow". 11:00 brings it back to today. Two steps from the 10th give
                         // the 12th, whose note is empty, and a later 9:00 keeps the 12th, stored
                         // as "20260312090000".
                         PickTime(form, 9, 0); // passed today: the untouched date follows
                         look(form);
                         PickTime(form, 11, 0);
                         look(form);
                         StepDate(form, 2); // chosen: it stays through later times
                         PickTime(form, 9, 0);
                         look(form);
                         ClickOk(form);
                     });
        QCOMPARE(seen, (QStringList{"2026-03-10 Today", "2026-03-11 Tomorrow", "2026-03-10 Today",
                                    "2026-03-12 "}));
        QCOMPARE(stored.left(14), QStringLiteral("20260312090000"));
    }

    // A passed stored date is moved on when the alarm opens, and a chosen date that is today or
    // earlier is stored as no date, so each row expects eight zeros at the start. The shown date
    // and note are the values just before OK.
    void passedOneTimeDateMovesOn_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("dateSteps");
        QTest::addColumn<QString>("shownDate");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("storedStart");

        // The stored date, 1 March, has passed and 7:00 has passed today, so the shown date
        // becomes 11 March.
        QTest::addRow("a passed date is moved on when the alarm is opened")
            << "20260301070000011000000011180 10<AlarmLabel>A</AlarmLabel>" << 0 << "2026-03-11"
            << "Tomorrow"
            << "00000000070000";
        QTest::addRow("a date picked in the past is not stored: the alarm rings today")
            << "00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>" << -1 << "2026-03-09"
            << "Today"
            << "00000000120000";
        // Five Down steps from 15 March reach the 10th. 8:00 has already passed on the 10th, so
        // the note says "Tomorrow" and no date is stored.
        QTest::addRow("today at a passed time is not stored either: it rings tomorrow")
            << "20260315080000111000000011180 10<AlarmLabel>A</AlarmLabel>" << -5 << "2026-03-10"
            << "Tomorrow"
            << "00000000080000";
    }

    void passedOneTimeDateMovesOn()
    {
        QFETCH(QString, line);
        QFETCH(int, dateSteps);
        QFETCH(QString, shownDate);
        QFETCH(QString, info);
        QFETCH(QString, storedStart);
        TEditorRig rig;
        QString date;
        QString dateInfo;
        const QString stored = rig.Edit(line, [&](TAlarmForm& form) {
            StepDate(form, dateSteps);
            date = form.edtDate->date().toString(Qt::ISODate);
            dateInfo = form.lblDateInfo->text();
            ClickOk(form);
        });
        QCOMPARE(date, shownDate);
        QCOMPARE(dateInfo, info);
        QCOMPARE(stored.left(14), storedStart);
    }

    // The stored 20 March shows no note. The Today button sets 10 March, and because 8:00 has
    // passed today, the note reads "Tomorrow". The date edited afterwards is also stored as no
    // date.
    void todayButtonAndUnreadableDate()
    {
        TEditorRig rig;
        QStringList seen;
        const QString stored =
            rig.Edit(QStringLiteral("20260320080000111000000011180 10<AlarmLabel>A</AlarmLabel>"),
                     [&seen](TAlarmForm& form) {
                         seen << form.lblDateInfo->text();
                         form.edtDate->btnToday->click();
                         seen << form.edtDate->date().toString(Qt::ISODate) + u' ' +
                                     form.lblDateInfo->text();
                         StepDate(form, 4);
                         // An unfinished entry, left for the next field, becomes today.
                         form.edtDate->setFocus();
                         form.edtDate->setSelectedSection(QDateTimeEdit::DaySection);
                         QTest::keyClick(form.edtDate, Qt::Key_Backspace);
                         // The en_US short date is month/day/year, so removing the day leaves
                         // "3//2026".
                         QCOMPARE(form.edtDate->text(), QStringLiteral("3//2026"));
                         form.memoLabel->setFocus();
                         // The unfinished date is repaired when focus leaves the field, so the
                         // test makes sure focus really moved before it reads the date.
                         QVERIFY(!form.edtDate->hasFocus());
                         seen << form.edtDate->date().toString(Qt::ISODate);
                         ClickOk(form);
                     });
        QCOMPARE(seen, (QStringList{"", "2026-03-10 Tomorrow", "2026-03-10"}));
        QCOMPARE(stored.left(8), QStringLiteral("00000000"));
    }

    // Each locale is applied in the test before the rig is built, because the rig reads the time
    // format when it is constructed.
    void dateAndTimeFieldsFollowTheUsersFormats_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("date");
        QTest::addRow("12-hour") << "en_US"
                                 << "7:05 PM"
                                 << "3/12/2026";
        QTest::addRow("24-hour") << "de_DE"
                                 << "19:05"
                                 << "12.03.2026";
    }

    void dateAndTimeFieldsFollowTheUsersFormats()
    {
        QFETCH(QString, locale);
        QFETCH(QString, time);
        QFETCH(QString, date);
        QLocale::setDefault(QLocale(locale));
        TEditorRig rig;
        QStringList shown;
        rig.Edit(QStringLiteral("20260312190500111000000011180 10<AlarmLabel>A</AlarmLabel>"),
                 [&shown](TAlarmForm& form) {
                     shown << form.edtTime->text() << form.edtDate->text();
                     form.reject();
                 });
        QCOMPARE(shown, (QStringList{time, date}));
    }

    // chkDay[0] and chkDay[6] are the first and last days of the locale's week. In en_US, clicking
    // Sunday and Saturday stores "1000001". In en_GB, clicking Monday and Sunday stores "1100000".
    // Both rows hold only if the stored days start with Sunday whatever order the boxes are shown
    // in.
    void weekdayBoxesInTheLocalesOrder_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("storedDays");
        QTest::addRow("the week starts on Sunday") << "en_US"
                                                   << "Every Sunday"
                                                   << "Every Saturday"
                                                   << "1000001";
        QTest::addRow("the week starts on Monday") << "en_GB"
                                                   << "Every Monday"
                                                   << "Every Sunday"
                                                   << "1100000";
    }

    void weekdayBoxesInTheLocalesOrder()
    {
        QFETCH(QString, locale);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, storedDays);
        QLocale::setDefault(QLocale(locale));
        TEditorRig rig;
        QStringList texts;
        const QString stored =
            rig.Edit(QStringLiteral("00000000073000111000000011180 12<AlarmLabel>A</AlarmLabel>"),
                     [&texts](TAlarmForm& form) {
                         texts << form.chkDay[0]->text() << form.chkDay[6]->text();
                         ClickBox(form.chkDay[0]);
                         ClickBox(form.chkDay[6]);
                         ClickOk(form);
                     });
        QCOMPARE(texts, (QStringList{first, last}));
        QCOMPARE(ReadLineDaysText(stored), storedDays);
    }

    // Unticking the only ticked day leaves a weekly alarm with no day. After OK, the expected line
    // equals the one-time line of the same time used throughout these tests.
    void weeklyWithoutDaysBecomesOneTime()
    {
        TEditorRig rig;
        const QString stored =
            rig.Edit(QStringLiteral("00000000120000111010000011180 12<AlarmLabel>A</AlarmLabel>"),
                     [](TAlarmForm& form) {
                         ClickBox(form.chkDay[1]); // Monday off: no day left
                         ClickOk(form);
                     });
        QCOMPARE(stored,
                 QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"));
    }

    // For each repeat kind: whether the date field, the weekday boxes and the More info button are
    // visible, and the repeat group's title, which is padded with a space on each side.
    void repeatKindShowsItsControls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("days");
        QTest::addColumn<bool>("moreInfo");
        QTest::addColumn<QString>("group");
        QTest::addRow("one time") << "rbOneTime" << true << false << false << " Date ";
        QTest::addRow("daily") << "rbDaily" << true << false << true << " Start date ";
        QTest::addRow("weekly") << "rbWeekly" << false << true << false << " Days of the week ";
        QTest::addRow("monthly") << "rbMonthly" << true << false << true << " Start date ";
        QTest::addRow("yearly") << "rbYearly" << true << false << true << " Start date ";
    }

    void repeatKindShowsItsControls()
    {
        QFETCH(QString, kind);
        QFETCH(bool, date);
        QFETCH(bool, days);
        QFETCH(bool, moreInfo);
        QFETCH(QString, group);
        TEditorRig rig;
        int moreInfoOpened = 0;
        // Replaces the link so that a click is counted instead of opening anything.
        rig.Form->Links.OpenMoreInfo = [&moreInfoOpened] { ++moreInfoOpened; };
        rig.Edit(QStringLiteral("00000000120000111000000011180 12<AlarmLabel>A</AlarmLabel>"),
                 [&](TAlarmForm& form) {
                     ClickBox(form.findChild<QRadioButton*>(kind));
                     QCOMPARE(form.edtDate->isVisible(), date);
                     QCOMPARE(form.chkDay[0]->isVisible(), days);
                     QCOMPARE(form.btnMoreInfo->isVisible(), moreInfo);
                     QCOMPARE(form.gbRepeat->title(), group);
                     if (moreInfo) {
                         QVERIFY(form.lblDateInfo->text().contains(QStringLiteral("Larkspire")));
                         QTest::mouseClick(form.btnMoreInfo, Qt::LeftButton);
                     }
                     form.reject();
                 });
        QCOMPARE(moreInfoOpened, moreInfo ? 1 : 0);
    }

    // The box is enabled only when wake-up is both supported and allowed. Otherwise its caption is
    // empty and a label takes its place.
    void wakeupRowFollowsTheSystem_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("enabled");
        QTest::addRow("supported and allowed") << true << true << true;
        QTest::addRow("not allowed by the power settings") << true << false << false;
        QTest::addRow("not supported") << false << true << false;
    }

    void wakeupRowFollowsTheSystem()
    {
        QFETCH(bool, supported);
        QFETCH(bool, allowed);
        QFETCH(bool, enabled);
        TEditorRig rig(supported, allowed);
        int pagesOpened = 0;
        // Counts clicks on the label instead of opening the system's settings page.
        rig.Form->Links.OpenWakeTimersPage = [&pagesOpened] { ++pagesOpened; };
        const QString stored = rig.Edit(
            QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"),
            [&](TAlarmForm& form) {
                QCOMPARE(form.chkWakeup->isEnabled(), enabled);
                QCOMPARE(form.lblWakeup->isVisible(), !enabled);
                QCOMPARE(form.chkWakeup->text().isEmpty(), !enabled);
                // Setting DAWNBELL_GRAB_DIR saves a picture of the disabled row to that folder.
                // Without it, nothing is written.
                if (const QString folder = qEnvironmentVariable("DAWNBELL_GRAB_DIR");
                    !folder.isEmpty() && !enabled)
                    form.grab().save(folder + QStringLiteral("/wakeup-link.png"));
                // The enabled box is clicked so it toggles; the label is clicked so it opens the
                // page. QPoint(5, 5) keeps the click near the top left, where the box's indicator
                // is.
                QTest::mouseClick(enabled ? static_cast<QWidget*>(form.chkWakeup) : form.lblWakeup,
                                  Qt::LeftButton, {}, QPoint(5, 5));
                ClickOk(form);
            });
        QCOMPARE(pagesOpened, enabled ? 0 : 1);
        // Only an enabled box can be switched; a disabled one keeps what the alarm had.
        QCOMPARE(ReadLineWakeup(stored), !enabled);
    }

    // The first line has the volume switched off at 30 and no sound. The second has the volume on
    // at 80. Defaults are checked after each edit and while the dialog is still open.
    void volumeAndSoundBecomeTheDefaults()
    {
        TEditorRig rig;
        rig.Edit(QStringLiteral("00000000120000111000000010030 10<AlarmLabel>A</AlarmLabel>"),
                 [](TAlarmForm& form) {
                     QVERIFY(!form.trbVolume->isVisible());
                     form.reject();
                 });
        // Merely showing an alarm makes its volume the default, even when cancelled.
        QCOMPARE(rig.Ini.ReadInteger(Setting::DefaultVolumeLevel, -1), 30);
        // The fallback passed is the opposite of the expected value, so the result proves the key
        // was written. The same holds at the end of the test.
        QCOMPARE(rig.Ini.ReadBool(Setting::DefaultVolumeOn.Key, true), false);
        QVERIFY(!rig.Ini.ValueExists(Setting::DefaultSoundName.Key));

        rig.Edit(QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"),
                 [&rig](TAlarmForm& form) {
                     // Each Page Down moves the level by 10. The new level is written to the
                     // defaults at once, not on OK.
                     QCOMPARE(form.lblVolume->text(), QStringLiteral("80%"));
                     form.trbVolume->setFocus();
                     QTest::keyClick(form.trbVolume, Qt::Key_PageDown);
                     QCOMPARE(form.lblVolume->text(), QStringLiteral("70%"));
                     QCOMPARE(rig.Ini.ReadInteger(Setting::DefaultVolumeLevel, -1), 70);
                     ChooseSound(form, QStringLiteral("birds"));
                     QCOMPARE(rig.Ini.ReadString(Setting::DefaultSoundName.Key, {}),
                              QStringLiteral("Birds"));
                     // Choosing "(None)" writes an empty default sound name and disables Play,
                     // since there is nothing to play.
                     ChooseSound(form, QStringLiteral("(None)"));
                     QCOMPARE(rig.Ini.ReadString(Setting::DefaultSoundName.Key, {}), QString());
                     QVERIFY(!form.btnPlaySound->isEnabled());
                     form.reject();
                 });
        QCOMPARE(rig.Ini.ReadBool(Setting::DefaultVolumeOn.Key, false), true);
    }

    void previewPlaysAndStops()
    {
        TEditorRig rig;
        // The system volume starts at 20. While the preview plays, the alarm's level, 60, replaces
        // it. After the stop, the 20 comes back.
        rig.Volume.Level = 20;
        const QImage play = IconImage(rig.Form->style()->standardIcon(QStyle::SP_MediaPlay));
        const QImage stop = IconImage(rig.Form->style()->standardIcon(QStyle::SP_MediaStop));
        rig.Edit(QStringLiteral("00000000120000111000000011160 10<AlarmLabel>A</AlarmLabel>"),
                 [&](TAlarmForm& form) {
                     QVERIFY(!form.btnPlaySound->isEnabled());
                     QCOMPARE(IconImage(form.btnPlaySound->icon()), play);
                     // Choosing a sound previews it at the alarm's level.
                     ChooseSound(form, QStringLiteral("birds"));
                     // Created lists each file opened for playback. value(0) gives an empty string
                     // when nothing was opened, so a missing preview fails the comparison instead
                     // of reading past the end.
                     QCOMPARE(rig.Audio.Created.value(0), rig.SoundsDir() + "Birds.mp3");
                     QVERIFY(rig.Player->SoundPlaying());
                     QCOMPARE(rig.Volume.Level, 60);
                     QCOMPARE(IconImage(form.btnPlaySound->icon()), stop);
                     // The button toggles: a click while playing stops.
                     QTest::mouseClick(form.btnPlaySound, Qt::LeftButton);
                     QVERIFY(!rig.Player->SoundPlaying());
                     QCOMPARE(IconImage(form.btnPlaySound->icon()), play);
                     // QTRY_COMPARE keeps polling, so the old level may come back some time after
                     // the stop returns.
                     QTRY_COMPARE(rig.Volume.Level, 20);
                     QTest::mouseClick(form.btnPlaySound, Qt::LeftButton);
                     // Playing again opens a second output instead of reusing the first, so two
                     // files have been opened.
                     QCOMPARE(rig.Audio.Created.size(), 2);
                     QVERIFY(rig.Player->SoundPlaying());
                     form.reject();
                 });
        // Hiding the dialog silences it.
        QVERIFY(!rig.Player->SoundPlaying());
        QVERIFY(rig.Dialogs.Messages().isEmpty());
    }

    // A typed URL is not a sound file: its preview beeps on a separate thread. Play hands the URL
    // to the desktop. Closing the dialog ends the beeping, and the URL is stored as typed without
    // any question.
    void typedUrlBeepsUntilTheDialogCloses()
    {
        TEditorRig rig;
        const QString url = QStringLiteral("https://radio.example/stream");
        const QString stored =
            rig.Edit(QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"),
                     [&](TAlarmForm& form) {
                         TypeSound(form, url);
                         QVERIFY(rig.Player->BeepThread != nullptr);
                         // The beeps run on their own thread, so the count is polled instead of
                         // read once.
                         QTRY_VERIFY(rig.Tones.Played > 0);
                         // Play hands what is not a sound to the desktop.
                         QTest::mouseClick(form.btnPlaySound, Qt::LeftButton);
                         QCOMPARE(rig.Opened, QStringList{url});
                         ClickOk(form);
                     });
        QVERIFY(rig.Player->BeepThread == nullptr);
        QCOMPARE(ReadLineSound(stored), url);
        QVERIFY(rig.Dialogs.Questions.isEmpty());
    }

    // Typing a missing file only beeps, without a message. Clicking Play is what shows a warning
    // naming the file.
    void playClickReportsAMissingFile()
    {
        TEditorRig rig;
        const QString missing = rig.Dir.filePath(QStringLiteral("gone.mp3"));
        rig.Edit(QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"),
                 [&](TAlarmForm& form) {
                     TypeSound(form, missing);
                     // The preview of a typed sound beeps; only the click tells why.
                     QVERIFY(rig.Dialogs.Warnings.isEmpty());
                     QTest::mouseClick(form.btnPlaySound, Qt::LeftButton);
                     form.reject();
                 });
        QCOMPARE(rig.Dialogs.Warnings,
                 QStringList{QStringLiteral("File %1 is not found!").arg(missing)});
    }

    // The file dialog answers with FileToOpen. An mp3 in the Sounds folder is shown by its
    // lower-case name and stored by its name. Any other file, including a non-mp3 beside the
    // built-in sounds, is shown and stored as a full path.
    void browseShowsBuiltInSoundsByName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::addRow("a sound of the Sounds folder") << "Sounds/Flute.mp3"
                                                      << "flute"
                                                      << "Flute";
        QTest::addRow("a sound elsewhere") << "Music/Flute.mp3"
                                           << "Music/Flute.mp3"
                                           << "Music/Flute.mp3";
        QTest::addRow("another format beside the built-in sounds") << "Sounds/Flute.wav"
                                                                   << "Sounds/Flute.wav"
                                                                   << "Sounds/Flute.wav";
    }

    void browseShowsBuiltInSoundsByName()
    {
        QFETCH(QString, file);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        TEditorRig rig;
        QDir(rig.Dir.path()).mkdir(QStringLiteral("Music"));
        WriteFileBytes(rig.Dir.filePath(file), "RIFF");
        // Expected values containing a slash are paths relative to the temporary folder. A bare
        // name such as "flute" is left as it is.
        const auto inDir = [&rig](const QString& text) {
            return text.contains(u'/') ? rig.Dir.filePath(text) : text;
        };
        rig.Dialogs.FileToOpen = rig.Dir.filePath(file);
        QString text;
        const QString line =
            rig.Edit(QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"),
                     [&](TAlarmForm& form) {
                         QTest::mouseClick(form.btnSoundFile, Qt::LeftButton);
                         text = form.cbSound->currentText();
                         ClickOk(form);
                     });
        QCOMPARE(text, inDir(shown));
        QCOMPARE(ReadLineSound(line), inDir(stored));
        // A chosen file is previewed at once.
        QCOMPARE(rig.Audio.Created.value(0), rig.Dir.filePath(file));
        // Starting from the alarm's line, which has no sound, the file dialog opens in the Sounds
        // folder. The filter lists mp3 first and ends with all files.
        QCOMPARE(rig.Dialogs.OpenFolder, rig.SoundsDir());
        QVERIFY(rig.Dialogs.OpenFilter.startsWith(QStringLiteral("MP3 Files (*.mp3 *.MP3);;")));
        QVERIFY(rig.Dialogs.OpenFilter.contains(QStringLiteral("*.flac *.FLAC")));
        QVERIFY(rig.Dialogs.OpenFilter.endsWith(QStringLiteral("All files (*)")));
    }

    // The typed song.mp3 does not exist, yet the file dialog still opens in the folder named in
    // the typed path.
    void browseStartsInTheFolderOfTheTypedPath()
    {
        TEditorRig rig;
        QDir(rig.Dir.path()).mkdir(QStringLiteral("Music"));
        rig.Edit(QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"),
                 [&rig](TAlarmForm& form) {
                     TypeSound(form, rig.Dir.filePath(QStringLiteral("Music/song.mp3")));
                     QTest::mouseClick(form.btnSoundFile, Qt::LeftButton);
                     form.reject();
                 });
        QCOMPARE(rig.Dialogs.OpenFolder, rig.Dir.filePath(QStringLiteral("Music")));
    }

    // Three sounds that cannot play: a missing file, a built-in name with no file in the Sounds
    // folder, and an empty folder. Each must raise one question whose text holds the given phrase.
    void soundThatCannotPlayIsQuestioned_data()
    {
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("question");
        QTest::addRow("a file that does not exist") << "Music/gone.mp3"
                                                    << "does not exist";
        QTest::addRow("a built-in name without its file") << "Harp"
                                                          << "does not exist";
        QTest::addRow("a folder without sound files") << "Empty"
                                                      << "holds no .mp3, .wav or .wma";
    }

    void soundThatCannotPlayIsQuestioned()
    {
        QFETCH(QString, sound);
        QFETCH(QString, question);
        TEditorRig rig;
        QDir(rig.Dir.path()).mkpath(QStringLiteral("Empty"));
        // Paths and the "Empty" folder are placed inside the temporary folder, while "Harp" is
        // typed as a bare name, as a built-in sound would be.
        const QString typed =
            sound.contains(u'/') || sound == u"Empty" ? rig.Dir.filePath(sound) : sound;
        const QString line = QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A"
                                            "</AlarmLabel><AlarmSound>Flute</AlarmSound>");

        // Answered with Cancel, the editor stays open and nothing is stored.
        rig.Dialogs.ConfirmAnswer = false;
        bool stayedOpen = false;
        QString stored = rig.Edit(line, [&](TAlarmForm& form) {
            TypeSound(form, typed);
            ClickOk(form);
            stayedOpen = form.isVisible();
            form.reject();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(stored, line);
        QCOMPARE(rig.Dialogs.Questions.size(), 1);
        QVERIFY2(rig.Dialogs.Questions[0].contains(question), qPrintable(rig.Dialogs.Questions[0]));

        // Answered with OK, the user's choice is kept as typed.
        rig.Dialogs.ConfirmAnswer = true;
        stored = rig.Edit(line, [&](TAlarmForm& form) {
            TypeSound(form, typed);
            ClickOk(form);
        });
        QCOMPARE(ReadLineSound(stored), typed);
    }

    // A folder holding a .wav file can be played, so OK stores it without any question.
    void folderWithSoundsIsNotQuestioned()
    {
        TEditorRig rig;
        QDir(rig.Dir.path()).mkdir(QStringLiteral("Music"));
        WriteFileBytes(rig.Dir.filePath(QStringLiteral("Music/a.wav")), "RIFF");
        const QString stored =
            rig.Edit(QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"),
                     [&rig](TAlarmForm& form) {
                         TypeSound(form, rig.Dir.filePath(QStringLiteral("Music")));
                         ClickOk(form);
                     });
        QVERIFY(rig.Dialogs.Questions.isEmpty());
        QCOMPARE(ReadLineSound(stored), rig.Dir.filePath(QStringLiteral("Music")));
    }

    // Each pasted text and the label expected to be stored. An empty or blank label falls back to
    // the word for alarm.
    void labelIsStoredAsTheUserMeantIt_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("label");
        QTest::addRow("empty: the word for alarm") << ""
                                                   << "Alarm";
        QTest::addRow("blanks only: the word for alarm") << "   "
                                                         << "Alarm";
        QTest::addRow("control characters are dropped, tabs and line breaks stay")
            << QStringLiteral("Wake\x01 up\x1b\tnow\r\nplease\x7f\u0085!")
            << QStringLiteral("Wake up\tnow\r\nplease!");
        QTest::addRow("a replacement character becomes a question mark")
            << QStringLiteral("caf\uFFFD") << "caf?";
        // A 10,000-character label comes back unshortened.
        QTest::addRow("10,000 characters are kept whole")
            << QString(10000, u'x') << QString(10000, u'x');
    }

    void labelIsStoredAsTheUserMeantIt()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, label);
        TEditorRig rig;
        const QString line =
            rig.Edit(QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"),
                     [&pasted](TAlarmForm& form) {
                         PasteLabel(form, pasted);
                         // With an empty clipboard the paste may leave the selected old label in
                         // place, so Delete removes it and the label is really empty.
                         if (pasted.isEmpty())
                             QTest::keyClick(form.memoLabel, Qt::Key_Delete);
                         ClickOk(form);
                     });
        QCOMPARE(ReadLineLabel(line), label);
        // The settings file that keeps the line still reads as a clean text file.
        QVERIFY(IsPlainText(line));
        QVERIFY(rig.Ini.WriteList(Setting::Alarms, {line}));
        TAppIni again;
        again.SetFileName(rig.Ini.FileName());
        QVERIFY(!again.ReadProblem());
        QCOMPARE(again.ReadList(Setting::Alarms), QStringList{line});
    }

    // A label containing the line's own tag is refused with one warning that names the tag. The
    // editor stays open, and Cancel then returns the line unchanged.
    void labelWithTheLinesOwnMarksIsRefused()
    {
        TEditorRig rig;
        const QString line = QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A"
                                            "</AlarmLabel>");
        bool stayedOpen = false;
        const QString stored = rig.Edit(line, [&stayedOpen](TAlarmForm& form) {
            PasteLabel(form, QStringLiteral("x<AlarmSkipDateTime>20991231235959"
                                            "</AlarmSkipDateTime>"));
            ClickOk(form);
            stayedOpen = form.isVisible();
            QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        });
        QVERIFY(stayedOpen);
        QCOMPARE(stored, line);
        QCOMPARE(rig.Dialogs.Warnings.size(), 1);
        QVERIFY(rig.Dialogs.Warnings[0].contains(QStringLiteral("<AlarmSkipDateTime>")));
    }

    // The text is set before the rig is built, so the form fills its sound list with it from the
    // start. The entry is still recognised as no sound even though it sorts after "Birds", "Bells"
    // and "Flute", so the stored sound is empty.
    void noSoundStaysNoSoundWhereverItsNameSorts()
    {
        // A language whose "no sound" entry sorts after the built-in sounds.
        Lang().SetText(14, QStringLiteral("Zero sound"));
        TEditorRig rig;
        QString shown;
        const QString stored =
            rig.Edit(QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"),
                     [&shown](TAlarmForm& form) {
                         shown = form.cbSound->currentText();
                         ClickOk(form);
                     });
        QCOMPARE(shown, QStringLiteral("Zero sound"));
        QCOMPARE(ReadLineSound(stored), QString());
    }

    // The texts are changed after the form exists, and ApplyLanguage takes them up. Weekday names
    // still come from the en_US locale, hence "Chaque Monday". The sound caption puts the three
    // words, joined by the separator text without its quote marks, in parentheses before the
    // caption's own colon.
    void captionsInTheCurrentLanguage()
    {
        TEditorRig rig;
        Lang().SetText(50, QStringLiteral("Une fois"));
        Lang().SetText(168, QStringLiteral("Répétition"));
        Lang().SetText(26, QStringLiteral("Heure"));
        Lang().SetText(28, QStringLiteral("Chaque"));
        Lang().SetText(36, QStringLiteral("Réveiller l'ordinateur"));
        Lang().SetText(20, QStringLiteral("Son :"));
        Lang().SetText(13, QStringLiteral("Fichier"));
        Lang().SetText(120, QStringLiteral("Dossier"));
        Lang().SetText(121, QStringLiteral("URL"));
        Lang().SetText(138, QStringLiteral("\", \""));
        Lang().SetText(98, QStringLiteral("Aujourd'hui"));
        Lang().Code = QStringLiteral("fr");
        rig.Form->ApplyLanguage();
        QCOMPARE(rig.Form->rbOneTime->text(), QStringLiteral("Une fois"));
        QCOMPARE(rig.Form->gbOccurs->title(), QStringLiteral(" Répétition "));
        QCOMPARE(rig.Form->gbTime->title(), QStringLiteral(" Heure "));
        QCOMPARE(rig.Form->chkDay[1]->text(), QStringLiteral("Chaque Monday"));
        QCOMPARE(rig.Form->lblWakeup->text(), QStringLiteral("Réveiller l'ordinateur"));
        QCOMPARE(rig.Form->lblSound->text(), QStringLiteral("Son (Fichier, Dossier, URL) :"));
        QCOMPARE(rig.Form->edtDate->btnToday->text(), QStringLiteral("Aujourd'hui"));

        // The table is cleared so that only the East Asian texts apply. There the parentheses
        // follow the caption with no spaces and go before the full-width colon.
        Lang().Clear();
        Lang().Code = QStringLiteral("cn");
        Lang().EastAsian = true;
        Lang().SetText(20, QStringLiteral("声音："));
        Lang().SetText(13, QStringLiteral("文件"));
        Lang().SetText(120, QStringLiteral("目录"));
        Lang().SetText(121, QStringLiteral("网址"));
        Lang().SetText(138, QStringLiteral("，"));
        rig.Form->ApplyLanguage();
        // Language state is reset right after applying it. The caption already built keeps the
        // Chinese text the comparison expects.
        Lang().Code = QStringLiteral("en");
        Lang().EastAsian = false;
        QCOMPARE(rig.Form->lblSound->text(), QStringLiteral("声音(文件，目录，网址)："));
    }

    // A long caption must not push the slider or the percentage label out of place. The slider
    // keeps at least 40 pixels, and the full caption is available as the box's tooltip.
    void longVolumeCaptionKeepsTheLevelInside()
    {
        TEditorRig rig;
        Lang().SetText(24, QStringLiteral("Set the volume of the default output device to"));
        rig.Form->ApplyLanguage();
        const TAlarmForm& form = *rig.Form;
        QVERIFY(form.chkVolumeOn->geometry().right() < form.trbVolume->x());
        QVERIFY(form.trbVolume->geometry().right() < form.lblVolume->x());
        QVERIFY(form.lblVolume->geometry().right() <= form.btnCancel->geometry().right());
        QVERIFY(form.trbVolume->width() >= 40);
        // What the box cannot show, its tooltip does.
        QCOMPARE(form.chkVolumeOn->toolTip(), form.chkVolumeOn->text());
    }

    // Changing the built-in sound's shown name needs both a catalogue rebuild and ApplyLanguage.
    // The list then shows "Flûte" while the line still stores "Flute".
    void languageSwitchKeepsTheChosenSound()
    {
        TEditorRig rig;
        QString after;
        const QString stored =
            rig.Edit(QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"
                                    "<AlarmSound>Flute</AlarmSound>"),
                     [&](TAlarmForm& form) {
                         Lang().SetText(147, QStringLiteral("Flûte"));
                         rig.Catalogue->BuildSoundCatalogue();
                         form.ApplyLanguage();
                         after = form.cbSound->currentText();
                         ClickOk(form);
                     });
        QCOMPARE(after, QStringLiteral("Flûte"));
        QCOMPARE(ReadLineSound(stored), QStringLiteral("Flute"));
    }

    void onlineAlarmClockGetsTheEditorsAlarm()
    {
        TEditorRig rig;
        TOnlineAlarmRequest sent;
        // Both links are replaced, so the button's visibility follows the lambda and a click
        // records the request instead of opening anything. ApplyLanguage is where availability is
        // read, as the hidden button at the end shows.
        rig.Form->Links.OnlineAlarmClockAvailable = [] { return true; };
        rig.Form->Links.OpenOnlineAlarmClock = [&sent](const TOnlineAlarmRequest& request) {
            sent = request;
        };
        rig.Form->ApplyLanguage();
        rig.Edit(QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"
                                "<AlarmSound>Flute</AlarmSound>"),
                 [](TAlarmForm& form) {
                     QVERIFY(form.btnOpenWebsite->isVisible());
                     PickTime(form, 7, 5);
                     TypeLabel(form, QStringLiteral("Wake up"));
                     ChooseSound(form, QStringLiteral("birds"));
                     QTest::mouseClick(form.btnOpenWebsite, Qt::LeftButton);
                     form.reject();
                 });
        // The request carries what the editor holds at the click, not the stored line: 7:05 as a
        // duration, the typed label and the stored name of the chosen sound.
        QCOMPARE(sent.Time, hours(7) + minutes(5));
        QCOMPARE(sent.Label, QStringLiteral("Wake up"));
        QCOMPARE(sent.Sound, QStringLiteral("Birds"));
        QCOMPARE(sent.SoundLoop, true);

        rig.Form->Links.OnlineAlarmClockAvailable = [] { return false; };
        rig.Form->ApplyLanguage();
        QVERIFY(rig.Form->btnOpenWebsite->isHidden());
    }

    void controlsStayInsideTheDialogAndApart()
    {
        TEditorRig rig;
        rig.Edit(QStringLiteral("00000000120000111000000011180 10<AlarmLabel>A</AlarmLabel>"),
                 [](TAlarmForm& form) {
                     // Every pair in this list is compared both ways, so any overlap of two main
                     // rows fails with both object names.
                     QWidget* rows[] = {
                         form.gbOccurs,     form.gbTime,         form.gbRepeat,    form.lblLabel,
                         form.memoLabel,    form.chkShowMessage, form.lblSound,    form.cbSound,
                         form.btnPlaySound, form.btnSoundFile,   form.chkVolumeOn, form.trbVolume,
                         form.lblVolume,    form.chkSoundLoop,   form.chkSnooze,   form.chkWakeup,
                         form.chkMonitorOn, form.btnOk,          form.btnCancel};
                     for (QWidget* widget : rows) {
                         QVERIFY2(form.rect().contains(widget->geometry()),
                                  qPrintable(widget->metaObject()->className()));
                         for (QWidget* other : rows) {
                             if (other != widget)
                                 QVERIFY2(!widget->geometry().intersects(other->geometry()),
                                          qPrintable(widget->objectName() + " / " +
                                                     other->objectName()));
                         }
                     }
                     // The calendar drops down at its own size, Today button and all days.
                     QWidget* popup = form.edtDate->calendarWidget()->window();
                     // The calendar popup is sized and shown by hand so that its children's
                     // geometry is real before it is measured.
                     popup->adjustSize();
                     popup->show();
                     const auto* days = form.edtDate->calendarWidget()->findChild<QTableView*>();
                     QVERIFY(days);
                     const QRect today(form.edtDate->btnToday->mapTo(popup, QPoint(0, 0)),
                                       form.edtDate->btnToday->size());
                     const QRect table(days->mapTo(popup, QPoint(0, 0)), days->size());
                     QVERIFY(popup->rect().contains(today));
                     // The Today button must sit below the table of days and inside the popup.
                     QVERIFY(today.top() >= table.bottom());
                     // The days get at least the room of a calendar without the button.
                     QVERIFY(table.bottom() + 1 >= QCalendarWidget().sizeHint().height());
                     popup->hide();

                     // DAWNBELL_GRAB_DIR keeps a picture of each repeat kind, to look at.
                     const QString folder = qEnvironmentVariable("DAWNBELL_GRAB_DIR");
                     // The repeat group's contents differ for each kind, so the check is repeated
                     // after switching to each of these three kinds.
                     for (QRadioButton* kind : {form.rbOneTime, form.rbDaily, form.rbWeekly}) {
                         ClickBox(kind);
                         for (QWidget* child : form.gbRepeat->findChildren<QWidget*>()) {
                             // Only visible direct children are checked, because a nested widget's
                             // geometry is relative to its own parent, not to the group box.
                             if (child->isVisible() && child->parentWidget() == form.gbRepeat)
                                 QVERIFY2(form.gbRepeat->rect().contains(child->geometry()),
                                          qPrintable(child->objectName()));
                         }
                         if (!folder.isEmpty())
                             form.grab().save(folder + u'/' + kind->objectName() + ".png");
                     }
                     form.reject();
                 });
    }
};

QTEST_MAIN(TestAlarmForm)
#include "tst_alarmform.moc"
