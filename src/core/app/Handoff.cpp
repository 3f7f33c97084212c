#include "app/Handoff.h"

#include "app/AppFrame.h"
#include "app/InstanceChannel.h"
#include "support/VelLib.h"

#include <unistd.h>

void ReadHandoffSwitches(TAppFrame& frame, const QStringList& arguments)
{
    THandoff& handoff = frame.Handoff;
    frame.Closing = FindCmdLineSwitch(arguments, QStringLiteral("CLOSE"));
    handoff.AddAlarm = FindCmdLineSwitch(arguments, QStringLiteral("ADDALARM"));
    handoff.AddTimer = FindCmdLineSwitch(arguments, QStringLiteral("ADDTIMER"));
    handoff.Start = FindCmdLineSwitch(arguments, QStringLiteral("START"));
    handoff.Stop = FindCmdLineSwitch(arguments, QStringLiteral("STOP"));
    handoff.Reset = FindCmdLineSwitch(arguments, QStringLiteral("RESET"));
    handoff.Ics = FindCmdLineSwitch(arguments, QStringLiteral("ICS"));
    if (handoff.Ics)
        handoff.IcsValue = GetCmdLineValue(arguments, QStringLiteral("ICS"), QString());
    handoff.Uninstall = FindCmdLineSwitch(arguments, QStringLiteral("UNINSTALL"));
}

THandoffMessage PostedHandoffMessage(quint32 msg)
{
    return THandoffMessage{msg, HANDOFF_WPARAM, HANDOFF_LPARAM, 0, {}};
}

THandoffMessage HandoffMessageFor(const TAppFrame& frame, quint32 senderId)
{
    const THandoff& handoff = frame.Handoff;
    if (frame.Closing)
        return PostedHandoffMessage(WM_INSTANCE_CLOSE);
    if (handoff.AddAlarm)
        return PostedHandoffMessage(WM_INSTANCE_ADDALARM);
    if (handoff.AddTimer)
        return PostedHandoffMessage(WM_INSTANCE_ADDTIMER);
    if (handoff.Start)
        return PostedHandoffMessage(WM_INSTANCE_START);
    if (handoff.Stop)
        return PostedHandoffMessage(WM_INSTANCE_STOP);
    if (handoff.Reset)
        return PostedHandoffMessage(WM_INSTANCE_RESET);
    if (handoff.Ics) {
        // The text in UTF-16 and one byte of its terminator: the byte count receivers of this
        // message have always been given.
        QByteArray data;
        data.reserve(handoff.IcsValue.size() * 2 + 1);
        for (const QChar unit : handoff.IcsValue) {
            data.append(char(unit.unicode() & 0xFF));
            data.append(char(unit.unicode() >> 8));
        }
        data.append('\0');
        return THandoffMessage{WM_COPYDATA, senderId, 0, COPYDATA_ICS, data};
    }
    return PostedHandoffMessage(WM_INSTANCE_SHOW);
}

bool FindRunningInstances(TAppFrame& frame, InstanceChannel& channel, bool mainWindowExists)
{
    THandoff& handoff = frame.Handoff;
    handoff.InstanceFound = false;
    const THandoffMessage message = HandoffMessageFor(frame, quint32(::getpid()));
    // Only the data message waits for the running instance; the others are posted.
    if (channel.Send(message, message.Msg == WM_COPYDATA)) {
        if (mainWindowExists)
            handoff.LowerInstanceFound = true;
        handoff.InstanceFound = true;
    }
    return handoff.InstanceFound;
}

THandoffAction HandoffActionFor(const THandoffMessage& message)
{
    if (message.WParam != HANDOFF_WPARAM || message.LParam != HANDOFF_LPARAM)
        return THandoffAction::None;
    switch (message.Msg) {
    case WM_INSTANCE_SHOW:
        return THandoffAction::Show;
    case WM_INSTANCE_CLOSE:
        return THandoffAction::Close;
    case WM_INSTANCE_ADDALARM:
        return THandoffAction::AddAlarm;
    default:
        // "ADDTIMER", "START", "STOP", "RESET" and the "ICS" data are sent by design and have
        // no action here.
        return THandoffAction::None;
    }
}
