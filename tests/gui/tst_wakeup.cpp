/*
 * Tests TWakeupForm, the window that presents firing alarms, driven by a settable clock and a fake
 * display server. Every other side effect, such as sound, volume, tray icon, snooze visibility and
 * highlight, goes through hooks that append a text line to fCalls. Tests build alarm lines from a
 * TAlarmSketch with EncodeAlarmLine, hand them to ShowAlarm or ShowAlarms, then inspect labels,
 * fonts, geometry, timers and the order of recorded calls. init makes a new form for every test
 * with the clock at Due; cleanup destroys it, so no timer from one test fires in another.
 */
#include "TestSupport.h"
#include "alarms/AlarmLine.h"
#include "firing/Wakeup.h"
#include "lang/VelLanguages.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace std::chrono;

namespace {
/// Counts what the window asks of the screen instead of doing it.
class TFakeDisplayServer : public DisplayServer
{
public:
    // The fake counts screen wakes and pointer nudges instead of performing them.
    void WakeScreen() override { ++Wakes; }
    void NudgePointer() override { ++Nudges; }
    // Returns whatever window the test put in Active.
    WindowId ActiveWindow() const override { return Active; }
    // Each activation request is recorded in order, so a test can check exactly which windows were
    // brought forward.
    void ActivateWindow(WindowId window) override { Activated.push_back(window); }
    void SetSkipTaskbar(WindowId, bool) override {}

    int Wakes = 0;
    int Nudges = 0;
    WindowId Active = 0;
    std::vector<WindowId> Activated;
};

// The default time of 07:30 matches Due. Tests override only the fields they name with designated
// initializers.
struct TAlarmSketch
{
    int Hour = 7;
    int Minute = 30;
    QString Label = QStringLiteral("Wake up");
    bool Snooze = true;
    bool ShowMessage = true;
    bool MonitorOn = false;
    bool VolumeOn = false;
    QString Sound = QStringLiteral("Classic");
};

// SoundLoop is always true and Volume always 70 here, which is why recorded calls read "PlaySound
// <sound> 1 ..." and "SetVolume 70".
QString Line(const TAlarmSketch& sketch)
{
    TAlarmRecord alarm;
    alarm.Time = hours(sketch.Hour) + minutes(sketch.Minute);
    alarm.Label = sketch.Label;
    alarm.Sound = sketch.Sound;
    alarm.SoundLoop = true;
    alarm.Snooze = sketch.Snooze;
    alarm.ShowMessage = sketch.ShowMessage;
    alarm.MonitorOn = sketch.MonitorOn;
    alarm.VolumeOn = sketch.VolumeOn;
    alarm.Volume = 70;
    return EncodeAlarmLine(alarm);
}

// An alarm with the default time shown at Due is exactly on time, so it has no overdue note.
const LocalSeconds Due = LocalAt(2026, 12, 12, 7, 30);

class TestWakeup : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fClock.SetLocal(Due);
        fDisplay = std::make_unique<TFakeDisplayServer>();
        fCalls.clear();
        // Reset on every run because data-driven rows change it.
        fSnoozeSeconds = 540;
        fForm = MakeForm<TWakeupForm>(fClock, *fDisplay);
        auto& hooks = fForm->Hooks;
        // The hooks read the fixture's fields through this, so a test can change fSnoozeSeconds or
        // fLastResume after init.
        hooks.SnoozeSeconds = [this] { return fSnoozeSeconds; };
        hooks.LastResumeTime = [this] { return fLastResume; };
        hooks.SetCancelSnoozeVisible = [this](bool on) {
            Record(QStringLiteral("CancelSnooze %1").arg(on));
        };
        // bool arguments print as 1 or 0. The recorded line holds sound, loop, runOther and report
        // in that order.
        hooks.PlaySound = [this](const QString& sound, bool loop, bool runOther, bool report) {
            Record(QStringLiteral("PlaySound %1 %2 %3 %4")
                       .arg(sound)
                       .arg(loop)
                       .arg(runOther)
                       .arg(report));
        };
        hooks.StartStopSoundTimer = [this] { Record(QStringLiteral("StartStopSoundTimer")); };
        hooks.StopSound = [this] { Record(QStringLiteral("StopSound")); };
        hooks.SaveSystemVolume = [this] { Record(QStringLiteral("SaveSystemVolume")); };
        // Returns true so the form sees the mute and volume requests as successful.
        hooks.SetMute = [this](bool mute) {
            Record(QStringLiteral("SetMute %1").arg(mute));
            return true;
        };
        hooks.SetVolume = [this](int percent) {
            Record(QStringLiteral("SetVolume %1").arg(percent));
            return true;
        };
        hooks.SetFloatingHighlight = [this](bool on) {
            Record(QStringLiteral("Highlight %1").arg(on));
        };
        hooks.UpdateTrayIcon = [this] { Record(QStringLiteral("UpdateTrayIcon")); };
    }
    void cleanup() { fForm.reset(); }

    void OneAlarmIsPresentedAndOkEndsIt()
    {
        fForm->ShowAlarm(Line({}));
        QVERIFY(fForm->isVisible());
        QVERIFY(fForm->AlarmActive);
        QCOMPARE(fForm->lblTime->text(), QStringLiteral("07:30:00"));
        QVERIFY(fForm->lblOverdue->isHidden());
        QCOMPARE(fForm->lblInfo->text(), QStringLiteral("Wake up"));
        QCOMPARE(fForm->lblInfo->font().pointSize(), 20);
        QCOMPARE(fForm->InfoText, QStringLiteral("07:30:00 - Wake up"));
        // Focus on OK is what lets Return end the alarm.
        QCOMPARE(fForm->focusWidget(), fForm->btnOK);
        QVERIFY(fForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The order matters: snooze visibility is cleared first, then the sound starts, its timer
        // is started, and the highlight turns on.
        QCOMPARE(fCalls, QStringList({"CancelSnooze 0", "PlaySound Classic 1 1 0",
                                      "StartStopSoundTimer", "Highlight 1"}));

        const QRect work = fForm->screen()->availableGeometry();
        const QRect frame = fForm->frameGeometry();
        // Before its first show the window's frame is unknown, so it may be off by the frame.
        const int frameWidth = frame.width() - fForm->width();
        QVERIFY(qAbs(frame.center().x() - work.center().x()) <= frameWidth);
        QVERIFY(qAbs(frame.center().y() - work.center().y()) <= frame.height() - fForm->height());
        // 537 is 24 + 489 + 24, the full-width OK button with a 24 margin on each side. The height
        // is OK's bottom edge at 240 + 57 plus a 24 margin.
        QCOMPARE(fForm->size(), QSize(537, 24 + 240 + 57));

        fCalls.clear();
        fForm->btnOK->click();
        // OK hides the window, ends the alarm, stops any snooze, stops the sound, updates the
        // tray, and turns the highlight off as its last call.
        QVERIFY(!fForm->isVisible());
        QVERIFY(!fForm->AlarmActive);
        QVERIFY(!fForm->tmrSnooze->isActive());
        QVERIFY(fCalls.contains(QStringLiteral("StopSound")));
        QVERIFY(fCalls.contains(QStringLiteral("UpdateTrayIcon")));
        QCOMPARE(fCalls.last(), QStringLiteral("Highlight 0"));
    }

    void SecondAlarmJoinsTheFirst()
    {
        fForm->ShowAlarm(Line({.Label = QStringLiteral("First")}));
        const QPoint place = fForm->pos();
        // The second alarm arrives 2 min 5 s later. lblTime shows the clock's time, 07:32:05, not
        // the alarm's 07:32.
        fClock.SetLocal(Due + 2min + 5s);
        const QString second =
            Line({.Minute = 32, .Label = QStringLiteral("Second"), .Snooze = false});
        fForm->ShowAlarm(second);

        // Alarms are listed newest first, with CRLF in InfoText and LF in the label. Two alarms
        // drop the font to 10. The window stays where it was, AlarmLine becomes the newest line,
        // Snooze follows the newest alarm, and its sound plays again.
        QCOMPARE(fForm->InfoText, QStringLiteral("07:32:00 - Second\r\n07:30:00 - First"));
        QCOMPARE(fForm->lblInfo->text(), QStringLiteral("07:32:00 - Second\n07:30:00 - First"));
        QCOMPARE(fForm->lblInfo->font().pointSize(), 10);
        QCOMPARE(fForm->lblTime->text(), QStringLiteral("07:32:05"));
        QCOMPARE(fForm->pos(), place);
        QCOMPARE(fForm->AlarmLine, second);
        QVERIFY(fForm->btnSnooze->isHidden());
        QCOMPARE(fCalls.count(QStringLiteral("PlaySound Classic 1 1 0")), 2);

        // The clock keeps ticking while both are shown.
        fClock.SetLocal(Due + 3min);
        // UpdateTimeAndOverdue rereads the clock, so the time advances while several alarms are
        // listed.
        fForm->UpdateTimeAndOverdue();
        QCOMPARE(fForm->lblTime->text(), QStringLiteral("07:33:00"));

        // Once closed, the next alarm starts a list of its own.
        fForm->btnOK->click();
        fForm->ShowAlarm(Line({.Minute = 33, .Label = QStringLiteral("Third")}));
        QCOMPARE(fForm->InfoText, QStringLiteral("07:33:00 - Third"));
        QCOMPARE(fForm->lblInfo->text(), QStringLiteral("Third"));
        QCOMPARE(fForm->lblInfo->font().pointSize(), 20);
    }

    // The 07:28 alarm is shown first, so the batch below must join a list that already exists.
    void AlarmsOfOneMomentJoinInTheirOrder()
    {
        fClock.SetLocal(Due - 2min);
        fForm->ShowAlarm(Line({.Minute = 28, .Label = QStringLiteral("Earlier")}));
        fClock.SetLocal(Due);
        fCalls.clear();
        const QString first = Line({.Label = QStringLiteral("First"),
                                    .Snooze = false,
                                    .VolumeOn = true,
                                    .Sound = QStringLiteral("Bells")});
        // The batch is listed in the given order, above the earlier alarm. Only the first plays
        // its sound and sets the volume, and its Snooze false hides the button. Wakes is 1 though
        // only Third asked for the monitor, so a monitor request from any alarm in the batch is
        // honoured.
        fForm->ShowAlarms({first, Line({.Label = QStringLiteral("Second"), .VolumeOn = true}),
                           Line({.Label = QStringLiteral("Third"), .MonitorOn = true})});

        QCOMPARE(fForm->InfoText, QStringLiteral("07:30:00 - First\r\n07:30:00 - Second\r\n"
                                                 "07:30:00 - Third\r\n07:28:00 - Earlier"));
        QCOMPARE(fForm->lblInfo->font().pointSize(), 10);
        // The first one sounds at its volume, decides the buttons and is the one to snooze.
        QCOMPARE(fCalls.filter(QStringLiteral("PlaySound")),
                 QStringList{QStringLiteral("PlaySound Bells 1 1 0")});
        QCOMPARE(fCalls.filter(QStringLiteral("SetVolume")),
                 QStringList{QStringLiteral("SetVolume 70")});
        QCOMPARE(fForm->AlarmLine, first);
        QVERIFY(fForm->btnSnooze->isHidden());
        QCOMPARE(fDisplay->Wakes, 1);
        QVERIFY(fForm->AlarmActive);

        // A later alarm of its own heads the list again.
        fClock.SetLocal(Due + 1min);
        // An alarm of a later moment goes back to the top.
        fForm->ShowAlarm(Line({.Minute = 31, .Label = QStringLiteral("Later")}));
        QVERIFY(fForm->InfoText.startsWith(QStringLiteral("07:31:00 - Later\r\n07:30:00 - First")));
    }

    void AlertsOfOneMomentStandSideBySide()
    {
        // With ShowMessage off no window opens. Each alarm gets its own desktop alert, yet only
        // one sound plays.
        fForm->ShowAlarms({Line({.Label = QStringLiteral("First"), .ShowMessage = false}),
                           Line({.Label = QStringLiteral("Second"), .ShowMessage = false})});
        QVERIFY(!fForm->isVisible());
        QCOMPARE(fForm->VelAlert->Alerts().size(), std::size_t(2));
        QCOMPARE(fCalls.filter(QStringLiteral("PlaySound")).size(), 1);

        // Answering one answers the moment.
        QTest::mouseClick(fForm->VelAlert->Alerts().back(), Qt::LeftButton);
        QVERIFY(fForm->VelAlert->Alerts().empty());
        QVERIFY(!fForm->AlarmActive);
    }

    void LabelSizeAndInfoLine_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<QString>("infoLine");
        // At most 80 characters keep size 20, and 81 drop to 10. The info line is the time, " - "
        // and the label, cut to 60 characters of label.
        const QString eighty(80, u'x');
        QTest::addRow("80 characters are large") << eighty << 20 << "07:30:00 - " + eighty.left(60);
        QTest::addRow("81 characters are small")
            << eighty + u'y' << 10 << "07:30:00 - " + eighty.left(60);
        // 36 + 2 + 36 + 2 + 4 = 80 characters with breaks counted, so size 20 holds. Only the
        // first CRLF becomes a blank, and 36 + 1 + 36 exceeds 60, so the info line keeps 36 a's, a
        // blank and 23 b's.
        const QString threeLines = QString(36, u'a') + "\r\n" + QString(36, u'b') + "\r\n" + "cccc";
        QTest::addRow("80 characters on three lines are large")
            << threeLines << 20
            << "07:30:00 - " + (QString(36, u'a') + u' ' + QString(36, u'b') + "\r\n").left(60);
        // Only 10 characters, yet four lines drop the size to 10, so the line count decides too.
        QTest::addRow("four short lines are small")
            << "a\r\nb\r\nc\r\nd" << 10 << "07:30:00 - a b\r\nc\r\nd";
        QTest::addRow("only the first line break becomes a blank")
            << "Get up\r\nshower\r\ncoffee" << 20 << "07:30:00 - Get up shower\r\ncoffee";
    }
    void LabelSizeAndInfoLine()
    {
        QFETCH(QString, label);
        QFETCH(int, pointSize);
        QFETCH(QString, infoLine);
        fForm->ShowAlarm(Line({.Label = label}));
        QCOMPARE(fForm->lblInfo->font().pointSize(), pointSize);
        QCOMPARE(fForm->InfoText, infoLine);
        QCOMPARE(fForm->lblInfo->text(), QString(label).replace("\r\n", "\n"));
    }

    void SnoozeCaptionAndButtons_data()
    {
        QTest::addColumn<int>("snoozeSeconds");
        QTest::addColumn<bool>("snooze");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("pointSize");
        // Snooze captions of up to 16 characters keep size 20 and 17 take 16, and OK always
        // matches Snooze's size. Minutes are whole, so 599 s shows 9. A hidden button still gets
        // its caption.
        QTest::addRow("9 minutes fit at size 20") << 540 << true << "Snooze (9 min.)" << 20;
        QTest::addRow("16 characters still fit") << 600 << true << "Snooze (10 min.)" << 20;
        QTest::addRow("17 characters take size 16") << 6000 << true << "Snooze (100 min.)" << 16;
        QTest::addRow("minutes are whole") << 599 << true << "Snooze (9 min.)" << 20;
        QTest::addRow("without snooze the button is hidden")
            << 540 << false << "Snooze (9 min.)" << 20;
        // -60 s shows 0 minutes, yet the timer is clamped to max(seconds, 1), so its interval
        // becomes 1000 ms.
        QTest::addRow("a damaged negative length still gives a timer")
            << -60 << true << "Snooze (0 min.)" << 20;
    }
    void SnoozeCaptionAndButtons()
    {
        QFETCH(int, snoozeSeconds);
        QFETCH(bool, snooze);
        QFETCH(QString, caption);
        QFETCH(int, pointSize);
        fSnoozeSeconds = snoozeSeconds;
        fForm->ShowAlarm(Line({.Snooze = snooze}));
        QCOMPARE(fForm->btnSnooze->text(), caption);
        QCOMPARE(fForm->btnSnooze->font().pointSize(), pointSize);
        QCOMPARE(fForm->btnOK->font().pointSize(), pointSize);
        QCOMPARE(fForm->btnSnooze->isVisible(), snooze);
        // Next to Snooze, OK is 233 wide from x 280. Without Snooze it spans 489 from x 24.
        QCOMPARE(fForm->btnOK->geometry(),
                 snooze ? QRect(280, 240, 233, 57) : QRect(24, 240, 489, 57));
        QCOMPARE(fForm->tmrSnooze->interval(), std::max(snoozeSeconds, 1) * 1000);
    }

    void Overdue_data()
    {
        QTest::addColumn<int>("alarmHour");
        QTest::addColumn<int>("alarmMinute");
        QTest::addColumn<LocalSeconds>("now");
        QTest::addColumn<QString>("overdue");
        // Under a minute late shows no note, and 65 s shows "01:05". From 60 minutes the note
        // gains hours, so 75 min 10 s shows "01:15:10".
        QTest::addRow("hidden in the first minute") << 7 << 30 << Due + 59s << QString();
        QTest::addRow("minutes and seconds after a minute")
            << 7 << 30 << Due + 65s << "01:05 overdue";
        QTest::addRow("hours from the sixtieth minute")
            << 7 << 30 << Due + 75min + 10s << "01:15:10 overdue";
        // The 23:50 alarm shown at 00:05 next day counts as due the day before, giving 15 minutes.
        QTest::addRow("a late alarm shown after midnight was due yesterday")
            << 23 << 50 << LocalAt(2026, 12, 13, 0, 5) << "15:00 overdue";
        // Firing 2 s early gives no note, not a wrap to almost a day late.
        QTest::addRow("a timer firing a moment early shows no overdue")
            << 7 << 30 << Due - 2s << QString();
    }
    void Overdue()
    {
        QFETCH(int, alarmHour);
        QFETCH(int, alarmMinute);
        QFETCH(LocalSeconds, now);
        QFETCH(QString, overdue);
        fClock.SetLocal(now);
        fForm->ShowAlarm(Line({.Hour = alarmHour, .Minute = alarmMinute}));
        QCOMPARE(fForm->lblOverdue->isVisible(), !overdue.isEmpty());
        if (overdue.isEmpty())
            return;
        QCOMPARE(fForm->lblOverdue->text(), overdue);
        // The note is drawn in the alert colour: its darkest pixels are that red.
        const QImage drawn = fForm->lblOverdue->grab().toImage();
        const QColor alert = AlertTextColor(fForm->palette().color(QPalette::Base));
        QColor darkest = Qt::white;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (const QColor pixel = drawn.pixelColor(x, y);
                    pixel.lightness() < darkest.lightness())
                    darkest = pixel;
        QVERIFY2(qAbs(darkest.red() - alert.red()) < 40 &&
                     qAbs(darkest.green() - alert.green()) < 40 &&
                     qAbs(darkest.blue() - alert.blue()) < 40,
                 qPrintable(darkest.name() + QStringLiteral(" drawn, ") + alert.name() +
                            QStringLiteral(" meant")));
    }

    void OverdueAppearsWhileShown()
    {
        fForm->ShowAlarm(Line({}));
        QVERIFY(fForm->lblOverdue->isHidden());
        // Advancing the clock and refreshing makes the note appear on a window already open.
        fClock.SetLocal(Due + 1min);
        fForm->UpdateTimeAndOverdue();
        QVERIFY(fForm->lblOverdue->isVisible());
        QCOMPARE(fForm->lblOverdue->text(), QStringLiteral("01:00 overdue"));
    }

    void SnoozeBringsTheAlarmBackOnce()
    {
        const QString line = Line({});
        fForm->ShowAlarm(line);
        fCalls.clear();
        // Snooze records "CancelSnooze 1" first, then hides the window, ends the alarm and stops
        // the sound. The timer runs for fSnoozeSeconds, 540 s.
        fForm->btnSnooze->click();
        QVERIFY(!fForm->isVisible());
        QVERIFY(!fForm->AlarmActive);
        QVERIFY(fCalls.contains(QStringLiteral("StopSound")));
        QCOMPARE(fCalls.first(), QStringLiteral("CancelSnooze 1"));
        QVERIFY(fForm->tmrSnooze->isActive());
        QCOMPARE(fForm->tmrSnooze->interval(), 540 * 1000);

        // The clock jumps by the snooze length, and the interval is shortened so the timer fires
        // at once.
        fClock.SetLocal(Due + 540s);
        fCalls.clear();
        fForm->tmrSnooze->setInterval(20);
        QTRY_VERIFY(fForm->isVisible());
        QVERIFY(fForm->AlarmActive);
        QCOMPARE(fForm->AlarmLine, line);
        // The same line returns, overdue by 09:00 counted from the alarm's own time. The snooze
        // timer does not repeat.
        QCOMPARE(fForm->lblOverdue->text(), QStringLiteral("09:00 overdue"));
        QCOMPARE(fCalls.first(), QStringLiteral("CancelSnooze 0"));
        QVERIFY(!fForm->tmrSnooze->isActive());
    }

    void CancelSnoozeKeepsTheAlarmAway()
    {
        fForm->ShowAlarm(Line({}));
        fForm->btnSnooze->click();
        fForm->tmrSnooze->setInterval(20);
        // ResetSnooze stops the timer; the processEvents below proves that no queued timeout
        // brings the window back.
        fForm->ResetSnooze();
        QVERIFY(!fForm->tmrSnooze->isActive());
        QCOMPARE(fCalls.last(), QStringLiteral("CancelSnooze 0"));
        // With its timer stopped, nothing already queued brings the window back.
        QCoreApplication::processEvents();
        QVERIFY(!fForm->isVisible());
        QVERIFY(!fForm->AlarmActive);
    }

    void DismissLeavesAPendingSnooze()
    {
        fForm->ShowAlarm(Line({}));
        fForm->btnSnooze->click();
        // A new alarm stops the pending snooze timer. Snoozing it starts the timer again, and
        // DismissAlarm then leaves that timer running.
        fForm->ShowAlarm(Line({.Label = QStringLiteral("Other")}));
        QVERIFY(!fForm->tmrSnooze->isActive());
        fForm->btnSnooze->click();
        fForm->DismissAlarm();
        QVERIFY(fForm->tmrSnooze->isActive());
    }

    void KeysAnswerLikeTheButtons()
    {
        fForm->ShowAlarm(Line({}));
        // Return acts as OK, ending without snooze. Escape acts as Snooze and starts the timer.
        QTest::keyClick(fForm.get(), Qt::Key_Return);
        QVERIFY(!fForm->isVisible());
        QVERIFY(!fForm->tmrSnooze->isActive());

        fForm->ShowAlarm(Line({}));
        QTest::keyClick(fForm.get(), Qt::Key_Escape);
        QVERIFY(!fForm->isVisible());
        QVERIFY(fForm->tmrSnooze->isActive());

        // Without Snooze, Esc has nothing to press; only OK ends the alarm.
        fForm->ShowAlarm(Line({.Snooze = false}));
        QTest::keyClick(fForm.get(), Qt::Key_Escape);
        QVERIFY(fForm->isVisible());
        QVERIFY(!fForm->tmrSnooze->isActive());
        QVERIFY(fForm->AlarmActive);
    }

    void DesktopAlertInsteadOfTheWindow()
    {
        // With ShowMessage off, a desktop alert replaces the window and the alarm stays active.
        // Its caption is the alarm time and its text uses LF. It shows for 6,000,000 ms, frameless
        // and on top, and fades to TDesktopAlertWindow::Opacity.
        fForm->ShowAlarm(Line({.Label = QStringLiteral("Tea\r\nis ready"), .ShowMessage = false}));
        QVERIFY(!fForm->isVisible());
        QVERIFY(fForm->AlarmActive);
        QCOMPARE(fForm->VelAlert->Alerts().size(), std::size_t(1));
        TDesktopAlertWindow* alert = fForm->VelAlert->Alerts().front();
        QVERIFY(alert->isVisible());
        QCOMPARE(alert->lblCaption->text(), QStringLiteral("07:30:00"));
        QCOMPARE(alert->lblText->text(), QStringLiteral("Tea\nis ready"));
        QCOMPARE(alert->tmrDisplay->interval(), 6'000'000);
        QVERIFY(alert->tmrDisplay->isActive());
        QVERIFY(alert->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(alert->windowFlags().testFlag(Qt::FramelessWindowHint));
        QTRY_COMPARE(alert->windowOpacity(), TDesktopAlertWindow::Opacity);
        const QRect work = alert->screen()->availableGeometry();
        QVERIFY(work.contains(alert->frameGeometry()));
        // Its right and bottom edges pass the work area's centre, so it sits towards the lower
        // right.
        QVERIFY(alert->frameGeometry().right() > work.center().x());
        QVERIFY(alert->frameGeometry().bottom() > work.center().y());

        // A new alarm replaces the alert quietly: the alarm goes on.
        fCalls.clear();
        // A new alarm replaces the alert without StopSound, so the alarm goes on.
        fForm->ShowAlarm(Line({.ShowMessage = false}));
        QVERIFY(!fCalls.contains(QStringLiteral("StopSound")));
        QCOMPARE(fForm->VelAlert->Alerts().size(), std::size_t(1));
        QVERIFY(fForm->AlarmActive);

        // A click on the alert ends the alarm.
        QTest::mouseClick(fForm->VelAlert->Alerts().front(), Qt::LeftButton);
        QVERIFY(fForm->VelAlert->Alerts().empty());
        QVERIFY(!fForm->AlarmActive);
        QVERIFY(fCalls.contains(QStringLiteral("StopSound")));

        // So does its close button, and so does the end of its display time.
        fForm->ShowAlarm(Line({.ShowMessage = false}));
        fForm->VelAlert->Alerts().front()->btnClose->click();
        QVERIFY(!fForm->AlarmActive);
        fForm->ShowAlarm(Line({.ShowMessage = false}));
        // Shortening the display timer lets its expiry end the alarm quickly.
        fForm->VelAlert->Alerts().front()->tmrDisplay->setInterval(10);
        QTRY_VERIFY(!fForm->AlarmActive);
        QVERIFY(fForm->VelAlert->Alerts().empty());
    }

    void MonitorIsWokenSixTimes()
    {
        // The shortened interval lets every repeat run within the test. The first wake and nudge
        // happen at once, and when the timer stops the counts stand at 6 wakes and 2 nudges.
        fForm->tmrMonitorOn->setInterval(10);
        fForm->ShowAlarm(Line({.MonitorOn = true}));
        QCOMPARE(fDisplay->Wakes, 1);
        QCOMPARE(fDisplay->Nudges, 1);
        QTRY_VERIFY(!fForm->tmrMonitorOn->isActive());
        QCOMPARE(fDisplay->Wakes, 6);
        QCOMPARE(fDisplay->Nudges, 2);

        // Dismissing leaves the remaining ticks running.
        fForm->ShowAlarm(Line({.MonitorOn = true}));
        fForm->btnOK->click();
        // Twelve wakes means the second alarm ran its full six although OK was pressed.
        QTRY_COMPARE(fDisplay->Wakes, 12);
    }

    void VolumeIsRaisedAndAfterResumeTheOutputWoken()
    {
        // A resume 5 minutes earlier needs no nudge, so volume is set straight after the first
        // recorded call.
        fLastResume = Due - 5min;
        fForm->ShowAlarm(Line({.VolumeOn = true}));
        QCOMPARE(fDisplay->Nudges, 0);
        QCOMPARE(fCalls.mid(1, 3), QStringList({"SaveSystemVolume", "SetMute 0", "SetVolume 70"}));

        fForm->btnOK->click();
        // A resume 10 seconds earlier makes the form nudge the pointer once to wake the output.
        fLastResume = Due - 10s;
        fCalls.clear();
        fForm->ShowAlarm(Line({.VolumeOn = true}));
        QCOMPARE(fDisplay->Nudges, 1);
        // The sound and its volume wait for the output to come back, without holding up the window.
        QVERIFY(fForm->isVisible());
        QVERIFY(!fCalls.contains(QStringLiteral("SaveSystemVolume")));
        // Skipping the first two recorded calls, the volume calls and then the sound follow later,
        // while the window is already visible.
        QTRY_COMPARE(fCalls.mid(2, 4), QStringList({"SaveSystemVolume", "SetMute 0", "SetVolume 70",
                                                    "PlaySound Classic 1 1 0"}));
    }

    void FocusReturnsToTheWindowThatHadIt()
    {
        // The active window at the moment of showing is remembered so it can be activated again
        // afterwards.
        fDisplay->Active = 4242;
        fForm->ShowAlarm(Line({}));
        QCOMPARE(fForm->PrevForegroundWindow, DisplayServer::WindowId(4242));

        // The window's own activation is not remembered.
        fDisplay->Active = fForm->winId();
        // CheckForeground ignores the form's own winId. The check timer keeps running while the
        // window is shown.
        fForm->CheckForeground();
        QCOMPARE(fForm->PrevForegroundWindow, DisplayServer::WindowId(4242));
        QVERIFY(fForm->tmrCheckForeground->isActive());

        // OK activates the remembered window exactly once and stops the check timer.
        fForm->btnOK->click();
        QCOMPARE(fDisplay->Activated, std::vector<DisplayServer::WindowId>{4242});
        QVERIFY(!fForm->tmrCheckForeground->isActive());
    }

    void TextsFollowTheLanguage()
    {
        Lang().SetText(35, QStringLiteral("Schlummern"));
        Lang().SetText(15, QStringLiteral("Gut"));
        Lang().SetText(167, QStringLiteral("Überfällig"));
        fForm->ApplyLanguage();
        QCOMPARE(fForm->btnSnooze->text(), QStringLiteral("Schlummern"));
        QCOMPARE(fForm->btnOK->text(), QStringLiteral("Gut"));
        fClock.SetLocal(Due + 2min);
        fForm->ShowAlarm(Line({}));
        // The snooze caption adds the minutes to the translated word. The overdue note uses the
        // translation with its first letter in lower case.
        QCOMPARE(fForm->btnSnooze->text(), QStringLiteral("Schlummern (9 min.)"));
        QCOMPARE(fForm->lblOverdue->text(), QStringLiteral("02:00 überfällig"));
        // Clear keeps the German texts from reaching later tests.
        Lang().Clear();
    }

private:
    void Record(const QString& call) { fCalls << call; }

    TSettableClock fClock;
    std::unique_ptr<TFakeDisplayServer> fDisplay;
    std::unique_ptr<TWakeupForm> fForm;
    // Tests compare slices of this list by position, so the order of hook calls is part of what is
    // checked.
    QStringList fCalls;
    int fSnoozeSeconds = 540;
    // Stays at its zero value unless a test sets it.
    LocalSeconds fLastResume{};
};
} // namespace

QTEST_MAIN(TestWakeup)
#include "tst_wakeup.moc"
