/*
 * Tests the start-up handoff between a second start and a running instance. ReadHandoffSwitches
 * fills a TAppFrame from the command line. HandoffMessageFor turns that frame into one
 * THandoffMessage, and FindRunningInstances sends the message over an InstanceChannel and records
 * what it found. On the receiving side, HandoffActionFor maps a message to an action.
 * GetCmdLineValue's parsing of switch values is checked separately.
 */
#include "app/AppFrame.h"
#include "app/Handoff.h"
#include "app/InstanceChannel.h"
#include "support/VelLib.h"

#include <QTest>
#include <vector>

namespace {

// Stands in for the running instance: records what was handed to it.
class TFakeInstanceChannel : public InstanceChannel
{
public:
    bool Listen(Receiver) override { return false; }
    bool Listening() const override { return false; }
    // Records each message with its wait flag; the return value stands for whether a running
    // instance took the message.
    bool Send(const THandoffMessage& message, bool wait) override
    {
        Sent.push_back({message, wait});
        return InstanceRuns;
    }
    QString Unavailable() override { return {}; }

    struct TSent
    {
        THandoffMessage Message;
        bool Wait = false;
    };
    bool InstanceRuns = false;
    std::vector<TSent> Sent;
};

// Builds the expected ICS payload: each UTF-16 code unit with its low byte first, then a single
// zero byte.
QByteArray Utf16WithOneTerminatorByte(const QString& text)
{
    QByteArray bytes;
    for (const QChar unit : text) {
        bytes.append(char(unit.unicode() & 0xFF));
        bytes.append(char(unit.unicode() >> 8));
    }
    bytes.append('\0');
    return bytes;
}

} // namespace

// Registered so THandoffMessage can be a QTest data column.
Q_DECLARE_METATYPE(THandoffMessage)

// The command line a second start reads, the message it hands over, and what the running
// instance makes of a message.
class TestHandoff : public QObject
{
    Q_OBJECT

private slots:
    void cmdLineValue_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("value");
        const QString absent = QStringLiteral("(default)");
        QTest::addRow("the following parameter is the argument") << QStringList{"-ICS", "x"} << "x";
        QTest::addRow("the name in any letter case") << QStringList{"/iCs", "x"} << "x";
        QTest::addRow("after other parameters") << QStringList{"-autorun", "-ICS", "x"} << "x";
        // Given both forms, the /ICS value is the one returned.
        QTest::addRow("a slash switch wins over a dash switch")
            << QStringList{"-ICS", "a", "/ICS", "b"} << "b";
        QTest::addRow("a quoted parameter keeps its blanks")
            << QStringList{"-ICS", "a b  c"} << "a b  c";
        QTest::addRow("only the next parameter counts") << QStringList{"-ICS", "x", "y"} << "x";
        // Within a parameter, text inside quotes is kept and the closing quote ends the value, so
        // "\"a\"b" gives a.
        QTest::addRow("a quote inside a parameter ends the argument")
            << QStringList{"-ICS", "\"a\"b"} << "a";
        QTest::addRow("a quote opened and never closed gives an empty text")
            << QStringList{"-ICS", "\"abc"} << QString();
        QTest::addRow("no parameter after the switch gives the default")
            << QStringList{"-ICS"} << absent;
        QTest::addRow("no switch gives the default") << QStringList{"x", "y"} << absent;
        // The switch has to be a whole parameter; a glued value does not count as the switch.
        QTest::addRow("a value glued with a colon is not the switch")
            << QStringList{"-ICS:x", "y"} << absent;
        QTest::addRow("a value glued without a separator is not the switch")
            << QStringList{"-ICSx", "y"} << absent;
        QTest::addRow("a path that contains the name is not the switch")
            << QStringList{"-ICS", "/tmp/ics/cal.ics"} << "/tmp/ics/cal.ics";
        QTest::addRow("a path before the switch is not the switch")
            << QStringList{"/home/ics", "-ICS", "x"} << "x";
    }
    void cmdLineValue()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, value);
        QCOMPARE(GetCmdLineValue(arguments, QStringLiteral("ICS"), QStringLiteral("(default)")),
                 value);
    }

    void messageForTheSwitches_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("closing");
        QTest::addColumn<bool>("uninstall");
        QTest::addColumn<quint32>("msg");
        // Show is the message when no switch asks for anything else.
        const quint32 show = WM_INSTANCE_SHOW;
        QTest::addRow("a plain start shows the running instance")
            << QStringList{} << false << false << show;
        QTest::addRow("the autostart argument is no switch")
            << QStringList{"-autorun"} << false << false << show;
        QTest::addRow("close") << QStringList{"-CLOSE"} << true << false
                               << quint32(WM_INSTANCE_CLOSE);
        QTest::addRow("add alarm with a slash in any case")
            << QStringList{"/AddAlarm"} << false << false << quint32(WM_INSTANCE_ADDALARM);
        QTest::addRow("add timer")
            << QStringList{"-addtimer"} << false << false << quint32(WM_INSTANCE_ADDTIMER);
        QTest::addRow("start") << QStringList{"-START"} << false << false
                               << quint32(WM_INSTANCE_START);
        QTest::addRow("stop") << QStringList{"-STOP"} << false << false
                              << quint32(WM_INSTANCE_STOP);
        QTest::addRow("reset") << QStringList{"-RESET"} << false << false
                               << quint32(WM_INSTANCE_RESET);
        // When several switches are given, one message is chosen by rank: close over add alarm,
        // add alarm over start, reset over the ICS data.
        QTest::addRow("close comes before add alarm")
            << QStringList{"-ADDALARM", "-CLOSE"} << true << false << quint32(WM_INSTANCE_CLOSE);
        QTest::addRow("add alarm comes before start") << QStringList{"-START", "-ADDALARM"} << false
                                                      << false << quint32(WM_INSTANCE_ADDALARM);
        QTest::addRow("reset comes before the ics data")
            << QStringList{"-ICS", "x", "-RESET"} << false << false << quint32(WM_INSTANCE_RESET);
        QTest::addRow("a switch glued to a value is no switch")
            << QStringList{"-CLOSE:1"} << false << false << show;
        // Uninstall only sets a flag in the frame; the message stays show.
        QTest::addRow("uninstall is read and the start goes on")
            << QStringList{"-UNINSTALL"} << false << true << show;
    }
    void messageForTheSwitches()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, closing);
        QFETCH(bool, uninstall);
        QFETCH(quint32, msg);
        TAppFrame frame;
        ReadHandoffSwitches(frame, arguments);
        QCOMPARE(frame.Closing, closing);
        QCOMPARE(frame.Handoff.Uninstall, uninstall);
        // Messages without data carry the fixed parameter pair and no payload, so the sender
        // number 4321 does not appear in them.
        QCOMPARE(HandoffMessageFor(frame, 4321),
                 (THandoffMessage{msg, HANDOFF_WPARAM, HANDOFF_LPARAM, 0, {}}));
    }

    void icsDataMessage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("text");
        QTest::addRow("a plain argument") << QStringList{"-ICS", "ab"} << "ab";
        QTest::addRow("a quoted argument with blanks and non-Latin letters")
            << QStringList{"/ics", "Zoë’s € day"} << QStringLiteral("Zoë’s € day");
        QTest::addRow("no argument gives the empty text") << QStringList{"-ICS"} << QString();
    }
    void icsDataMessage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, text);
        TAppFrame frame;
        ReadHandoffSwitches(frame, arguments);
        QVERIFY(frame.Handoff.Ics);
        QCOMPARE(frame.Handoff.IcsValue, text);
        const THandoffMessage message = HandoffMessageFor(frame, 4321);
        // The ICS message carries the sender number 4321 as its first parameter, 0 as its second,
        // the COPYDATA_ICS tag and the text as payload.
        QCOMPARE(message, (THandoffMessage{WM_COPYDATA, 4321, 0, COPYDATA_ICS,
                                           Utf16WithOneTerminatorByte(text)}));
        // One byte more than the text, one less than the text with its two-byte terminator.
        QCOMPARE(message.Data.size(), 2 * text.size() + 1);
    }

    void search_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("instanceRuns");
        QTest::addColumn<bool>("mainWindowExists");
        QTest::addColumn<bool>("lowerFound");
        QTest::addColumn<bool>("wait");
        QTest::addRow("nothing runs") << QStringList{} << false << false << false << false;
        QTest::addRow("a running instance is found at start")
            << QStringList{} << true << false << false << false;
        // Only when the main window already exists is the running instance recorded as the lower
        // one to give way to.
        QTest::addRow("a running instance found by the watchdog is the one to give way to")
            << QStringList{} << true << true << true << false;
        QTest::addRow("the data message waits for the running instance")
            << QStringList{"-ICS", "x"} << true << false << false << true;
    }
    void search()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, instanceRuns);
        QFETCH(bool, mainWindowExists);
        QFETCH(bool, lowerFound);
        QFETCH(bool, wait);
        TAppFrame frame;
        ReadHandoffSwitches(frame, arguments);
        // The flag starts at the opposite value, so the test shows that FindRunningInstances
        // writes it both ways.
        frame.Handoff.InstanceFound = !instanceRuns;
        TFakeInstanceChannel channel;
        channel.InstanceRuns = instanceRuns;
        QCOMPARE(FindRunningInstances(frame, channel, mainWindowExists), instanceRuns);
        QCOMPARE(frame.Handoff.InstanceFound, instanceRuns);
        QCOMPARE(frame.Handoff.LowerInstanceFound, lowerFound);
        // Exactly one message is sent, whether or not an instance answers.
        QCOMPARE(channel.Sent.size(), size_t(1));
        QCOMPARE(channel.Sent.front().Message,
                 HandoffMessageFor(frame, quint32(QCoreApplication::applicationPid())));
        // Only the data message waits for the running instance.
        QCOMPARE(channel.Sent.front().Wait, wait);
    }

    void receiverAction_data()
    {
        QTest::addColumn<THandoffMessage>("message");
        QTest::addColumn<int>("action");
        const auto posted = [](quint32 msg) { return PostedHandoffMessage(msg); };
        const int none = int(THandoffAction::None);
        QTest::addRow("show") << posted(WM_INSTANCE_SHOW) << int(THandoffAction::Show);
        QTest::addRow("close") << posted(WM_INSTANCE_CLOSE) << int(THandoffAction::Close);
        QTest::addRow("add alarm") << posted(WM_INSTANCE_ADDALARM) << int(THandoffAction::AddAlarm);
        // The receiver turns only show, close and add alarm into actions; every other posted
        // message gives None.
        QTest::addRow("add timer is ignored") << posted(WM_INSTANCE_ADDTIMER) << none;
        QTest::addRow("start is ignored") << posted(WM_INSTANCE_START) << none;
        QTest::addRow("stop is ignored") << posted(WM_INSTANCE_STOP) << none;
        QTest::addRow("reset is ignored") << posted(WM_INSTANCE_RESET) << none;
        QTest::addRow("the ics data is ignored")
            << THandoffMessage{WM_COPYDATA, HANDOFF_WPARAM, HANDOFF_LPARAM, COPYDATA_ICS,
                               QByteArray("x\0", 3)}
            << none;
        QTest::addRow("an unknown number with the pair is ignored") << posted(1400) << none;
        // The receiver acts only when both parameters match the fixed pair, in order; the rows
        // below change one of them or swap them.
        QTest::addRow("show with a wrong first parameter is ignored")
            << THandoffMessage{WM_INSTANCE_SHOW, HANDOFF_WPARAM + 1, HANDOFF_LPARAM, 0, {}} << none;
        QTest::addRow("close with a wrong second parameter is ignored")
            << THandoffMessage{WM_INSTANCE_CLOSE, HANDOFF_WPARAM, 0, 0, {}} << none;
        QTest::addRow("close with the pair swapped is ignored")
            << THandoffMessage{WM_INSTANCE_CLOSE, HANDOFF_LPARAM, HANDOFF_WPARAM, 0, {}} << none;
    }
    void receiverAction()
    {
        QFETCH(THandoffMessage, message);
        QFETCH(int, action);
        QCOMPARE(int(HandoffActionFor(message)), action);
    }
};

QTEST_GUILESS_MAIN(TestHandoff)
#include "tst_handoff.moc"
