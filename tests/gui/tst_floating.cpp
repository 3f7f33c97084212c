/*
 * Qt Test program for the floating clock window, in two suites that share one QApplication.
 * TestFloating builds the clock alone against a settings file in a temporary directory and
 * replaces its hooks with lambdas that count calls. TestMainFloating builds the whole main form
 * over a fake platform clock and screen and checks how that form drives the clock. The helpers at
 * the top fake the window system's mouse input, so drags and clicks reach widgets synchronously
 * inside a single test.
 */
#include "FakePlatform.h"
#include "MainFormTestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/AlarmTexts.h"
#include "alarms/NextOccurrence.h"
#include "alarms/Scheduler.h"
#include "app/AppFrame.h"
#include "firing/Wakeup.h"
#include "lang/VelLanguages.h"
#include "ui/Floating.h"
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace std::chrono;

namespace {

/// Sends a mouse event with the pointer at the global position, as the window system would.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButton button)
{
    // A release reports no buttons held; presses and moves report the left button held. Moves say
    // so even after a release, so a move that follows a release must be ignored by the widget's
    // own press tracking, not by the buttons state.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    // The local position is derived from the global one, so both coordinates always agree for the
    // target widget.
    QMouseEvent event(type, QPointF(widget->mapFromGlobal(global)), QPointF(global), button,
                      buttons, Qt::NoModifier);
    // sendEvent delivers synchronously, so the checks straight after a call already see its
    // effect.
    QApplication::sendEvent(widget, &event);
}

/// Presses the left button at from, moves the pointer to each point, and lets go at the last.
void Drag(QWidget* widget, const QPoint& from, const QList<QPoint>& to)
{
    SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (const QPoint& point : to)
        SendMouse(widget, QEvent::MouseMove, point, Qt::NoButton);
    // With no points the release lands on the press point, which makes a click with no movement.
    SendMouse(widget, QEvent::MouseButtonRelease, to.isEmpty() ? from : to.last(), Qt::LeftButton);
}

void Click(QWidget* widget)
{
    // Clicks at the centre, away from the corner grip and the alarm button.
    Drag(widget, widget->mapToGlobal(widget->rect().center()), {});
}

QColor Background(QWidget* widget)
{
    // Samples the middle of row 3, inside the fill but below row 0, whose corner pixel the tests
    // read separately as the line colour.
    return widget->grab().toImage().pixelColor(widget->width() / 2, 3);
}

QRect WorkArea()
{
    // availableGeometry leaves out the areas the desktop reserves, such as taskbars.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

// The floating clock on its own: its text and font follow its size, the mouse drags, resizes
// and clicks it, it blinks for a ringing alarm and keeps its place in the settings.
class TestFloating : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> fDir;
    // Settings object whose file lies in the per-test temporary directory; the clock is built on
    // it.
    std::unique_ptr<TAppIni> fIni;
    std::unique_ptr<TFloatingForm> fClock;
    // Counts of the OpenMainWindow and DismissAlarm hook calls.
    int fOpened = 0;
    int fDismissed = 0;
    // Value the AlarmActive hook reports; the DismissAlarm hook clears it, as a real dismissal
    // ends the alarm.
    bool fAlarmActive = false;

    void MakeClock()
    {
        // The old clock goes first, so it never outlives the settings object it was built on.
        fClock.reset();
        fIni = std::make_unique<TAppIni>();
        fIni->SetFileName(fDir->filePath(QStringLiteral("Data.ini")));
        fClock = MakeForm<TFloatingForm>(*fIni);
        fClock->Hooks.OpenMainWindow = [this] { ++fOpened; };
        fClock->Hooks.AlarmActive = [this] { return fAlarmActive; };
        fClock->Hooks.DismissAlarm = [this] {
            ++fDismissed;
            fAlarmActive = false;
        };
        fClock->ApplyThemeColors(ThemeColors(true, Qt::white));
    }

private slots:
    void initTestCase() { InitResources(); }

    // A fresh temporary directory for each test means each one starts from an empty settings file.
    void init()
    {
        fDir = std::make_unique<QTemporaryDir>();
        fOpened = fDismissed = 0;
        fAlarmActive = false;
        MakeClock();
    }
    void cleanup()
    {
        // Same order as in MakeClock: the clock before the settings it refers to.
        fClock.reset();
        fIni.reset();
    }

    // The rows pin the thresholds: under 40 pixels one line, 40 to 59 two, 60 and more three.
    void linesFollowTheHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("lines");
        QTest::addRow("35 pixels: the time alone") << 35 << 1;
        QTest::addRow("39 pixels: still one line") << 39 << 1;
        QTest::addRow("40 pixels: time and date") << 40 << 2;
        QTest::addRow("50 pixels: time and date") << 50 << 2;
        QTest::addRow("60 pixels: time, weekday and date") << 60 << 3;
        QTest::addRow("200 pixels: still three lines") << 200 << 3;
    }

    void linesFollowTheHeight()
    {
        QFETCH(int, height);
        QFETCH(int, lines);
        fClock->resize(150, height);
        QCOMPARE(fClock->LineCount(), lines);
        // Thursday 31 December 2026.
        fClock->ShowTime(LocalAt(2026, 12, 31, 7, 5, 9));
        // Lines are joined with newlines: the zero-padded time first, the date last and the
        // weekday between.
        const QStringList shown = fClock->lblTime->text().split(u'\n');
        QCOMPARE(shown.size(), lines);
        QCOMPARE(shown.first(), QStringLiteral("07:05:09"));
        if (lines >= 2)
            QVERIFY2(shown.last().contains(QStringLiteral("31")), qPrintable(shown.last()));
        if (lines == 3)
            QCOMPARE(shown.at(1), QStringLiteral("Thursday"));
    }

    void theFontFillsTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        // 70 by 30 is also the floor the grip test runs into.
        QTest::addRow("the smallest window") << QSize(70, 30);
        QTest::addRow("the default window") << QSize(140, 70);
        QTest::addRow("a wide low window") << QSize(600, 50);
        QTest::addRow("a large window") << QSize(500, 300);
    }

    void theFontFillsTheWindow()
    {
        QFETCH(QSize, size);
        fClock->show();
        QVERIFY(QTest::qWaitForWindowExposed(fClock.get()));
        // Coming from a larger and from a smaller window ends at the same size.
        fClock->resize(size * 2);
        fClock->resize(size);
        const int fromLarger = fClock->lblTime->font().pointSize();
        fClock->resize(size / 2);
        fClock->resize(size);
        QCOMPARE(fClock->lblTime->font().pointSize(), fromLarger);

        const int lines = fClock->LineCount();
        const QSize room = fClock->lblTime->size();
        QFont font = fClock->lblTime->font();
        // Replays the fitting rule: the sample fits across the label and the line count times the
        // line height fits its height.
        const auto fits = [&](int points) {
            font.setPointSize(points);
            const QFontMetrics metrics(font);
            return metrics.horizontalAdvance(fClock->SizingSample) <= room.width() &&
                   lines * metrics.height() <= room.height();
        };
        QVERIFY(!fClock->SizingSample.isEmpty());
        // Very small windows may sit on a font floor that does not fit, so fitting is only
        // demanded above 4 points.
        if (fromLarger > 4)
            QVERIFY2(fits(fromLarger), qPrintable(QString::number(fromLarger)));
        // Two points more must not fit, so the chosen size is the largest fitting one or one below
        // it; with 20 chosen, 22 must overflow.
        QVERIFY2(!fits(fromLarger + 2), qPrintable(QString::number(fromLarger)));
    }

    void aLargerWindowHasALargerFont()
    {
        fClock->show();
        fClock->resize(140, 70);
        const int small = fClock->lblTime->font().pointSize();
        // Both sides triple, so the font must at least double.
        fClock->resize(420, 210);
        const int large = fClock->lblTime->font().pointSize();
        QVERIFY2(large >= 2 * small, qPrintable(QStringLiteral("%1 %2").arg(small).arg(large)));
    }

    void theSampleIsTheWidestText()
    {
        const QFontMetrics metrics(fClock->lblTime->font());
        // The sample must be as wide as the widest of the latest time, the longest weekday name
        // and a late date, measured in the label's current font.
        QCOMPARE(metrics.horizontalAdvance(fClock->SizingSample),
                 std::max({int(metrics.horizontalAdvance(QStringLiteral("23:59:59"))),
                           int(metrics.horizontalAdvance(QStringLiteral("Wednesday"))),
                           int(metrics.horizontalAdvance(ShortDateText(LocalAt(2099, 12, 31))))}));
    }

    void theGripResizesDownToTheMinimum()
    {
        fClock->resize(140, 70);
        fClock->move(100, 100);
        fClock->show();
        QVERIFY(QTest::qWaitForWindowExposed(fClock.get()));
        QWidget* grip = fClock->imgGrip;
        // The grip sits 2 pixels inside the lower right corner: (138, 68) in a 140 by 70 window.
        QCOMPARE(grip->geometry().bottomRight(), QPoint(140 - 2, 70 - 2));
        const QPoint start = grip->mapToGlobal(grip->rect().center());
        SendMouse(grip, QEvent::MouseButtonPress, start, Qt::LeftButton);
        // A corner drag of (60, 30) grows 140 by 70 to 200 by 100 and leaves the position where it
        // was.
        SendMouse(grip, QEvent::MouseMove, start + QPoint(60, 30), Qt::NoButton);
        QCOMPARE(fClock->size(), QSize(200, 100));
        QCOMPARE(fClock->pos(), QPoint(100, 100));
        // The grip follows the corner.
        QCOMPARE(grip->geometry().bottomRight(), QPoint(200 - 2, 100 - 2));
        // An overshoot far up and left clamps at the 70 by 30 minimum.
        SendMouse(grip, QEvent::MouseMove, start + QPoint(-500, -500), Qt::NoButton);
        QCOMPARE(fClock->size(), QSize(70, 30));
        // Only the size the window really lost moved the origin: coming back grows it at once.
        SendMouse(grip, QEvent::MouseMove, start + QPoint(-60, -30), Qt::NoButton);
        // The offset is still measured from the press point: (-60, -30) gives 80 by 40 at once,
        // with no slack from the clamped part of the drag.
        QCOMPARE(fClock->size(), QSize(80, 40));
        SendMouse(grip, QEvent::MouseButtonRelease, start + QPoint(-60, -30), Qt::LeftButton);
        // After the release, moves no longer resize.
        SendMouse(grip, QEvent::MouseMove, start + QPoint(100, 100), Qt::NoButton);
        QCOMPARE(fClock->size(), QSize(80, 40));
    }

    void theGripShowsWhileThePointerIsOver()
    {
        fClock->show();
        QVERIFY(!fClock->imgGrip->isVisible());
        // Entering shows the grip and leaving hides it again.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), fClock->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(fClock.get(), &enter);
        QVERIFY(fClock->imgGrip->isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(fClock.get(), &leave);
        QVERIFY(!fClock->imgGrip->isVisible());
    }

    void aDragMovesTheWindowAndSwallowsItsClick()
    {
        fClock->resize(140, 70);
        fClock->move(200, 200);
        fClock->show();
        const QPoint start = fClock->mapToGlobal(QPoint(50, 30));
        Drag(fClock.get(), start, {start + QPoint(10, 5), start + QPoint(40, 25)});
        // The window moves by the last offset, (40, 25), from (200, 200) to (240, 225).
        QCOMPARE(fClock->pos(), QPoint(240, 225));
        QCOMPARE(fOpened, 0);
        // Moved is already cleared by the release, so only the dragging click is swallowed.
        QVERIFY(!fClock->Moved);
        // The next click without movement acts.
        Click(fClock.get());
        QCOMPARE(fOpened, 1);
    }

    void aDragOutOfTheWorkAreaIsUndoneOnRelease()
    {
        fClock->resize(140, 70);
        fClock->move(200, 200);
        fClock->show();
        const QPoint start = fClock->mapToGlobal(QPoint(50, 30));
        const QRect work = WorkArea();
        // Drags well past the right edge and above the top; the release must pull the frame back
        // so its right and top edges meet the work area's.
        Drag(fClock.get(), start, {start + QPoint(work.right(), -400)});
        QCOMPARE(fClock->frameGeometry().right(), work.right());
        QCOMPARE(fClock->frameGeometry().top(), work.top());
    }

    void clickRules_data()
    {
        QTest::addColumn<bool>("alarmActive");
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<int>("dismissed");
        QTest::addColumn<int>("opened");
        // A presented alarm wins with or without a blink; a blink alone only ends; only a quiet
        // clock opens the main window.
        QTest::addRow("a presented alarm is dismissed") << true << true << 1 << 0;
        QTest::addRow("a presented alarm is dismissed without a blink") << true << false << 1 << 0;
        QTest::addRow("a blink alone ends") << false << true << 0 << 0;
        QTest::addRow("otherwise the main window opens") << false << false << 0 << 1;
    }

    void clickRules()
    {
        QFETCH(bool, alarmActive);
        QFETCH(bool, highlight);
        QFETCH(int, dismissed);
        QFETCH(int, opened);
        fClock->show();
        fAlarmActive = alarmActive;
        fClock->SetHighlight(highlight);
        Click(fClock.get());
        QCOMPARE(fDismissed, dismissed);
        QCOMPARE(fOpened, opened);
        // Every case ends with the highlight off and its timer stopped.
        QVERIFY(!fClock->Highlight);
        QVERIFY(!fClock->tmrHighlight.isActive());
    }

    void theColoursFollowTheState_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addRow("light theme") << true;
        QTest::addRow("dark theme") << false;
    }

    void theColoursFollowTheState()
    {
        QFETCH(bool, light);
        const TVelTheme theme = ThemeColors(light, light ? Qt::white : Qt::black);
        fClock->ApplyThemeColors(theme);
        fClock->show();
        // Resting state: hot fill inside, the selected line colour at the corner and normal text.
        QCOMPARE(Background(fClock.get()), theme.HotFill);
        QCOMPARE(fClock->grab().toImage().pixelColor(0, 0), theme.SelectedLine);
        QCOMPARE(fClock->lblTime->palette().color(QPalette::WindowText), theme.NormalText);

        fClock->SetHighlight(true);
        // The highlight swaps both fill and line to the accent colours.
        QCOMPARE(Background(fClock.get()), theme.AccentFill);
        QCOMPARE(fClock->grab().toImage().pixelColor(0, 0), theme.AccentLine);
        // The blink alternates on the highlight timer, every half second.
        QCOMPARE(fClock->tmrHighlight.interval(), 500);
        // Seeing hot fill and then accent fill again proves the timer toggles the fill back and
        // forth.
        QTRY_COMPARE_WITH_TIMEOUT(Background(fClock.get()), theme.HotFill, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(Background(fClock.get()), theme.AccentFill, 5000);
        fClock->SetHighlight(false);

        const QPoint inside = fClock->mapToGlobal(QPoint(40, 20));
        // While pressed the fill turns to the selected colour; the release brings back the hot
        // fill.
        SendMouse(fClock.get(), QEvent::MouseButtonPress, inside, Qt::LeftButton);
        QCOMPARE(Background(fClock.get()), theme.SelectedFill);
        SendMouse(fClock.get(), QEvent::MouseButtonRelease, inside, Qt::LeftButton);
        QCOMPARE(Background(fClock.get()), theme.HotFill);
    }

    void hidingEndsTheBlink()
    {
        fClock->show();
        fClock->SetHighlight(true);
        // Switching stay-on-top shows the window anew; the alarm still rings.
        fClock->pmiStayOnTop->trigger();
        QVERIFY(fClock->isVisible());
        QVERIFY(fClock->tmrHighlight.isActive());
        fClock->hide();
        // Hiding stops the blink timer, while the stay-on-top switch above keeps it running.
        QVERIFY(!fClock->tmrHighlight.isActive());
    }

    void placementDefaultsToTheLowerRightAndSurvives()
    {
        // With empty settings the clock takes 140 by 70 at the lower right of the work area and
        // stays on top.
        fClock->RestorePlacement();
        const QRect work = WorkArea();
        QCOMPARE(fClock->size(), QSize(140, 70));
        QCOMPARE(fClock->frameGeometry().bottomRight(), work.bottomRight());
        QVERIFY(fClock->OnTop);

        fClock->show();
        fClock->setGeometry(123, 145, 180, 90);
        // Both the geometry and the stay-on-top switch are user changes; the save timer must be
        // pending and then fire within 10 seconds.
        fClock->pmiStayOnTop->trigger();
        QVERIFY(!fClock->OnTop);
        QVERIFY(!fClock->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(fClock->tmrSave.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!fClock->tmrSave.isActive(), 10000);
        // The width is stored under the key TFloatingFormWidth.
        QCOMPARE(fIni->ReadInteger(QStringLiteral("TFloatingFormWidth"), 0), 180);

        // A new clock on a new settings object that reads the same file restores the geometry and
        // the switch, both its check and the window flag.
        MakeClock();
        fClock->RestorePlacement();
        QCOMPARE(fClock->geometry(), QRect(123, 145, 180, 90));
        QVERIFY(!fClock->OnTop);
        QVERIFY(!fClock->pmiStayOnTop->isChecked());
        QVERIFY(!fClock->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Restoring is not a change of the user's: nothing waits to be written.
        QVERIFY(!fClock->tmrSave.isActive());
    }

    void aChangeInTheLastSecondIsWrittenAtTheEnd()
    {
        fClock->RestorePlacement();
        fClock->show();
        // A move starts the save timer; destroying the clock before it fires must still write the
        // new position.
        fClock->move(10, 20);
        QVERIFY(fClock->tmrSave.isActive());
        fClock.reset();
        // A separate settings object reads the file, so the check sees what reached disk rather
        // than state in memory.
        TAppIni reread;
        reread.SetFileName(fDir->filePath(QStringLiteral("Data.ini")));
        QCOMPARE(reread.ReadInteger(QStringLiteral("TFloatingFormLeft"), 0), 10);
        QCOMPARE(reread.ReadInteger(QStringLiteral("TFloatingFormTop"), 0), 20);
    }

    void closingHidesAndAltF4DoesNothing()
    {
        int closed = 0;
        fClock->Hooks.Closed = [&closed] { ++closed; };
        fClock->show();
        // actClose carries Alt+F4, yet triggering it leaves the window visible; only the menu's
        // close hides it and calls Closed once.
        QCOMPARE(fClock->actClose->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
        fClock->actClose->trigger();
        QVERIFY(fClock->isVisible());
        fClock->pmiClose->trigger();
        QVERIFY(!fClock->isVisible());
        QCOMPARE(closed, 1);
    }

    void theOpenAlarmButtonFollowsTheUpcomingAlarm()
    {
        int opened = 0;
        fClock->Hooks.OpenUpcomingAlarm = [&opened] { ++opened; };
        fClock->resize(140, 70);
        fClock->show();
        // The button hides until there is an upcoming alarm text, which becomes its tooltip; it
        // never takes keyboard focus.
        QVERIFY(!fClock->btnOpenAlarm->isVisible());
        fClock->SetUpcomingAlarm(QStringLiteral("Mon 07:00 Work"));
        QVERIFY(fClock->btnOpenAlarm->isVisible());
        QCOMPARE(fClock->btnOpenAlarm->toolTip(), QStringLiteral("Mon 07:00 Work"));
        QCOMPARE(fClock->btnOpenAlarm->focusPolicy(), Qt::NoFocus);
        // Width 140 gives room 14: the 10-pixel image in a square of 18, 1 pixel above the edge.
        QCOMPARE(fClock->btnOpenAlarm->geometry(), QRect(1, 70 - 1 - 18, 18, 18));
        fClock->resize(400, 300);
        // The icon grows with the window: 24 pixels at 400 by 300 and 32 at 700 by 300.
        QCOMPARE(fClock->btnOpenAlarm->iconSize(), QSize(24, 24));
        fClock->resize(700, 300);
        QCOMPARE(fClock->btnOpenAlarm->iconSize(), QSize(32, 32));
        fClock->btnOpenAlarm->click();
        QCOMPARE(opened, 1);
        // An empty text hides the button again.
        fClock->SetUpcomingAlarm(QString());
        QVERIFY(!fClock->btnOpenAlarm->isVisible());
    }

    void theMenuIsTranslated()
    {
        // Sets the texts under the ids the two menu items read; ampersands are removed before
        // comparing, since accelerators may add them.
        Lang().SetText(59, QStringLiteral("Immer oben"));
        Lang().SetText(8, QStringLiteral("Schließen"));
        fClock->ApplyLanguage();
        QCOMPARE(QString(fClock->pmiStayOnTop->text()).remove(u'&'), QStringLiteral("Immer oben"));
        QCOMPARE(QString(fClock->pmiClose->text()).remove(u'&'), QStringLiteral("Schließen"));
        // Clearing the language table keeps these texts out of later tests.
        Lang().Clear();
    }
};

// The clock as the main window drives it: the menu command, the caption clock that feeds it
// only while something shows, the ringing alarm and the upcoming alarm.
class TestMainFloating : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> fDir;
    // Fake platform whose clock and screen both forms use, so each test sets the time itself.
    std::unique_ptr<TFakePlatform> fPlatform;
    std::unique_ptr<TAppFrame> fFrame;
    // Alarm firing form; the main form keeps a raw pointer to it.
    std::unique_ptr<TWakeupForm> fWakeup;
    std::unique_ptr<TMainForm> fForm;

    void StartForm()
    {
        // The main form goes before the firing form it points to.
        fForm.reset();
        fWakeup.reset();
        // A new frame on the same directory, so a second call reads what the first run saved, like
        // a restart.
        fFrame = std::make_unique<TAppFrame>();
        fFrame->Initialize(fDir->path());
        fWakeup = MakeForm<TWakeupForm>(fPlatform->Clock, fPlatform->Screen);
        fForm = std::make_unique<TMainForm>(*fFrame, fPlatform->Platform);
        fForm->SetWakeupForm(fWakeup.get());
        // Alarm edits are accepted at once, with no dialog.
        fForm->EditAlarm = [](TAlarmRecord&) { return true; };
        fForm->StartUp();
    }

private slots:
    void initTestCase() { InitResources(); }

    void init()
    {
        fDir = std::make_unique<QTemporaryDir>();
        fPlatform = std::make_unique<TFakePlatform>();
        // A fixed local time at which the schedule has an alarm due.
        fPlatform->Clock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        StartForm();
    }
    void cleanup()
    {
        // Teardown in the reverse order of construction.
        fForm.reset();
        fWakeup.reset();
        fFrame.reset();
        fPlatform.reset();
    }

    void theMenuCommandShowsAndHidesTheClock()
    {
        TFloatingForm* clock = fForm->FloatingForm();
        QVERIFY(!clock->isVisible());
        // The caption timer runs only while something needs it; a hidden clock does not.
        QVERIFY(!fForm->tmrCaption.isActive());
        fForm->miShowFloatingWindow->trigger();
        QVERIFY(clock->isVisible());
        // The clock shows the time at once and turns with the caption clock.
        QVERIFY(clock->lblTime->text().startsWith(QStringLiteral("06:00:00")));
        QVERIFY(fForm->tmrCaption.isActive());
        // Advances the fake clock 7 seconds; the label must catch up on a caption timer tick
        // within 5 seconds.
        fPlatform->Clock.SetLocal(LocalAt(2026, 3, 9, 6, 0, 7));
        QTRY_VERIFY_WITH_TIMEOUT(clock->lblTime->text().startsWith(QStringLiteral("06:00:07")),
                                 5000);

        // Closed from its own menu: the command is unchecked and nothing ticks any more.
        clock->pmiClose->trigger();
        QVERIFY(!fForm->miShowFloatingWindow->isChecked());
        QVERIFY(!fForm->tmrCaption.isActive());
        fForm->miShowFloatingWindow->trigger();
        QVERIFY(clock->isVisible());
        // A second trigger hides the clock again and stops the caption timer.
        fForm->miShowFloatingWindow->trigger();
        QVERIFY(!clock->isVisible());
        QVERIFY(!fForm->tmrCaption.isActive());
    }

    void theClockComesBackAfterARestart()
    {
        fForm->miShowFloatingWindow->trigger();
        fForm->FloatingForm()->setGeometry(50, 60, 150, 80);
        // Placement and main state are both saved before the restart, so the shown flag and the
        // geometry both come back.
        fForm->FloatingForm()->SavePlacement();
        fForm->SaveState();
        StartForm();
        QVERIFY(fForm->miShowFloatingWindow->isChecked());
        QVERIFY(fForm->FloatingForm()->isVisible());
        QCOMPARE(fForm->FloatingForm()->geometry(), QRect(50, 60, 150, 80));
        QVERIFY(fForm->tmrCaption.isActive());
    }

    void aRingingAlarmBlinksUntilTheClockIsClicked()
    {
        fForm->miShowFloatingWindow->trigger();
        TFloatingForm* clock = fForm->FloatingForm();
        // The fixed start time must leave an alarm due.
        const int due = fForm->Schedule()->DueAlarmIndex();
        QVERIFY(due >= 0);
        fWakeup->ShowAlarm(fForm->Schedule()->Alarms().Line(due));
        QVERIFY(fWakeup->AlarmActive);
        // Showing the alarm starts the blink on a visible clock.
        QVERIFY(clock->Highlight);
        // Hides the main form so the next checks can tell whether a click opened it.
        fForm->hide();
        Click(clock);
        QVERIFY(!fWakeup->AlarmActive);
        QVERIFY(!clock->Highlight);
        // The click answered the alarm; it did not open the main window.
        QVERIFY(!fForm->isVisible());
        // With the alarm answered, the next click opens the main window.
        Click(clock);
        QVERIFY(fForm->isVisible());
    }

    void aHiddenClockDoesNotBlink()
    {
        // The clock was never shown, so the ringing alarm must not start its blink or timer.
        const int due = fForm->Schedule()->DueAlarmIndex();
        fWakeup->ShowAlarm(fForm->Schedule()->Alarms().Line(due));
        QVERIFY(!fForm->FloatingForm()->Highlight);
        QVERIFY(!fForm->FloatingForm()->tmrHighlight.isActive());
    }

    void theButtonOpensTheUpcomingAlarm()
    {
        TFloatingForm* clock = fForm->FloatingForm();
        fForm->miShowFloatingWindow->trigger();
        const auto& upcoming = fForm->Schedule()->NextAlarms();
        QVERIFY(!upcoming.empty());
        QVERIFY(clock->btnOpenAlarm->isVisible());
        // The button's tooltip is the first upcoming alarm's text.
        QCOMPARE(clock->btnOpenAlarm->toolTip(), upcoming.front().Text);
        const int expected = upcoming.front().LineIndex;
        int edited = -1;
        // Records which line is selected when the edit starts; returning false leaves the alarm
        // unchanged.
        fForm->EditAlarm = [&](TAlarmRecord&) {
            edited = fForm->Schedule()->SelectedIndex();
            return false;
        };
        clock->btnOpenAlarm->click();
        // The button selects the first upcoming alarm's line before editing it.
        QCOMPARE(edited, expected);
    }

    void theClockTakesTheTheme()
    {
        TFloatingForm* clock = fForm->FloatingForm();
        fForm->miShowFloatingWindow->trigger();
        // Dark and light themes each set fixed text and fill colours on the clock.
        fForm->SetLightTheme(false);
        QCOMPARE(clock->lblTime->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(Background(clock), QColor(0x4D, 0x4D, 0x4D));
        fForm->SetLightTheme(true);
        QCOMPARE(clock->lblTime->palette().color(QPalette::WindowText), QColor(0x28, 0x28, 0x28));
        QCOMPARE(Background(clock), QColor(0xE5, 0xF3, 0xFF));
    }
};

int main(int argc, char** argv)
{
    // Both suites share one QApplication, since the widgets need one throughout.
    QApplication app(argc, argv);
    TestFloating floating;
    TestMainFloating main;
    // The bitwise OR runs both suites even if the first fails, and the exit code is nonzero if
    // either fails.
    return QTest::qExec(&floating, argc, argv) | QTest::qExec(&main, argc, argv);
}

#include "tst_floating.moc"
