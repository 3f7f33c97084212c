/*
 * Tests the main window as the receiver of messages from a second start of the program, and as the
 * watchdog that makes one of two instances started together give way. TInstance bundles one
 * instance's folder, frame, channel, fake platform, wakeup window and main form. Channels from the
 * shared fake hub stand for instances of one executable inside this process, while
 * CreateInstanceChannel makes a channel for a real path. Most tests hand a message straight to
 * aeMainMessage and then read the window, the alarm, the Add command, the timers and the settings
 * file. The tests that end an instance run last.
 */
#include "FakePlatform.h"
#include "MainFormTestSupport.h"
#include "alarms/AlarmLine.h"
#include "app/AppFrame.h"
#include "app/Handoff.h"
#include "firing/Wakeup.h"
#include "platform/InstanceChannelLinux.h"
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// One instance of the program inside the test: its own folder and settings, its main window,
// and the channel of the executable path it pretends to run from.
struct TInstance
{
    /// The channel comes from the hub of the executable, or is the real one of that path.
    explicit TInstance(std::unique_ptr<InstanceChannel> channel)
        : Channel(std::move(channel)), Platform(Channel.get())
    {
        // Dir and Frame are declared first, so the folder exists here. Channel is declared before
        // Platform, which the initializer list builds from Channel.get(); swapping those two
        // fields would read a channel not yet made.
        Frame.Initialize(Dir.path());
        // The wakeup window is made before the main form so that the form can be pointed at it.
        Wakeup = MakeForm<TWakeupForm>(Platform.Clock, Platform.Screen);
        Form = std::make_unique<TMainForm>(Frame, Platform.Platform);
        Form->SetWakeupForm(Wakeup.get());
        Form->EditAlarm = [](TAlarmRecord&) { return true; };
    }
    // The main form goes before the wakeup window it was given.
    ~TInstance()
    {
        Form.reset();
        Wakeup.reset();
    }
    /// Presents an alarm that leaves the test computer's volume and screen alone.
    void PresentAlarm()
    {
        TAlarmRecord alarm;
        alarm.Label = QStringLiteral("Wake up");
        Wakeup->ShowAlarm(EncodeAlarmLine(alarm));
    }
    QString IniValue(const QString& key) const
    {
        // Returns "(none)" when the key is absent, which the tests use to tell a key that was
        // never written from any stored value.
        return Frame.AppIni.ReadString(key, QStringLiteral("(none)"));
    }

    QTemporaryDir Dir;
    TAppFrame Frame;
    std::unique_ptr<InstanceChannel> Channel;
    TFakePlatform Platform;
    std::unique_ptr<TWakeupForm> Wakeup;
    std::unique_ptr<TMainForm> Form;
};

} // namespace

// Lets THandoffMessage serve as a QTest data column and pass through QFETCH.
Q_DECLARE_METATYPE(THandoffMessage)

// The main window as the receiver of the hand-off and as the watchdog against a twin.
class TestMainHandoff : public QObject
{
    Q_OBJECT

    QTemporaryDir fRuntime;
    // In the twin test, the first channel it hands out listens and the second does not.
    TFakeInstanceHub fHub;

private slots:
    void initTestCase()
    {
        InitResources();
        QVERIFY(fRuntime.isValid());
        // Set before any real channel is created, so anything those channels place in the runtime
        // folder lands in this temporary one.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fRuntime.path()));
    }

    // Rows: the message, whether the window should end up shown (which also ends the alarm), and
    // whether Add should run. PostedHandoffMessage gives a message its expected pair of
    // parameters. The rows that move the second parameter by one or set both to zero do nothing,
    // and neither does any other kind of message, including copied data.
    void messageActsOnTheWindow_data()
    {
        QTest::addColumn<THandoffMessage>("message");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("added");
        const auto posted = [](quint32 msg) { return PostedHandoffMessage(msg); };
        QTest::addRow("show ends a presented alarm and shows the hidden window")
            << posted(WM_INSTANCE_SHOW) << true << false;
        QTest::addRow("show without the pair does nothing")
            << THandoffMessage{WM_INSTANCE_SHOW, HANDOFF_WPARAM, HANDOFF_LPARAM + 1, 0, {}} << false
            << false;
        QTest::addRow("add alarm runs the Add command")
            << posted(WM_INSTANCE_ADDALARM) << false << true;
        QTest::addRow("add alarm without the pair does nothing")
            << THandoffMessage{WM_INSTANCE_ADDALARM, 0, 0, 0, {}} << false << false;
        QTest::addRow("add timer does nothing") << posted(WM_INSTANCE_ADDTIMER) << false << false;
        QTest::addRow("start does nothing") << posted(WM_INSTANCE_START) << false << false;
        QTest::addRow("stop does nothing") << posted(WM_INSTANCE_STOP) << false << false;
        QTest::addRow("reset does nothing") << posted(WM_INSTANCE_RESET) << false << false;
        QTest::addRow("the ics data does nothing")
            << THandoffMessage{WM_COPYDATA, 99, 0, COPYDATA_ICS, QByteArray("x\0\0", 3)} << false
            << false;
    }
    void messageActsOnTheWindow()
    {
        QFETCH(THandoffMessage, message);
        QFETCH(bool, shown);
        QFETCH(bool, added);
        // Each row gets a fresh instance with an alarm on screen, so "shown" can be read both from
        // the window and from the alarm having ended.
        TInstance instance(fHub.CreateChannel());
        instance.PresentAlarm();
        QVERIFY(instance.Wakeup->AlarmActive);
        QSignalSpy addCommand(instance.Form->actAdd, &QAction::triggered);
        instance.Form->aeMainMessage(message);
        QCOMPARE(instance.Form->isVisible(), shown);
        QCOMPARE(instance.Wakeup->AlarmActive, !shown);
        QCOMPARE(addCommand.size(), added ? 1 : 0);
        // Add also starts the timer that later brings the editor to the front.
        QCOMPARE(instance.Form->tmrBringAlarmFormToForeground.isActive(), added);
        // Showing the window writes "1" under its visibility key; otherwise the key stays
        // unwritten.
        QCOMPARE(instance.IniValue(QStringLiteral("TMainFormVisible")),
                 shown ? QStringLiteral("1") : QStringLiteral("(none)"));
    }

    void addAlarmBringsTheEditorToTheFrontSoonAfter()
    {
        TInstance instance(fHub.CreateChannel());
        // A plain dialog stands in for the editor, so the test can watch which window becomes
        // active.
        QDialog editor;
        instance.Form->AlarmForm = &editor;
        instance.Form->show();
        editor.show();
        instance.Form->activateWindow();
        // Activation goes through the window system and is not immediate, hence the waiting
        // compare.
        QTRY_COMPARE(QApplication::activeWindow(), instance.Form.get());
        instance.Form->aeMainMessage(PostedHandoffMessage(WM_INSTANCE_ADDALARM));
        // The editor becomes active only once the foreground timer has fired, so this check waits
        // too.
        QTRY_COMPARE(QApplication::activeWindow(), &editor);
    }

    void messagesArriveFromAnotherProcessOverTheChannel()
    {
        const QString executable = QStringLiteral("/opt/dawnbell/dawnbell");
        // Two real channels on the same path, as two starts of one executable: the first listens
        // and the second only sends.
        TInstance instance(CreateInstanceChannel(executable));
        QVERIFY(instance.Channel->Listening());
        QVERIFY(
            CreateInstanceChannel(executable)->Send(PostedHandoffMessage(WM_INSTANCE_SHOW), false));
        // Delivery runs through the event loop, so the check waits for it.
        QTRY_VERIFY(instance.Form->isVisible());
    }

    // The tests below end the program the way it ends for real, so they come last.

    void closeSavesTheState()
    {
        TInstance instance(fHub.CreateChannel());
        QCOMPARE(instance.IniValue(QStringLiteral("TMainFormLeft")), QStringLiteral("(none)"));
        // Closing through the message writes the window's position but leaves Frame.Closing false.
        instance.Form->aeMainMessage(PostedHandoffMessage(WM_INSTANCE_CLOSE));
        QVERIFY(instance.IniValue(QStringLiteral("TMainFormLeft")) != QStringLiteral("(none)"));
        QVERIFY(!instance.Frame.Closing);
    }

    void ofTwoStartedTogetherTheOneWithoutTheChannelGivesWay()
    {
        TInstance first(fHub.CreateChannel());
        TInstance twin(fHub.CreateChannel());
        QVERIFY(first.Channel->Listening());
        QVERIFY(!twin.Channel->Listening());
        first.Form->StartUp();
        twin.Form->StartUp();
        // The twin, which lacks the channel, checks every 2000 ms. Within 5 s it must have closed,
        // found the lower instance and stopped checking.
        QCOMPARE(twin.Form->tmrAnotherFirstForm.interval(), 2000);

        QTRY_VERIFY_WITH_TIMEOUT(twin.Frame.Closing, 5000);
        QVERIFY(twin.Frame.Handoff.LowerInstanceFound);
        QVERIFY(!twin.Form->tmrAnotherFirstForm.isActive());
        // The one that gives way saves nothing; the other is shown by the twin's message.
        QCOMPARE(twin.IniValue(QStringLiteral("TMainFormLeft")), QStringLiteral("(none)"));
        // Waited on, as the twin's message reaches the first instance only later.
        QTRY_VERIFY(first.Form->isVisible());
        // The holder of the channel has nothing left to watch for: its watchdog rests.
        QTRY_VERIFY_WITH_TIMEOUT(!first.Form->tmrAnotherFirstForm.isActive(), 5000);
        QVERIFY(!first.Frame.Closing);
    }
};

QTEST_MAIN(TestMainHandoff)
#include "tst_mainhandoff.moc"
