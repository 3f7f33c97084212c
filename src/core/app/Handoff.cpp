/*
 * Reads the hand-off switches from the command line, picks the one message a second start sends,
 * and converts messages to and from the byte frames that travel between instances.
 * ReadHandoffSwitches fills the frame's THandoff, and HandoffMessageFor then chooses a message by
 * a fixed priority. FindRunningInstances sends that message through the channel and records
 * whether an instance took it. On the receiving side, DecodeHandoffFrame rebuilds the message from
 * the bytes read so far, and HandoffActionFor maps it to an action. A frame is the magic, six
 * little-endian 32-bit numbers (flags, message, two parameters, data kind, data size), then the
 * data.
 */
#include "app/Handoff.h"

#include "app/AppFrame.h"
#include "app/InstanceChannel.h"
#include "support/VelLib.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <unistd.h>

namespace {

// Every frame starts with these four bytes, so that a stranger's bytes are told apart at once.
constexpr std::array<char, 4> FrameMagic{'D', 'B', 'H', '1'};
// Bit 0 of the flags word; the decoder ignores the other bits.
constexpr quint32 FlagWantsAnswer = 1;

// The byte order is fixed to little-endian whatever the host, so both ends agree: 1 is written as
// 01 00 00 00.
void PutUInt32(QByteArray& bytes, quint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

// The caller must make sure that four bytes exist at position. DecodeHandoffFrame reads up to
// offset 24 only after checking the 28-byte header.
quint32 GetUInt32(const QByteArray& bytes, qsizetype position)
{
    return qFromLittleEndian<quint32>(bytes.constData() + position);
}

} // namespace

void ReadHandoffSwitches(TAppFrame& frame, const QStringList& arguments)
{
    THandoff& handoff = frame.Handoff;
    // "CLOSE" goes to the frame's Closing, not into THandoff.
    frame.Closing = FindCmdLineSwitch(arguments, QStringLiteral("CLOSE"));
    handoff.AddAlarm = FindCmdLineSwitch(arguments, QStringLiteral("ADDALARM"));
    handoff.AddTimer = FindCmdLineSwitch(arguments, QStringLiteral("ADDTIMER"));
    handoff.Start = FindCmdLineSwitch(arguments, QStringLiteral("START"));
    handoff.Stop = FindCmdLineSwitch(arguments, QStringLiteral("STOP"));
    handoff.Reset = FindCmdLineSwitch(arguments, QStringLiteral("RESET"));
    handoff.Ics = FindCmdLineSwitch(arguments, QStringLiteral("ICS"));
    // The value is read only when the switch is present, so IcsValue otherwise stays empty.
    if (handoff.Ics)
        handoff.IcsValue = GetCmdLineValue(arguments, QStringLiteral("ICS"), QString());
    handoff.Uninstall = FindCmdLineSwitch(arguments, QStringLiteral("UNINSTALL"));
}

bool HelpRequested(const QStringList& arguments)
{
    // "--help" must match an argument exactly; the other three forms go through FindCmdLineSwitch.
    return arguments.contains(QStringLiteral("--help")) ||
           FindCmdLineSwitch(arguments, QStringLiteral("help")) ||
           FindCmdLineSwitch(arguments, QStringLiteral("h")) ||
           FindCmdLineSwitch(arguments, QStringLiteral("?"));
}

QString CommandLineHelp(const TAppFrame& frame)
{
    // The folders filled in come from this copy's layout, so a portable copy shows its own folder.
    return QStringLiteral(
               "Usage: dawnbell [SWITCH]...\n"
               "%1 %2, an alarm clock in the system tray. While it runs, another start hands its\n"
               "switch to the running copy and ends.\n"
               "\n"
               "  -ADDALARM     open the editor for a new alarm\n"
               "  -CLOSE        close the running copy\n"
               "  -DEBUG        write a diagnostic log, Log.txt, in %3\n"
               "  -UNINSTALL    remove the entry that starts the program at login, then start\n"
               "  -autorun      the start at login (the autostart entry adds it)\n"
               "  -ADDTIMER, -START, -STOP, -RESET, -ICS VALUE\n"
               "                handed to the running copy, which takes no action on them\n"
               "  --help        print this text and end\n"
               "\n"
               "Switches begin with \"-\" or \"/\" and are not case-sensitive.\n"
               "Settings and alarms: %4\n")
        .arg(ProductName(), GetFileVersionText(), frame.Paths.LogFolder, frame.Paths.SettingsFile);
}

THandoffMessage PostedHandoffMessage(quint32 msg)
{
    // Posted messages carry no data: the data kind is 0 and the data is empty.
    return THandoffMessage{msg, HANDOFF_WPARAM, HANDOFF_LPARAM, 0, {}};
}

THandoffMessage HandoffMessageFor(const TAppFrame& frame, quint32 senderId)
{
    const THandoff& handoff = frame.Handoff;
    // The checks run in priority order, so "-ADDALARM -CLOSE" sends only the close message.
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
        // Each UTF-16 unit is written low byte first: "ab" becomes 61 00 62 00, and the terminator
        // byte follows, five bytes in all.
        for (const QChar unit : handoff.IcsValue) {
            data.append(char(unit.unicode() & 0xFF));
            data.append(char(unit.unicode() >> 8));
        }
        data.append('\0');
        // WParam carries the sender's id and LParam is 0, so the pair check in HandoffActionFor
        // gives None for this message.
        return THandoffMessage{WM_COPYDATA, senderId, 0, COPYDATA_ICS, data};
    }
    // With no switch set, a second start only brings the running instance forward.
    return PostedHandoffMessage(WM_INSTANCE_SHOW);
}

bool FindRunningInstances(TAppFrame& frame, InstanceChannel& channel, bool mainWindowExists)
{
    THandoff& handoff = frame.Handoff;
    // Cleared first, so a send that fails leaves it false. LowerInstanceFound is only ever set
    // here, never cleared.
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
    // A message without the exact pair is ignored whatever its number.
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

QByteArray EncodeHandoffFrame(const THandoffMessage& message, bool wantsAnswer)
{
    // Offsets are: magic 0–3, flags 4, message 8, WParam 12, LParam 16, data kind 20, data size
    // 24, data from 28.
    QByteArray bytes(FrameMagic.data(), FrameMagic.size());
    PutUInt32(bytes, wantsAnswer ? FlagWantsAnswer : 0);
    PutUInt32(bytes, message.Msg);
    PutUInt32(bytes, message.WParam);
    PutUInt32(bytes, message.LParam);
    PutUInt32(bytes, message.DataKind);
    PutUInt32(bytes, quint32(message.Data.size()));
    bytes.append(message.Data);
    return bytes;
}

THandoffFrameState DecodeHandoffFrame(const QByteArray& bytes, THandoffFrame& frame)
{
    // Only as many magic bytes as have arrived are compared. A prefix such as "DB" or no bytes at
    // all is Incomplete, while any wrong byte is Invalid at once.
    const qsizetype magicLength = std::min<qsizetype>(bytes.size(), FrameMagic.size());
    if (std::memcmp(bytes.constData(), FrameMagic.data(), size_t(magicLength)) != 0)
        return THandoffFrameState::Invalid;
    if (bytes.size() < HandoffFrameHeaderSize)
        return THandoffFrameState::Incomplete;
    const quint32 dataSize = GetUInt32(bytes, 24);
    // The announced size is checked before waiting for the data, so an oversized frame is rejected
    // without buffering it.
    if (dataSize > MaxHandoffFrameData)
        return THandoffFrameState::Invalid;
    if (bytes.size() < HandoffFrameHeaderSize + qsizetype(dataSize))
        return THandoffFrameState::Incomplete;
    // Bytes beyond one whole frame make it Invalid. With a data size of 5, 33 bytes are Complete
    // and 34 are Invalid.
    if (bytes.size() > HandoffFrameHeaderSize + qsizetype(dataSize))
        return THandoffFrameState::Invalid;
    frame.WantsAnswer = (GetUInt32(bytes, 4) & FlagWantsAnswer) != 0;
    frame.Message.Msg = GetUInt32(bytes, 8);
    frame.Message.WParam = GetUInt32(bytes, 12);
    frame.Message.LParam = GetUInt32(bytes, 16);
    frame.Message.DataKind = GetUInt32(bytes, 20);
    // Everything after the 28-byte header is the data.
    frame.Message.Data = bytes.mid(HandoffFrameHeaderSize);
    return THandoffFrameState::Complete;
}
