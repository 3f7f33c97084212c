/*
 * Checks the main window's menus and commands against the settings file and the alarm schedule,
 * driving everything through the form's own actions. Each test starts from an empty temporary
 * folder and a fake platform whose clock is set to a fixed local morning. StartForm builds a fresh
 * frame and form over that folder, so calling it again after SaveState or an AppIni write acts as
 * a restart that reads back what was stored. The editor callback accepts each alarm without
 * touching it, so commands that open the editor never wait on a dialog.
 */
#include "FakePlatform.h"
#include "MainFormTestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/AlarmTexts.h"
#include "app/AppFrame.h"
#include "firing/Wakeup.h"
#include "sound/SoundPlayer.h"
#include "ui/Main.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The main window's commands and options as a user meets them: in its menus, remembered in the
// settings file across a restart, and what each does to the alarms.
class TestMainCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> fDir;
    std::unique_ptr<TAppFrame> fFrame;
    std::unique_ptr<TFakePlatform> fPlatform;
    std::unique_ptr<TMainForm> fForm;

    void StartForm()
    {
        // The old form is destroyed before the frame it was built over is replaced, so no form
        // outlives its frame.
        fForm.reset();
        fFrame = std::make_unique<TAppFrame>();
        // The path is the same on every call, so a second call reads the settings the previous
        // frame or form wrote there.
        fFrame->Initialize(fDir->path());
        fForm = std::make_unique<TMainForm>(*fFrame, fPlatform->Platform);
        // The editor takes each alarm as it was filled in.
        fForm->EditAlarm = [](TAlarmRecord&) { return true; };
        fForm->StartUp();
    }

    // Returns the texts of the group's checked actions, in menu order, with every '&' removed: "&5
    // minutes" becomes "5 minutes", and a literal "&&" loses both marks. An empty list means
    // nothing is checked.
    static QStringList Checked(const QActionGroup* group)
    {
        QStringList checked;
        for (const QAction* item : group->actions()) {
            if (item->isChecked())
                checked << QString(item->text()).remove(u'&');
        }
        return checked;
    }

private slots:
    void initTestCase() { InitResources(); }

    // Each test gets its own folder and fake platform, so settings and alarms from one test never
    // reach the next.
    void init()
    {
        fDir = std::make_unique<QTemporaryDir>();
        fPlatform = std::make_unique<TFakePlatform>();
        fPlatform->Clock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        StartForm();
    }
    // The form goes first, as it was built over both the frame and the platform.
    void cleanup()
    {
        fForm.reset();
        fFrame.reset();
        fPlatform.reset();
    }

    // Each option, chosen in its menu, is in force after a restart.
    void optionsSurviveARestart()
    {
        // Items are chosen by position: snooze item 4 and sound-duration item 2 both read "5
        // minutes", and arrange item 3 is "Label (Descending)". The checks below show the snooze
        // choice stored as seconds (300), while the sound duration and the arrangement come back
        // as the item's index (2 and 3).
        fForm->miSnoozeItems->actions().at(4)->trigger();
        fForm->miPlaySoundDurationItems->actions().at(2)->trigger();
        fForm->miArrangeByItems->actions().at(3)->trigger();
        fForm->miSingleLine->trigger();
        fForm->miStayOnTop->trigger();
        fForm->miShowFloatingWindow->trigger();
        // SaveState is called before the restart so the options are on file when the new form
        // starts.
        fForm->SaveState();
        StartForm();
        QCOMPARE(Checked(fForm->miSnoozeItems), QStringList{"5 minutes"});
        QCOMPARE(fFrame->AppIni.Read(Setting::SnoozeTime), 300);
        QCOMPARE(Checked(fForm->miPlaySoundDurationItems), QStringList{"5 minutes"});
        QCOMPARE(fForm->Sound()->PlaySoundDuration, 2);
        QCOMPARE(Checked(fForm->miArrangeByItems), QStringList{"Label (Descending)"});
        QCOMPARE(fForm->Schedule()->ArrangeBy(), 3);
        QVERIFY(fForm->miSingleLine->isChecked() && fForm->SingleLine);
        QVERIFY(fForm->miStayOnTop->isChecked() && fForm->StayOnTopActive);
        // Stay-on-top must reach the window flags, not just the menu check and the form's field.
        QVERIFY(fForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(fForm->miShowFloatingWindow->isChecked());
    }

    // Columns: the seconds written before start, the snooze items expected checked, and the
    // seconds expected on file afterwards. The last column always equals the first: 900, which
    // matches no item, and 0 leave nothing checked but are kept as they were, and 90 checks "1
    // minute" while the file still holds 90.
    void theSnoozeMenuShowsTheStoredLength_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<int>("seconds");
        QTest::addRow("ten minutes") << 600 << QStringList{"10 minutes"} << 600;
        QTest::addRow("ninety seconds check the first item and stay") << 90 << QStringList{"1 minute"} << 90;
        QTest::addRow("nothing") << 0 << QStringList() << 0;
        QTest::addRow("a quarter of an hour is no item") << 900 << QStringList() << 900;
    }
    void theSnoozeMenuShowsTheStoredLength()
    {
        QFETCH(int, stored);
        QFETCH(QStringList, checked);
        QFETCH(int, seconds);
        // Written into the running frame's file before StartForm replaces it, so the new form
        // meets the value at start-up.
        fFrame->AppIni.Write(Setting::SnoozeTime, stored);
        StartForm();
        QCOMPARE(Checked(fForm->miSnoozeItems), checked);
        QCOMPARE(fFrame->AppIni.Read(Setting::SnoozeTime), seconds);
    }

    // A label containing '&' must appear verbatim in the question, after the time as ShortTimeText
    // writes it. The refused question leaves the alarm in place; only the second, accepted one
    // removes it.
    void deleteAsksWithTheLabelAsItIs()
    {
        TAlarmRecord alarm;
        alarm.Time = std::chrono::hours(7);
        alarm.Label = QStringLiteral("Tom & Jerry");
        fForm->Schedule()->Alarms().ReplaceAll({EncodeAlarmLine(alarm)});
        fForm->Schedule()->SelectLine(0);
        fPlatform->Dialogs.ConfirmAnswer = false;
        fForm->actDelete->trigger();
        QCOMPARE(fPlatform->Dialogs.Questions,
                 QStringList{QStringLiteral("Do you want to delete alarm “%1 - Tom & Jerry”?")
                                 .arg(ShortTimeText(LocalSeconds(alarm.Time)))});
        QCOMPARE(fForm->Schedule()->Alarms().Count(), 1);
        fPlatform->Dialogs.ConfirmAnswer = true;
        fForm->actDelete->trigger();
        QCOMPARE(fForm->Schedule()->Alarms().Count(), 0);
    }

    // Uses the four alarms the form starts with, so the count grows to 5. The copy is appended,
    // becomes the selected line and carries the original label plus " - Copy".
    void cloneAppendsACopy()
    {
        fForm->Schedule()->SelectLine(2);
        const QString label = ReadLineLabel(fForm->Schedule()->Alarms().Line(2));
        fForm->actClone->trigger();
        QCOMPARE(fForm->Schedule()->Alarms().Count(), 5);
        QCOMPARE(ReadLineLabel(fForm->Schedule()->SelectedAlarmLine()), label + QStringLiteral(" - Copy"));
    }

    // The title must end with the program's name and show the clock's 06:00 with seconds, with or
    // without a leading zero depending on the locale, and no zone abbreviation. The caption timer
    // runs only while the window is shown.
    void theCaptionShowsTheDateAndTimeWithoutAZone()
    {
        fForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(fForm.get()));
        const QString caption = fForm->windowTitle();
        QVERIFY2(caption.endsWith(QStringLiteral(" - Dawnbell")), qPrintable(caption));
        QVERIFY2(caption.contains(QStringLiteral("06:00:00")) || caption.contains(QStringLiteral("6:00:00")),
                 qPrintable(caption));
        QVERIFY2(!caption.contains(QStringLiteral("UTC")) && !caption.contains(QStringLiteral("CET")),
                 qPrintable(caption));
        QVERIFY(fForm->tmrCaption.isActive());
        fForm->hide();
        QVERIFY(!fForm->tmrCaption.isActive());
    }

    // Shrinks the window from 1400 to 200 pixels in steps of 20 and records each new combination
    // of "text beside icon" for actLarkspire, actOpenWebsite and actAdd, skipping repeats.
    void theToolBarDropsTextsInOrderAsTheWindowNarrows()
    {
        fForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(fForm.get()));
        const auto showsText = [this](QAction* action) {
            const auto* button = qobject_cast<QToolButton*>(fForm->tbrMain->widgetForAction(action));
            return button && button->isVisible() && button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        };
        const auto states = [&] {
            return QList<bool>{showsText(fForm->actLarkspire), showsText(fForm->actOpenWebsite),
                               showsText(fForm->actAdd)};
        };
        QList<QList<bool>> seen;
        for (int width = 1400; width >= 200; width -= 20) {
            fForm->resize(width, fForm->height());
            // Lets the layout react to the resize before the buttons are read.
            QCoreApplication::processEvents();
            if (seen.isEmpty() || seen.back() != states())
                seen << states();
        }
        // Each text goes at its own width, the sibling product's first, the commands' last.
        QCOMPARE(seen.front(), (QList<bool>{true, false, true}));
        QCOMPARE(seen.back(), (QList<bool>{false, false, false}));
        // Per recorded step: the first or third action never gets its text back once it has lost
        // it, and the first never shows text while the third has none.
        for (qsizetype i = 1; i < seen.size(); ++i) {
            QVERIFY(!seen[i][0] || seen[i - 1][0]);
            QVERIFY(!seen[i][2] || seen[i - 1][2]);
            QVERIFY(!seen[i][0] || seen[i][2]);
        }
    }
};

QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
