/*
 * Maps the MP3 files of the Sounds folder to names shown in the current language, and maps those
 * names back to files. SoundNames starts with the "(None)" entry from the constructor.
 * BuildSoundCatalogue refills it, and the two name lookups and IsBuiltInSoundName then search it
 * in order. The display names are stored when the list is built, so they follow a language change
 * only after another BuildSoundCatalogue.
 */
#include "sound/SoundCatalogue.h"

#include "lang/VelLanguages.h"

#include <QDir>

// Each Id is the language entry passed to Translate together with its key.
const std::vector<TBuiltInSoundId> BuiltInSoundIds = {
    {139, "alarm"},     {140, "bells"},     {141, "birds"},          {142, "childhood"},
    {143, "christmas"}, {144, "classic"},   {145, "cuckoo"},         {146, "electricity"},
    {147, "flute"},     {148, "glow"},      {149, "guitar"},         {150, "happy"},
    {151, "harp"},      {152, "musicbox"},  {153, "paradiseisland"}, {154, "piano"},
    {155, "pipe"},      {156, "pizzicato"}, {157, "rooster"},        {158, "savannah"},
    {159, "school"},    {160, "twinkle"},   {161, "windchimes"},     {162, "xylophone"},
};

namespace {

constexpr int NoneTextId = 14;

QString NoneText()
{
    return Lang().Translate(NoneTextId, QStringLiteral("(None)"));
}

// Chinese, Japanese and Korean put no space between a number and what it counts.
QString NumberUnitSpace()
{
    return Lang().EastAsian || Lang().Code == QStringLiteral("ko") ? QString()
                                                                   : QStringLiteral(" ");
}

} // namespace

// The "(None)" entry is added here so that lookups work before the first build.
TSoundCatalogue::TSoundCatalogue(QString soundsDir) : SoundsDir(std::move(soundsDir))
{
    SoundNames.push_back({QString(), NoneText()});
}

void TSoundCatalogue::BuildSoundCatalogue()
{
    // The list is reset rather than appended to, so a rebuild drops removed files and renames
    // every entry in the current language.
    SoundNames = {{QString(), NoneText()}};
    // Only lower-case ".mp3": a built-in sound is found again by its base name plus ".mp3".
    const QStringList files =
        QDir(SoundsDir).entryList({QStringLiteral("*.mp3")},
                                  QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::Unsorted);
    for (const QString& file : files) {
        const QString base = file.chopped(4);
        SoundNames.push_back({base, TranslateSoundName(base)});
    }
}

QString TSoundCatalogue::TranslateSoundName(const QString& base) const
{
    if (base.isEmpty())
        return base;
    QString key = base;
    QString suffix;
    // Only an ASCII digit is split off. For example, "Birds2" becomes key "birds" and suffix " 2",
    // giving the translated name of 141 followed by " 2" (no space in East Asian languages or
    // Korean).
    if (key.back().isDigit() && key.back().unicode() < 128) {
        suffix = NumberUnitSpace() + key.back();
        key.chop(1);
    }
    key = key.toLower();
    for (const TBuiltInSoundId& row : BuiltInSoundIds) {
        if (key == QLatin1String(row.Key))
            return Lang().Translate(row.Id, key) + suffix;
    }
    // An unknown key returns the base unchanged, digit included, such as "mysound3".
    return base;
}

QString TSoundCatalogue::SoundFileToDisplayName(const QString& text) const
{
    for (const TVelLangSoundName& entry : SoundNames) {
        // If two files share a display name, the lookup back from that name finds only the first
        // of them.
        if (entry.FileName == text)
            return entry.DisplayName;
    }
    return text;
}

QString TSoundCatalogue::SoundDisplayToFileName(const QString& text) const
{
    for (const TVelLangSoundName& entry : SoundNames) {
        if (entry.DisplayName == text)
            return entry.FileName;
    }
    return text;
}

QString TSoundCatalogue::ResolveSoundPath(const QString& text) const
{
    static const QString PathCharacters = QStringLiteral("./\\:");
    // Text without a dot, slash, backslash or colon counts as a sound name. "Birds" becomes
    // SoundsDir + "birds.mp3", a name outside the catalogue still gets ".mp3" appended, and
    // "C:\x.mp3" is kept as it is.
    const bool builtIn = !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return PathCharacters.contains(c);
    });
    return builtIn ? SoundsDir + SoundDisplayToFileName(text) + QStringLiteral(".mp3") : text;
}

bool TSoundCatalogue::IsBuiltInSoundName(const QString& text) const
{
    // Empty text is excluded because the "(None)" entry's file name is empty.
    return !text.isEmpty() &&
           std::any_of(SoundNames.begin(), SoundNames.end(),
                       [&](const TVelLangSoundName& entry) { return entry.FileName == text; });
}
