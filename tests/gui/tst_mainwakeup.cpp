#include "FakePlatform.h"
#include "MainFormTestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/NextOccurrence.h"
#include "alarms/Scheduler.h"
#include "app/AppFrame.h"
#include "firing/Wakeup.h"
#include "sound/SoundPlayer.h"
#include "ui/Main.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace std::chrono;

namespace {

// The notification window as the main window drives it: due alarms, the snooze length from the
// settings, Cancel Snooze, and the caption clock.
class TestMainWakeup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitResources(); }

    void init()
    {
        fPlatform = std::make_unique<TFakePlatform>();
        // Monday 9 March 2026, 06:00: the weekday morning sample is due next.
        fPlatform->Clock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        fStart = fPlatform->Clock.Now();
        fDir = std::make_unique<QTemporaryDir>();
        fFrame = std::make_unique<TAppFrame>();
        fFrame->Initialize(fDir->path());
        fFrame->AppIni.Write(Setting::SnoozeTime, 120);
        fWakeup = MakeForm<TWakeupForm>(fPlatform->Clock, fPlatform->Screen);
        fForm = std::make_unique<TMainForm>(*fFrame, fPlatform->Platform);
        fForm->SetWakeupForm(fWakeup.get());
        // The editor takes each alarm as it was filled in.
        fForm->EditAlarm = [](TAlarmRecord&) { return true; };
        fForm->StartUp();
    }
    void cleanup()
    {
        fForm.reset();
        fWakeup.reset();
        fFrame.reset();
        fPlatform.reset();
    }

    void theDueAlarmIsPresented()
    {
        const int due = fForm->Schedule()->DueAlarmIndex();
        QVERIFY(due >= 0);
        const QString line = fForm->Schedule()->Alarms().Line(due);
        fPlatform->Clock.SetLocal(LocalAt(2026, 3, 9, 8, 0));
        fForm->Scheduler()->FireDueAlarm();
        QVERIFY(fWakeup->AlarmActive);
        QCOMPARE(fWakeup->AlarmLine, line);
        // The weekday sample turns the monitor on.
        QVERIFY(fPlatform->Screen.ScreenWakes > 0);
        QCOMPARE(fWakeup->btnSnooze->text(), QStringLiteral("Snooze (2 min.)"));
        QCOMPARE(fWakeup->tmrSnooze->interval(), 120 * 1000);
    }

    void cancelSnoozeShowsOnlyWhileASnoozeWaits()
    {
        QVERIFY(!fForm->actCancelSnooze->isVisible());
        QVERIFY(!fForm->miSnoozeSepr->isVisible());
        fWakeup->ShowAlarm(LineDueAtStart());
        fWakeup->btnSnooze->click();
        QVERIFY(fForm->actCancelSnooze->isVisible());
        QVERIFY(fForm->miSnoozeSepr->isVisible());

        fForm->actCancelSnooze->trigger();
        QVERIFY(!fWakeup->tmrSnooze->isActive());
        QVERIFY(!fForm->actCancelSnooze->isVisible());
        QVERIFY(!fForm->miSnoozeSepr->isVisible());
    }

    void enablingAnAlarmAnswersTheRingingOne()
    {
        fWakeup->ShowAlarm(LineDueAtStart());
        QVERIFY(fWakeup->AlarmActive);
        QVERIFY(fForm->Schedule()->SelectedIndex() >= 0);
        const bool enabled = fForm->actEnable->isChecked();
        fForm->actEnable->trigger();
        QVERIFY(!fWakeup->AlarmActive);
        QVERIFY(!fWakeup->isVisible());
        QCOMPARE(fForm->actEnable->isChecked(), !enabled);
    }

    void theCaptionClockTurnsTheWindowsTime()
    {
        fWakeup->ShowAlarm(LineDueAtStart());
        QCOMPARE(fWakeup->lblTime->text(), TimeToStr(fStart));
        fPlatform->Clock.SetLocal(fStart + 90s);
        QTRY_COMPARE_WITH_TIMEOUT(fWakeup->lblTime->text(), TimeToStr(fStart + 90s), 3000);
        QCOMPARE(fWakeup->lblOverdue->text(), QStringLiteral("01:30 overdue"));
    }

    // The caption shows the seconds: one quiet change of it per second that shows a new time,
    // none for a time it shows already, and no clock at all once the window is hidden.
    void theCaptionTurnsOncePerNewSecondAndRestsWhenHidden()
    {
        fForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(fForm.get()));
        QVERIFY(fForm->tmrCaption.isActive());
        QTRY_VERIFY(fForm->windowTitle().contains(
            QLocale().toString(QTime(6, 0), QStringLiteral("HH:mm:ss"))));
        const int changes = fPlatform->Screen.QuietChanges;
        fPlatform->Clock.SetLocal(fStart + 1s);
        QTRY_VERIFY_WITH_TIMEOUT(fForm->windowTitle().contains(QStringLiteral("06:00:01")), 3000);
        QCOMPARE(fPlatform->Screen.QuietChanges, changes + 1);
        QTest::qWait(2200);
        QCOMPARE(fPlatform->Screen.QuietChanges, changes + 1);
        fForm->hide();
        QVERIFY(!fForm->tmrCaption.isActive());
    }

    // Each icon object renders its own images into the process-wide pixmap cache, under keys
    // that no later icon asks for again: the tray keeps its icons for the life of the window.
    void firingsLeaveTheTrayWithTheIconItHad_data()
    {
        QTest::addColumn<bool>("bySchedule");
        QTest::addRow("alarms presented and answered") << false;
        QTest::addRow("alarms fired by the schedule and answered") << true;
    }
    void firingsLeaveTheTrayWithTheIconItHad()
    {
        QFETCH(bool, bySchedule);
        const qint64 icon = fForm->trayMain->icon().cacheKey();
        for (int i = 0; i < 5; ++i) {
            if (bySchedule)
                fForm->Scheduler()->FireDueAlarm();
            else
                fWakeup->ShowAlarm(LineDueAtStart());
            QVERIFY(fWakeup->AlarmActive);
            fWakeup->btnOK->click();
            QVERIFY(!fWakeup->AlarmActive);
            QCOMPARE(fForm->trayMain->icon().cacheKey(), icon);
        }
    }

    // An alarm clock must not drop an alarm the user set: every alarm due at the moment rings,
    // in list order, in the one window, with the first one's sound, and each moves on as a
    // firing moves it.
    void alarmsDueAtOneMomentAllRing_data()
    {
        // The alarms in list order, each "label kind": kind is once, daily, off (a disabled
        // one-time alarm) or skipped (a daily alarm whose occurrence at 07:00 is skipped).
        QTest::addColumn<QStringList>("alarms");
        QTest::addColumn<QStringList>("rung");
        QTest::addRow("two one-time alarms") << QStringList{"Medication once", "Wake up once"}
                                             << QStringList{"Medication", "Wake up"};
        QTest::addRow("a one-time alarm with a daily one")
            << QStringList{"Medication once", "Wake up daily"}
            << QStringList{"Medication", "Wake up"};
        QTest::addRow("three at once")
            << QStringList{"Medication once", "Wake up once", "Feed the cat daily"}
            << QStringList{"Medication", "Wake up", "Feed the cat"};
        QTest::addRow("a disabled one stays silent")
            << QStringList{"Medication off", "Wake up once", "Water the plants daily"}
            << QStringList{"Wake up", "Water the plants"};
        QTest::addRow("a skipped one stays silent")
            << QStringList{"Medication once", "Wake up skipped"} << QStringList{"Medication"};
    }
    void alarmsDueAtOneMomentAllRing()
    {
        QFETCH(QStringList, alarms);
        QFETCH(QStringList, rung);
        const LocalSeconds due = LocalAt(2026, 3, 9, 7, 0);
        QStringList labels;
        QStringList lines;
        for (const QString& sketch : alarms) {
            const QString kind = sketch.section(u' ', -1);
            TAlarmRecord alarm;
            alarm.Label = sketch.section(u' ', 0, -2);
            alarm.RepeatKind = kind == u"once" || kind == u"off" ? rkOneTime : rkDaily;
            alarm.Date = floor<days>(due);
            alarm.Time = due - floor<days>(due);
            alarm.Enabled = kind != u"off";
            alarm.SkipDateTime = kind == u"skipped" ? due : LocalSeconds{};
            alarm.Sound = SoundFile(alarm.Label);
            alarm.VolumeOn = false;
            labels << alarm.Label;
            lines << EncodeAlarmLine(alarm);
        }
        TAlarmSchedule& schedule = *fForm->Schedule();
        schedule.Alarms().ReplaceAll(lines);
        schedule.RefreshAlarms();
        QCOMPARE(schedule.Alarms().Lines(), lines); // the rows give the list's own order
        QCOMPARE(schedule.NextAlarms().front().Occurrence, due);

        fPlatform->Clock.SetLocal(due);
        fPlatform->Audio.Created.clear();
        QSignalSpy refreshed(fForm->Schedule(), &TAlarmSchedule::Refreshed);
        fForm->Scheduler()->FireDueAlarm();

        QStringList shown;
        for (const QString& label : rung)
            shown << TimeToStr(due) + QStringLiteral(" - ") + label;
        QCOMPARE(fWakeup->InfoText, shown.join(QStringLiteral("\r\n")));
        QVERIFY(fWakeup->isVisible());
        QCOMPARE(fPlatform->Audio.Created, QStringList{SoundFile(rung.front())});
        QCOMPARE(refreshed.size(), 1);

        QCOMPARE(schedule.Alarms().Count(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = schedule.Alarms().Line(int(i));
            const TAlarmRecord before = DecodeAlarmLine(lines.at(i), fPlatform->Clock);
            const TAlarmRecord after = DecodeAlarmLine(line, fPlatform->Clock);
            QCOMPARE(after.Label, labels.at(i));
            if (!rung.contains(after.Label)) {
                QCOMPARE(line, lines.at(i)); // untouched
                continue;
            }
            QCOMPARE(after.Enabled, before.RepeatKind != rkOneTime);
            QCOMPARE(after.SkipDateTime, LocalSeconds{});
            if (after.Enabled)
                QCOMPARE(NextOccurrenceOfLine(line, fPlatform->Clock), due + days(1));
        }
    }

    // The window of a due alarm is on screen before the settings file is written: with a long
    // list the write takes longer than the window. The list is saved once, right after.
    void theAlarmIsPaintedBeforeTheListIsSaved()
    {
        UseAlarmsDueAt(fStart + 1h, {QStringLiteral("Wake up")});
        fPlatform->Clock.SetLocal(fStart + 1h);
        const int writesBefore = fFrame->AppIni.FileWrites();
        int writesAtFirstPaint = -1;
        TEventWatch paints(*fWakeup, QEvent::Paint, [&] {
            if (writesAtFirstPaint < 0)
                writesAtFirstPaint = fFrame->AppIni.FileWrites();
        });
        fForm->Scheduler()->FireDueAlarm();
        QVERIFY(fWakeup->isVisible());
        QCOMPARE(fFrame->AppIni.FileWrites(), writesBefore);

        QTRY_COMPARE_WITH_TIMEOUT(fFrame->AppIni.FileWrites(), writesBefore + 1, 5000);
        QCOMPARE(writesAtFirstPaint, writesBefore);
        TAppIni saved;
        saved.SetFileName(fFrame->AppIni.FileName());
        const QStringList lines = saved.ReadList(QStringLiteral("Alarms"));
        QCOMPARE(lines.size(), 1);
        QVERIFY(!DecodeAlarmLine(lines.first(), fPlatform->Clock).Enabled);
        QTest::qWait(100);
        QCOMPARE(fFrame->AppIni.FileWrites(), writesBefore + 1);
    }

    // With a long list every write of the settings file costs a megabyte: a start that changes
    // nothing writes nothing, a stop (as on SIGTERM) writes at most once, a second one not at all.
    void aStartAndAStopWriteOnlyWhatChanged()
    {
        fFrame->AppIni.Write(Setting::TMainFormVisible, true);
        fForm->SaveState();
        fForm.reset();
        fWakeup.reset();

        TAppFrame frame;
        frame.Initialize(fDir->path());
        const std::unique_ptr<TWakeupForm> wakeup =
            MakeForm<TWakeupForm>(fPlatform->Clock, fPlatform->Screen);
        TMainForm form(frame, fPlatform->Platform);
        form.SetWakeupForm(wakeup.get());
        form.StartUp();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        QCOMPARE(frame.AppIni.FileWrites(), 0);

        form.SessionQueryEnd();
        const int stopWrites = frame.AppIni.FileWrites();
        QVERIFY2(stopWrites <= 1, qPrintable(QString::number(stopWrites)));
        form.SessionQueryEnd();
        QCOMPARE(frame.AppIni.FileWrites(), stopWrites);
        TAppIni saved;
        saved.SetFileName(frame.AppIni.FileName());
        QCOMPARE(saved.ReadList(QStringLiteral("Alarms")), form.Schedule()->Alarms().Lines());
    }

    // The sound of the alarm due next is made ready a few seconds before its time, and the
    // alarm starts that very stream; an alarm further off keeps nothing open meanwhile.
    void theNextAlarmsSoundIsReadyBeforeItIsDue()
    {
        const LocalSeconds due = fStart + 1h;
        UseAlarmsDueAt(due, {QStringLiteral("Wake up")});
        QVERIFY(fForm->tmrPrepareSound.isActive());
        QVERIFY(fForm->tmrPrepareSound.remainingTime() > 3'590'000);
        QCOMPARE(fForm->Sound()->PreparedSound(), QString());
        QVERIFY(fPlatform->Audio.Created.isEmpty());

        // Within the last seconds, any refresh (as the timer's) prepares at once.
        fPlatform->Clock.SetLocal(due - 2s);
        fForm->Schedule()->RefreshAlarms();
        QVERIFY(!fForm->tmrPrepareSound.isActive());
        QCOMPARE(fForm->Sound()->PreparedSound(), SoundFile(QStringLiteral("Wake up")));
        QCOMPARE(fPlatform->Audio.Created, QStringList{SoundFile(QStringLiteral("Wake up"))});

        fPlatform->Clock.SetLocal(due);
        fForm->Scheduler()->FireDueAlarm();
        QVERIFY(fWakeup->AlarmActive);
        QCOMPARE(fPlatform->Audio.Created.size(), 1);
        QVERIFY(fForm->Sound()->SoundPlaying());
        QCOMPARE(fForm->Sound()->PreparedSound(), QString());
    }

private:
    /// Calls back for each event of the type the object receives.
    class TEventWatch : public QObject
    {
    public:
        TEventWatch(QObject& watched, QEvent::Type type, std::function<void()> seen)
            : fType(type), fSeen(std::move(seen))
        {
            watched.installEventFilter(this);
        }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == fType)
                fSeen();
            return false;
        }

    private:
        QEvent::Type fType;
        std::function<void()> fSeen;
    };

    /// Replaces the list with one-time alarms due at the moment, each with a sound of its own.
    void UseAlarmsDueAt(LocalSeconds due, const QStringList& labels)
    {
        QStringList lines;
        for (const QString& label : labels) {
            TAlarmRecord alarm;
            alarm.Date = floor<days>(due);
            alarm.Time = due - floor<days>(due);
            alarm.RepeatKind = rkOneTime;
            alarm.Label = label;
            alarm.Sound = SoundFile(label);
            alarm.MonitorOn = false;
            alarm.VolumeOn = false;
            lines << EncodeAlarmLine(alarm);
        }
        fForm->Schedule()->Alarms().ReplaceAll(lines);
        fForm->Schedule()->RefreshAlarms();
    }

    QString SoundFile(const QString& label) const
    {
        const QString path =
            fDir->filePath(QString(label).replace(u' ', u'_') + QStringLiteral(".wav"));
        if (!QFile::exists(path))
            WriteFileBytes(path, QByteArray("RIFF"));
        return path;
    }

    QString LineDueAtStart() const
    {
        TAlarmRecord alarm;
        alarm.Time = fStart - floor<days>(fStart);
        alarm.Label = QStringLiteral("Wake up");
        return EncodeAlarmLine(alarm);
    }

    std::unique_ptr<TFakePlatform> fPlatform;
    LocalSeconds fStart{};
    std::unique_ptr<QTemporaryDir> fDir;
    std::unique_ptr<TAppFrame> fFrame;
    std::unique_ptr<TWakeupForm> fWakeup;
    std::unique_ptr<TMainForm> fForm;
};
} // namespace

QTEST_MAIN(TestMainWakeup)
#include "tst_mainwakeup.moc"
