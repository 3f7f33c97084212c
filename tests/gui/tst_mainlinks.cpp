/*
 * Checks the main window's and the editor's web links, and the single question to the online alarm
 * clock's host about whether to offer its command. Each test drives a TMainForm over a
 * TFakePlatform in a temporary data folder. THttpStub acts as a loopback proxy that records each
 * request head and answers yes, something else, or never. For the real request, the fake shell's
 * Fetch is routed to a TUrlFetcher so it passes through that proxy. init sets the clock and the
 * English language before each test, StartForm builds a fresh form that reads the settings again,
 * SetStored prewrites a kept answer, and Offered and Hidden check the three widgets that show the
 * command together.
 */
#include "FakePlatform.h"
#include "MainFormTestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "app/AppFrame.h"
#include "lang/VelLanguages.h"
#include "platform/UrlFetchLinux.h"
#include "support/VelLibWeb.h"
#include "ui/Alarm.h"
#include "ui/Main.h"

#include <QAction>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace std::chrono;

namespace {

/// The page the language names for the online alarm clock, on the host the program asks.
QString OnlineBase()
{
    // Built from WebSites() on every call, so the data rows, the expected request line and the
    // stub all agree with the host the program uses. A proxy request carries this full address in
    // its request line, as the test checks.
    return QStringLiteral("http://") + WebSites().OnlineAlarmHost + u'/';
}

/// A web proxy on the loopback that answers every request as told, or never: the program
/// reaches the online alarm clock's host through it, as through the user's proxy.
class THttpStub : public QObject
{
public:
    // Yes answers with the body "yes", Other answers with "maybe later", and Never records the
    // request but keeps the connection open without a reply.
    enum class TMode
    {
        Yes,
        Other,
        Never
    };

    // Listens on a free loopback port chosen by the system; the test reads that port through
    // Port() to build http_proxy.
    explicit THttpStub(TMode mode) : fMode(mode)
    {
        connect(&fServer, &QTcpServer::newConnection, this, &THttpStub::Accept);
        QVERIFY(fServer.listen(QHostAddress::LocalHost));
    }

    quint16 Port() const { return fServer.serverPort(); }

    /// Every request's head (request line and headers) as it came.
    QStringList Requests;

private:
    void Accept()
    {
        // A single newConnection signal can stand for several queued connections, so all of them
        // are taken; each socket deletes itself once the peer disconnects.
        while (QTcpSocket* socket = fServer.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Read(QTcpSocket* socket)
    {
        // Bytes may arrive in pieces, so each socket's bytes are gathered in fHeads until the
        // blank line that ends HTTP headers appears; any body is ignored.
        QByteArray& head = fHeads[socket];
        head += socket->readAll();
        if (!head.contains("\r\n\r\n"))
            return;
        // Only the part before the blank line is kept, so each entry holds the request line and
        // headers joined by CRLF, which the test searches for the User-Agent line.
        Requests << QString::fromLatin1(head.left(head.indexOf("\r\n\r\n")));
        // In Never mode the socket is left open and unanswered, so the client has to give up
        // through its own timeout.
        if (fMode == TMode::Never)
            return;
        const QByteArray body = fMode == TMode::Yes ? "yes" : "maybe later";
        // Content-Length and Connection: close tell the client where the body ends; for Yes the
        // length is 3.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                      "Content-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    TMode fMode;
    QTcpServer fServer;
    QHash<QTcpSocket*, QByteArray> fHeads;
};

} // namespace

// The web links of the main window and the editor, and the question to the online alarm
// clock's site whether to offer its command.
class TestMainLinks : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> fDir;
    std::unique_ptr<TFakePlatform> fPlatform;
    std::unique_ptr<TAppFrame> fFrame;
    std::unique_ptr<TMainForm> fForm;

    // The old form is dropped before the frame it refers to is replaced, and the settings are read
    // again from the same folder, so a second call acts as a restart with whatever the first run
    // stored.
    void StartForm()
    {
        fForm.reset();
        fFrame = std::make_unique<TAppFrame>();
        fFrame->Initialize(fDir->path());
        fForm = std::make_unique<TMainForm>(*fFrame, fPlatform->Platform);
        fForm->StartUp();
    }

    // Writes the answer into Data.ini before StartForm, so the form finds a kept answer and starts
    // no fetch.
    void SetStored(bool available)
    {
        TAppIni ini;
        ini.SetFileName(fDir->filePath(QStringLiteral("Data.ini")));
        ini.WriteBool(Setting::TMainFormInfo, available);
    }

    // Offered and Hidden both test all three widgets, so a half-shown state fails both. The editor
    // window is never shown here, so for its button the widget's own hidden flag is checked.
    bool Offered() const
    {
        return fForm->actOpenWebsite->isVisible() && fForm->tbSepr1->isVisible() &&
               !fForm->AlarmEditor()->btnOpenWebsite->isHidden();
    }
    bool Hidden() const
    {
        return !fForm->actOpenWebsite->isVisible() && !fForm->tbSepr1->isVisible() &&
               fForm->AlarmEditor()->btnOpenWebsite->isHidden();
    }

    /// Adds an alarm as the editor would store it and selects it.
    void AddAlarm(const std::function<void(TAlarmRecord&)>& fill)
    {
        // Called from within actAdd's trigger below, while fill is still alive; returning true
        // accepts the filled alarm as the editor would.
        fForm->EditAlarm = [&fill](TAlarmRecord& alarm) {
            fill(alarm);
            return true;
        };
        fForm->actAdd->trigger();
    }

private slots:
    void initTestCase()
    {
        InitResources();
        // The user's proxy, which the program's requests go through.
        qputenv("no_proxy", "");
        // With the lower-case no_proxy empty and the upper-case one removed, no host is excluded
        // from the proxy, so the request to the online host goes to whatever http_proxy a test
        // sets.
        qunsetenv("NO_PROXY");
    }

    void init()
    {
        // A fresh folder per test keeps stored answers from leaking between tests;
        // Sounds/Birds.mp3 gives the sound Birds, which the online link writes as sound=birds.
        fDir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(fDir->path()).mkpath(QStringLiteral("Sounds")));
        WriteFileBytes(fDir->filePath(QStringLiteral("Sounds/Birds.mp3")), "data");
        fPlatform = std::make_unique<TFakePlatform>();
        // Monday 9 March 2026, 06:00.
        fPlatform->Clock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        // The language is global, so it is rebuilt in every init and cleared in cleanup.
        // otherLanguagesAreNotAsked and withoutAnOnlinePageNothingOpens each change this setup and
        // see no question asked.
        Lang().Clear();
        Lang().Code = QStringLiteral("en");
        Lang().SetText(163, OnlineBase());
    }
    void cleanup()
    {
        // The form goes first because it holds references into the frame and the platform.
        fForm.reset();
        fFrame.reset();
        fPlatform.reset();
        Lang().Clear();
    }

    void theSiteIsAskedOnceWithoutWaiting_data()
    {
        // mode is kept as an int so the enum needs no metatype; available is the answer the form
        // must end up storing.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("available");
        QTest::addRow("the site says yes") << int(THttpStub::TMode::Yes) << true;
        QTest::addRow("the site says something else") << int(THttpStub::TMode::Other) << false;
        QTest::addRow("the site never answers") << int(THttpStub::TMode::Never) << false;
    }

    void theSiteIsAskedOnceWithoutWaiting()
    {
        QFETCH(int, mode);
        QFETCH(bool, available);
        THttpStub site{THttpStub::TMode(mode)};
        // Points the program's HTTP at this row's stub port; it is unset again at the end of the
        // test.
        qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(site.Port()));
        // A short timeout keeps the test short; the program's own is longer.
        TUrlFetcher fetcher(seconds(3));
        // The fake shell still records the address in Fetched, while the real fetcher sends the
        // request through the stub.
        fPlatform->Shell.Fetch = [&fetcher](const QString& address,
                                            std::function<void(const QString&)> done) {
            fetcher.FetchUrlText(address, std::move(done));
        };
        StartForm();
        // The window is up before the site answers; the site, served by this very thread, can
        // only see the request because nothing waits for it.
        QVERIFY(Hidden());
        // StartUp has started exactly one fetch, for the base address plus check-btn/.
        QCOMPARE(fPlatform->Shell.Fetched,
                 QStringList{OnlineBase() + QStringLiteral("check-btn/")});
        // QTRY keeps the event loop turning, which is what lets the stub on this same thread
        // accept the connection and read the request.
        QTRY_COMPARE_WITH_TIMEOUT(site.Requests.size(), 1, 30000);
        const QString request = site.Requests.first();
        QVERIFY2(request.startsWith(QStringLiteral("GET ") + OnlineBase() +
                                    QStringLiteral("check-btn/ ")),
                 qPrintable(request));
        QVERIFY2(
            request.contains(QStringLiteral("\r\nUser-Agent: Tockly\r\n"), Qt::CaseInsensitive),
            qPrintable(request));

        // In the Never row, the stored value appears only after the 3 s fetch timeout, and it is
        // false, as in the Other row.
        QTRY_VERIFY_WITH_TIMEOUT(fFrame->AppIni.ValueExists(Setting::TMainFormInfo), 30000);
        // The default !available makes a missing value fail the compare instead of passing by
        // accident.
        QCOMPARE(fFrame->AppIni.ReadBool(Setting::TMainFormInfo, !available), available);
        QVERIFY(available ? Offered() : Hidden());

        // The answer is kept: the next start asks nobody.
        fForm.reset();
        // Once Fetched is cleared, the restart must fetch nothing, and the stub must still count a
        // single request.
        fPlatform->Shell.Fetched.clear();
        StartForm();
        QVERIFY(fPlatform->Shell.Fetched.isEmpty());
        QVERIFY(available ? Offered() : Hidden());
        QCOMPARE(site.Requests.size(), 1);
        qunsetenv("http_proxy");
    }

    void aStoredAnswerAsksNobody_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addRow("stored no") << false;
        QTest::addRow("stored yes") << true;
    }

    void aStoredAnswerAsksNobody()
    {
        QFETCH(bool, available);
        // A kept yes or no decides the command at once, without any fetch.
        SetStored(available);
        StartForm();
        QVERIFY(fPlatform->Shell.Fetched.isEmpty());
        QVERIFY(available ? Offered() : Hidden());
    }

    void otherLanguagesAreNotAsked()
    {
        Lang().Code = QStringLiteral("de");
        StartForm();
        QVERIFY(fPlatform->Shell.Fetched.isEmpty());
        QVERIFY(Hidden());
    }

    void anAnswerAfterTheWindowWentIsDropped()
    {
        StartForm();
        // The fake holds the callback of the unanswered fetch; answering it after the form is gone
        // must store nothing.
        QVERIFY(fPlatform->Shell.PendingFetch);
        const auto answer = fPlatform->Shell.PendingFetch;
        fForm.reset();
        answer(QStringLiteral("yes"));
        QVERIFY(!fFrame->AppIni.ValueExists(Setting::TMainFormInfo));
    }

    void aLanguageSwitchWhileAskingAsksOnce()
    {
        StartForm();
        // Applying the language again while the question is pending must not start a second fetch,
        // and the pending answer must still reach the form.
        fForm->ApplyLanguage();
        QCOMPARE(fPlatform->Shell.Fetched.size(), 1);
        fPlatform->Shell.PendingFetch(QStringLiteral("yes"));
        QVERIFY(Offered());
    }

    void linkCommandsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("packaged");
        QTest::addColumn<QString>("address");
        // The expected addresses come from WebSites(); with Packaged set, the help address ends in
        // ?app.
        const QString product = QStringLiteral("https://") + WebSites().ProductHost + u'/';
        const QString sibling = QStringLiteral("https://") + WebSites().SiblingHost + u'/';
        QTest::addRow("home page") << QStringLiteral("actHomePage") << false << product;
        QTest::addRow("help, packaged")
            << QStringLiteral("actHelp") << true << product + QStringLiteral("alarmclock/?app");
        QTest::addRow("donate") << QStringLiteral("actDonate") << false
                                << product + QStringLiteral("donate/");
        QTest::addRow("sibling product") << QStringLiteral("actLarkspire") << false
                                         << sibling + QStringLiteral("advanced-alarm-clock/");
        QTest::addRow("rate, packaged")
            << QStringLiteral("actRate") << true << WebSites().ReviewAddress;
    }

    void linkCommandsOpenTheirPages()
    {
        QFETCH(QString, command);
        QFETCH(bool, packaged);
        QFETCH(QString, address);
        fPlatform->Shell.Packaged = packaged;
        // A kept no keeps the online command hidden and the site unasked, so Opened holds only the
        // link's own page.
        SetStored(false);
        StartForm();
        // Maps the row's name to its action; any name not listed falls through to actLarkspire.
        QAction* action = command == QLatin1String("actHomePage") ? fForm->actHomePage
                          : command == QLatin1String("actHelp")   ? fForm->actHelp
                          : command == QLatin1String("actDonate") ? fForm->actDonate
                          : command == QLatin1String("actRate")   ? fForm->actRate
                                                                  : fForm->actLarkspire;
        action->trigger();
        QCOMPARE(fPlatform->Shell.Opened, QStringList{address});
    }

    void theEditorsLinksOpenTheirPages()
    {
        // With this text set to "$19", both editor pages end in hlang=19, and, with Packaged set,
        // the help page also ends in &app.
        Lang().SetText(1001, QStringLiteral("$19"));
        fPlatform->Shell.Packaged = true;
        SetStored(true);
        StartForm();
        TAlarmForm* editor = fForm->AlarmEditor();
        editor->Links.OpenWakeTimersPage();
        editor->Links.OpenMoreInfo();
        QCOMPARE(fPlatform->Shell.Opened,
                 (QStringList{QStringLiteral("https://") + WebSites().ProductHost +
                                  QStringLiteral("/waketimers/?hlang=19"),
                              QStringLiteral("https://") + WebSites().SiblingHost +
                                  QStringLiteral("/help/alarms/?hlang=19&app")}));
        fPlatform->Shell.Opened.clear();
        // The request has time 07:05, sound Birds and loop set: the space in the title becomes +,
        // the sound name is lower-cased, loop true becomes loop=1, and theme=0 matches the light
        // rows below.
        editor->Links.OpenOnlineAlarmClock(TOnlineAlarmRequest{
            hours(7) + minutes(5), QStringLiteral("Wake up"), QStringLiteral("Birds"), true});
        QCOMPARE(
            fPlatform->Shell.Opened,
            QStringList{OnlineBase() +
                        QStringLiteral("#time=07:05&title=Wake+up&sound=birds&loop=1&theme=0")});
    }

    void theOnlineCommandRingsOrCountsDown_data()
    {
        QTest::addColumn<int>("daysAhead");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("link");
        // At 06:00 on 9 March, an alarm at 07:05 the same day opens the ringing page, while one
        // two days ahead opens the countdown for 2026-03-11T07:05:00. The label A/B is encoded as
        // A%2FB in the fragment, the plain label Trip goes into the path, and light gives theme=0
        // where dark gives theme=1.
        QTest::addRow("later today: the alarm rings at its time")
            << 0 << QStringLiteral("Wake up") << true
            << QStringLiteral("#time=07:05&title=Wake+up&sound=birds&loop=1&theme=0");
        QTest::addRow("two days ahead with a slash: the timer with the date in the fragment")
            << 2 << QStringLiteral("A/B") << true
            << QStringLiteral("timer/#date=2026-03-11T07:05:00&title=A%2FB&theme=0");
        QTest::addRow("two days ahead: the timer with the label in the path")
            << 2 << QStringLiteral("Trip") << false
            << QStringLiteral("timer/Trip/2026-03-11T07:05:00/#theme=1");
    }

    void theOnlineCommandRingsOrCountsDown()
    {
        QFETCH(int, daysAhead);
        QFETCH(QString, label);
        QFETCH(bool, light);
        QFETCH(QString, link);
        SetStored(true);
        StartForm();
        fForm->SetLightTheme(light);
        AddAlarm([&](TAlarmRecord& alarm) {
            alarm.RepeatKind = rkOneTime;
            // Days are counted from Monday 9 March, so 2 is Wednesday 11 March, the date in the
            // expected timer links.
            alarm.Date = LocalAt(2026, 3, 9 + unsigned(daysAhead));
            alarm.Time = hours(7) + minutes(5);
            alarm.Label = label;
            alarm.Sound = QStringLiteral("Birds");
            alarm.SoundLoop = true;
        });
        // Confirms that the selected line is the added alarm, whose label the command's link
        // carries.
        QCOMPARE(
            ReadLineLabel(fForm->Schedule()->Alarms().Line(fForm->Schedule()->SelectedIndex())),
            label);
        QVERIFY(fForm->actOpenWebsite->isEnabled());
        fForm->actOpenWebsite->trigger();
        QCOMPARE(fPlatform->Shell.Opened, QStringList{OnlineBase() + link});
    }

    void withoutAnOnlinePageNothingOpens()
    {
        // Clearing drops the English setup that init built, so the command stays hidden, and even
        // a direct request with empty fields opens nothing.
        Lang().Clear();
        StartForm();
        QVERIFY(Hidden());
        fForm->AlarmEditor()->Links.OpenOnlineAlarmClock(TOnlineAlarmRequest{});
        QVERIFY(fPlatform->Shell.Opened.isEmpty());
    }
};

QTEST_MAIN(TestMainLinks)
#include "tst_mainlinks.moc"
