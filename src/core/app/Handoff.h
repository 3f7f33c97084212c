#pragma once

#include "app/InstanceChannel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TAppFrame;

// The command line and the hand-off between instances of one executable: a second start
// hands its command to the running instance and ends.

// Message numbers: the window-message numbers the program has always used, so that every
// command keeps its number.
constexpr quint32 WM_COPYDATA = 74;
constexpr quint32 WM_INSTANCE_STOP = 1384;
constexpr quint32 WM_INSTANCE_START = 1385;
constexpr quint32 WM_INSTANCE_RESET = 1386;
constexpr quint32 WM_INSTANCE_SHOW = 1425;
constexpr quint32 WM_INSTANCE_CLOSE = 1426;
constexpr quint32 WM_INSTANCE_ADDALARM = 1524;
constexpr quint32 WM_INSTANCE_ADDTIMER = 1525;
/// The data kind of the "ICS" data message.
constexpr quint32 COPYDATA_ICS = 7945;
/// The pair every posted hand-off message carries; without it a message is not ours.
constexpr quint32 HANDOFF_WPARAM = 2109;
constexpr quint32 HANDOFF_LPARAM = 1973;

/// The command-line switches read before any window exists ("CLOSE" is the frame's `Closing`),
/// and what the search for a running instance found.
struct THandoff
{
    bool AddAlarm = false;
    bool AddTimer = false;
    bool Start = false;
    bool Stop = false;
    bool Reset = false;
    bool Ics = false;
    QString IcsValue;           ///< the argument of "ICS"; empty when absent
    bool Uninstall = false;     ///< the autostart entry is to be removed before the start goes on
    bool InstanceFound = false; ///< a running instance was found and sent the message
    bool LowerInstanceFound = false; ///< the instance this one gives way to was found
};

/// Reads "CLOSE" into `Closing`, the other hand-off switches, the argument of "ICS" and
/// "UNINSTALL" from the arguments (program name excluded).
void ReadHandoffSwitches(TAppFrame& frame, const QStringList& arguments);

/// @return whether the arguments ask for the usage text ("--help", "-help", "-h" or "-?", also
/// with "/")
bool HelpRequested(const QStringList& arguments);
/// @return the usage text: every switch the program reads, and where this copy keeps its
/// settings and its log
QString CommandLineHelp(const TAppFrame& frame);

/// @return a posted message: the number with the hand-off pair
THandoffMessage PostedHandoffMessage(quint32 msg);
/// @return the message for the first set switch of "CLOSE", "ADDALARM", "ADDTIMER", "START",
/// "STOP", "RESET", "ICS" (the data message, sent with the sender's id), or the one that shows
/// the running instance when none is set
THandoffMessage HandoffMessageFor(const TAppFrame& frame, quint32 senderId);

/// Hands the message for this process's switches to the running instance of the same
/// executable, if there is one other than this process. With the main window in existence, a
/// found instance is the one this process gives way to (`LowerInstanceFound`).
/// @return whether an instance was found (`InstanceFound`)
bool FindRunningInstances(TAppFrame& frame, InstanceChannel& channel, bool mainWindowExists);

enum class THandoffAction
{
    None,
    Show,
    Close,
    AddAlarm
};
/// @return what the running instance does on a message: only the posted messages with the
/// exact hand-off pair show, close or add; the others are ignored
THandoffAction HandoffActionFor(const THandoffMessage& message);

/// How far the bytes read from a hand-off connection make one message.
enum class THandoffFrameState
{
    Incomplete, ///< a beginning of a frame: more bytes may complete it
    Complete,
    Invalid ///< not a frame of ours, or more than one
};

struct THandoffFrame
{
    THandoffMessage Message;
    bool WantsAnswer = false;
};

/// The size of a frame's fixed part: four bytes of magic and six numbers.
constexpr qsizetype HandoffFrameHeaderSize = 4 + 6 * 4;
/// A command-line argument is all a message ever carries; anything larger is not ours.
constexpr quint32 MaxHandoffFrameData = 1024 * 1024;

/// @return the message as the bytes that travel between instances; with wantsAnswer the
/// listening instance answers with one byte once its event loop has taken the message
QByteArray EncodeHandoffFrame(const THandoffMessage& message, bool wantsAnswer);
/// Reads the bytes received so far on one connection; the frame is filled when they make
/// exactly one whole message.
THandoffFrameState DecodeHandoffFrame(const QByteArray& bytes, THandoffFrame& frame);
