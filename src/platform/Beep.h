#pragma once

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

/// @return sine tones on the sound server or the audio device; without either, the X bell;
/// without a display too, tones that only take their time
std::unique_ptr<ToneOutput> OpenToneOutput();
