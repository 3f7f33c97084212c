// Any bytes as read from a hand-off connection: the decoder tells one whole frame from a
// beginning of one and from bytes that are no frame of ours; a whole frame's message travels
// again unchanged, each of its beginnings waits for more, a byte past its end spoils it, and
// only the exact hand-off pair makes the running instance act.
#include "FuzzSupport.h"
#include "app/Handoff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = InputBytes(data, size);
    THandoffFrame frame;
    const THandoffFrameState state = DecodeHandoffFrame(bytes, frame);
    if (state == THandoffFrameState::Incomplete)
        Check(bytes.size() < HandoffFrameHeaderSize + qsizetype(MaxHandoffFrameData));
    if (state != THandoffFrameState::Complete)
        return 0;

    Check(bytes.size() == HandoffFrameHeaderSize + frame.Message.Data.size());
    Check(frame.Message.Data.size() <= qsizetype(MaxHandoffFrameData));
    THandoffFrame again;
    Check(DecodeHandoffFrame(EncodeHandoffFrame(frame.Message, frame.WantsAnswer), again) ==
          THandoffFrameState::Complete);
    Check(again.Message == frame.Message && again.WantsAnswer == frame.WantsAnswer);

    // The listener decodes whatever has come in so far.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        THandoffFrame part;
        Check(DecodeHandoffFrame(QByteArray::fromRawData(bytes.constData(), n), part) ==
              THandoffFrameState::Incomplete);
    }
    THandoffFrame longer;
    Check(DecodeHandoffFrame(bytes + '\0', longer) == THandoffFrameState::Invalid);

    if (HandoffActionFor(frame.Message) != THandoffAction::None)
        Check(frame.Message.WParam == HANDOFF_WPARAM && frame.Message.LParam == HANDOFF_LPARAM);
    return 0;
}
