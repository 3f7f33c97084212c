#pragma once

#include <QString>

// Helpers around playing an alarm's sound that need neither windows nor the audio library.

/// @return the explanation of an audio error code: a line break, "Error: " and the code's text
/// when the code has one, then a line break and "Error code: " with the number
QString AudioErrorText(int code);
/// @return whether the path's extension is that of a sound format the program plays
bool IsAudioFile(const QString& path);
/// @return a random .mp3, .wav or .wma file of the folder, or the folder itself when it has none
QString PickRandomSoundFile(const QString& folder);
