#pragma once

#include <QString>
#include <vector>

// The built-in alarm sounds: the MP3 files of the program's Sounds folder, each shown under a
// translated name when its base name is one of the known sound names.

struct TVelLangSoundName
{
    QString FileName;    ///< base name without ".mp3"; empty for the "no sound" entry
    QString DisplayName; ///< the name shown to the user
};

struct TBuiltInSoundId
{
    int Id;
    const char* Key;
};
/// The translated sound names, searched in this order by their lower-case key.
extern const std::vector<TBuiltInSoundId> BuiltInSoundIds;

class TSoundCatalogue
{
public:
    /// soundsDir is the folder of the built-in sounds, ending in "/".
    explicit TSoundCatalogue(QString soundsDir);

    /// Lists the folder's MP3 files anew under their names in the current language; the first
    /// entry is always the "no sound" entry.
    void BuildSoundCatalogue();
    /// @return the display name of a file base name: the translated name of a known sound (a
    /// trailing digit kept as a variant number), else the base name itself
    QString TranslateSoundName(const QString& base) const;
    /// @return the display name of the first entry with that file name, else the text
    QString SoundFileToDisplayName(const QString& text) const;
    /// @return the file name of the first entry with that display name, else the text
    QString SoundDisplayToFileName(const QString& text) const;
    /// @return the file to play for an alarm's Sound: a built-in sound given by its file or
    /// display name becomes its path in the Sounds folder; any other text stays as it is
    QString ResolveSoundPath(const QString& text) const;
    /// @return whether the text is, case-sensitively, the file name of a catalogue entry
    bool IsBuiltInSoundName(const QString& text) const;

    const QString SoundsDir;
    std::vector<TVelLangSoundName> SoundNames;
};
