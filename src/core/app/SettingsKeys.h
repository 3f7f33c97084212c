#pragma once

#include <QLatin1String>

/// A key of the settings store and what it reads as when absent.
template <class T> struct TSetting
{
    QLatin1String Key;
    T Default;
};

// Every key of the settings store. A key whose default depends on the machine (the desktop's
// theme, the current volume, the desktop's language) is a bare key: its reader gives the default.
namespace Setting {
inline constexpr TSetting<bool> FirstStarted{QLatin1String("FirstStarted"), false};
inline constexpr TSetting<bool> TMainFormVisible{QLatin1String("TMainFormVisible"), true};
inline constexpr TSetting<bool> ShowFloatingWindow{QLatin1String("ShowFloatingWindow"), false};
inline constexpr TSetting<bool> FloatingOnTop{QLatin1String("FloatingOnTop"), true};
inline constexpr TSetting<bool> StayOnTop{QLatin1String("StayOnTop"), false};
inline constexpr QLatin1String LightTheme("LightTheme");
inline constexpr TSetting<bool> IsSingleLine{QLatin1String("IsSingleLine"), false};
inline constexpr TSetting<int> ArrangeBy{QLatin1String("ArrangeBy"), 0};
/// Seconds.
inline constexpr TSetting<int> SnoozeTime{QLatin1String("SnoozeTime"), 540};
inline constexpr TSetting<int> PlaySoundDuration{QLatin1String("PlaySoundDuration"), 0};
inline constexpr QLatin1String Language("Language");
inline constexpr TSetting<QLatin1String> DefaultSoundName{QLatin1String("DefaultSoundName"),
                                                          QLatin1String("Bells")};
inline constexpr TSetting<bool> DefaultVolumeOn{QLatin1String("DefaultVolumeOn"), true};
inline constexpr QLatin1String DefaultVolumeLevel("DefaultVolumeLevel");
inline constexpr QLatin1String TMainFormInfo("TMainFormInfo");

// String lists and window placements: the prefix of their keys.
inline constexpr QLatin1String Alarms("Alarms");
inline constexpr QLatin1String ExceptMessage("ExceptMessage");
inline constexpr QLatin1String TMainFormPlacement("TMainForm");
inline constexpr QLatin1String TFloatingFormPlacement("TFloatingForm");
} // namespace Setting
