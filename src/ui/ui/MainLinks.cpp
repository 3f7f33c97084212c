// The main window's web links: the product's pages, the sibling product's, the review page and
// the online alarm clock, which is offered only where it serves the user's language.
#include "alarms/AlarmSchedule.h"
#include "alarms/NextOccurrence.h"
#include "app/AppFrame.h"
#include "desktop/Desktop.h"
#include "lang/VelLanguages.h"
#include "sound/SoundCatalogue.h"
#include "support/VelLibLog.h"
#include "support/VelLibWeb.h"
#include "ui/Alarm.h"
#include "ui/Main.h"

#include <QAction>
#include <QPushButton>

using namespace std::chrono;

void TMainForm::ConnectLinkCommands()
{
    const auto link = [this](QAction* action, TWebLink page) {
        connect(action, &QAction::triggered, this, [this, page] { OpenWebLink(page); });
    };
    link(actHomePage, TWebLink::HomePage);
    link(actHelp, TWebLink::Help);
    link(actDonate, TWebLink::Donate);
    link(actLarkspire, TWebLink::SiblingProduct);
    link(actRate, TWebLink::Rate);
    connect(actOpenWebsite, &QAction::triggered, this, &TMainForm::actOpenWebsiteExecute);
}

void TMainForm::ConnectAlarmFormLinks()
{
    TAlarmForm::TLinks& links = fAlarmForm->Links;
    links.OpenWakeTimersPage = [this] { OpenWebLink(TWebLink::WakeTimers); };
    links.OpenMoreInfo = [this] { OpenWebLink(TWebLink::MoreInfo); };
    links.OpenOnlineAlarmClock = [this](const TOnlineAlarmRequest& request) {
        OpenLink(OnlineAlarmLink(request.Time, request.Label, request.Sound, request.SoundLoop,
                                 IsLightTheme(), *fSoundCatalogue, Lang()));
    };
    links.OnlineAlarmClockAvailable = [this] { return fOnlineAlarmClockOffered; };
}

void TMainForm::OpenWebLink(TWebLink link)
{
    OpenLink(WebLinkAddress(link, fPlatform.Shell.StorePackaged(), Lang()));
}

void TMainForm::OpenLink(const QString& address)
{
    // An empty link (no online alarm clock for the language) opens nothing.
    if (!address.isEmpty())
        fPlatform.Shell.ShellOpen(address);
}

void TMainForm::ApplyOnlineAlarmClock()
{
    const TAppIni* ini = fFrame.AppIni.FileName().isEmpty() ? nullptr : &fFrame.AppIni;
    const TOnlineAlarmAnswer answer = OnlineAlarmClockAnswer(Lang(), ini);
    SetOnlineAlarmClockOffered(answer == TOnlineAlarmAnswer::Available);
    if (answer != TOnlineAlarmAnswer::AskSite || fOnlineAlarmClockAsking)
        return;
    // The site is asked once per installation. The window goes on meanwhile: with a dead
    // network the answer is a while in coming, and the command shows when it is yes.
    fOnlineAlarmClockAsking = true;
    const QPointer<TMainForm> window(this);
    fPlatform.Shell.FetchUrlText(OnlineAlarmCheckAddress(Lang()), [window](const QString& body) {
        if (!window)
            return;
        window->fOnlineAlarmClockAsking = false;
        if (!StoreOnlineAlarmAnswer(window->fFrame.AppIni, body))
            WriteLog(QStringLiteral("The online alarm clock is not offered"));
        window->ApplyOnlineAlarmClock();
    });
}

void TMainForm::SetOnlineAlarmClockOffered(bool offered)
{
    fOnlineAlarmClockOffered = offered;
    actOpenWebsite->setVisible(offered);
    tbSepr1->setVisible(offered);
    if (fAlarmForm)
        fAlarmForm->btnOpenWebsite->setVisible(offered);
    UpdateToolbarLayout();
}

void TMainForm::actOpenWebsiteExecute()
{
    const int index = fSchedule->SelectedIndex();
    if (index < 0)
        return;
    const QString line = fSchedule->Alarms().Line(index);
    const LocalSeconds now = NowToSecond(fClock);
    const LocalSeconds next = NextOccurrenceOfLine(line, fClock);
    const QString label = ReadLineLabel(line);
    // A day or more ahead, the site counts down to the moment; nearer, it rings at the time.
    if (next > now && next - now >= days(1)) {
        OpenLink(OnlineTimerLink(next, label, IsLightTheme(), Lang()));
        return;
    }
    const TimeOfDay time =
        next > now ? TimeOfDay(next - floor<days>(next)) : ReadLineTime(line, fClock);
    OpenLink(OnlineAlarmLink(time, label, ReadLineSound(line), ReadLineSoundLoop(line),
                             IsLightTheme(), *fSoundCatalogue, Lang()));
}
