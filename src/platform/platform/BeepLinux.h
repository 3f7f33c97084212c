#pragma once

#include "sound/Beep.h"

/// @return sine tones on the sound server or the audio device; without either, the X bell;
/// without a display too, tones that only take their time
std::unique_ptr<ToneOutput> OpenToneOutput();
