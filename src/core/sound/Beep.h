#pragma once

#include <functional>
#include <memory>

// Tones for the fallback beep pattern, played when an alarm's sound cannot be.

/// Somewhere to play tones. It belongs to the thread that opened it.
class ToneOutput
{
public:
    virtual ~ToneOutput() = default;
    ToneOutput(const ToneOutput&) = delete;
    ToneOutput& operator=(const ToneOutput&) = delete;

    /// Plays a tone and returns when it has been heard.
    virtual void Beep(int frequency, int milliseconds) = 0;

protected:
    ToneOutput() = default;
};

/// Opens a tone output on the thread that will play it.
using ToneOutputOpener = std::function<std::unique_ptr<ToneOutput>()>;
