// Any bytes as a command line, split into arguments where the system splits them (at zero
// bytes) and decoded as file names are: the switches are found whatever their case and sign,
// the "ICS" value is the argument after the switch, whole, and the message handed to a running
// instance carries exactly that value.
#include "FuzzSupport.h"
#include "app/AppFrame.h"
#include "app/Handoff.h"
#include "support/VelLib.h"

#include <QFile>
#include <optional>

namespace {

/// @return the argument after the first "/ICS", else after the first "-ICS", when there is one
std::optional<QString> ArgumentAfterIcs(const QStringList& arguments)
{
    for (const QChar sign : {u'/', u'-'}) {
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            if (arguments[i].compare(sign + QStringLiteral("ICS"), Qt::CaseInsensitive) == 0)
                return i + 1 < arguments.size() ? std::optional(arguments[i + 1]) : std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QStringList arguments;
    for (const QByteArray& argument : InputBytes(data, size).split('\0'))
        arguments << QFile::decodeName(argument);
    if (arguments.size() > 64)
        arguments.resize(64);

    TAppFrame frame;
    ReadHandoffSwitches(frame, arguments);
    const THandoff& handoff = frame.Handoff;
    Check(frame.Closing == (FindCmdLineSwitch(arguments, QStringLiteral("close")) ||
                            FindCmdLineSwitch(arguments, QStringLiteral("Close"))));
    if (!handoff.Ics)
        Check(handoff.IcsValue.isEmpty());

    // A value of one word, or of several that the shell kept together, is taken as it stands.
    if (const std::optional<QString> after = ArgumentAfterIcs(arguments);
        after && !after->isEmpty() && !after->contains(u'"') && *after == after->trimmed())
        Check(handoff.IcsValue == *after);

    const THandoffMessage message = HandoffMessageFor(frame, 4242);
    if (message.Msg != WM_COPYDATA) {
        Check(message.WParam == HANDOFF_WPARAM && message.LParam == HANDOFF_LPARAM);
        Check(message.Data.isEmpty());
        return 0;
    }
    Check(handoff.Ics && message.DataKind == COPYDATA_ICS && message.WParam == 4242);
    // The text in UTF-16 and one byte of its terminator.
    Check(message.Data.size() == 2 * handoff.IcsValue.size() + 1);
    Check(message.Data.back() == '\0');
    QString text;
    for (qsizetype i = 0; i + 1 < message.Data.size(); i += 2)
        text += QChar(char16_t(quint8(message.Data[i]) | quint8(message.Data[i + 1]) << 8));
    Check(text == handoff.IcsValue);
    return 0;
}
