/*
 * Turns the audio library's numeric error codes into English explanation text, tells sound files
 * apart by their extension, and picks a random sound file from a folder. The functions share no
 * state. Only the extension list is kept between calls, built on the first call to IsAudioFile.
 */
#include "sound/Sound.h"

#include "support/VelLib.h"

#include <QDir>
#include <QRandomGenerator>
#include <array>

namespace {

// The texts of the audio library's error codes, kept in English in every language.
constexpr std::array<const char*, 47> ErrorTexts = {
    "All is OK",
    "Memory error",
    "Can't open the file",
    "Can't find a free sound driver",
    "The sample buffer was lost",
    "Invalid handle",
    "Unsupported sample format",
    "Invalid position",
    "The Init function has not been successfully called",
    "The Start function has not been successfully called",
    "Unknown error",
    "Unknown error",
    "Unknown error",
    "Unknown error",
    "Already initialized/paused/whatever",
    "Unknown error",
    "Unknown error",
    "Unknown error",
    "Can't get a free channel",
    "An illegal type was specified",
    "An illegal parameter was specified",
    "No 3D support",
    "No EAX support",
    "Illegal device number",
    "Not playing",
    "Illegal sample rate",
    "Unknown error",
    "The stream is not a file stream",
    "Unknown error",
    "No hardware voices available",
    "Unknown error",
    "The MOD music has no sequence data",
    "No internet connection could be opened",
    "Couldn't create the file",
    "Effects are not available",
    "Unknown error",
    "Unknown error",
    "Requested data is not available",
    "The channel is/isn't a \"decoding channel\"",
    "A sufficient DirectX version is not installed",
    "Connection timedout",
    "Unsupported file format",
    "Unavailable speaker",
    "Invalid BASS version (used by add-ons)",
    "Codec is not available/supported",
    "The channel/file has ended",
    "The device is busy",
};

// Texts for the codes from 1000 upward: code 1000 takes the first entry and code 1005 the last.
constexpr std::array<const char*, 6> MediaErrorTexts = {
    "The file is protected",
    "Windows Media (9 or above) is not installed",
    "Access denied (user/pass is invalid)",
    "Unknown error",
    "Individualization is needed",
    "Publishing point initialization problem",
};

} // namespace

QString AudioErrorText(int code)
{
    // Example: code 2 gives "\r\nError: Can't open the file.\r\nError code: 2". Code 10 gives
    // "Unknown error" as its text. Codes with no text, such as -1, 47 or 999, give only the "Error
    // code" line.
    QString text;
    if (code >= 0 && code < int(ErrorTexts.size()))
        text = QStringLiteral("\r\nError: %1.").arg(QLatin1String(ErrorTexts[code]));
    else if (code >= 1000 && code < 1000 + int(MediaErrorTexts.size()))
        text = QStringLiteral("\r\nError: %1.").arg(QLatin1String(MediaErrorTexts[code - 1000]));
    else if (code == 6000)
        text = QStringLiteral(
            "\r\nError: Non-streamable due to MP4 atom order (\"mdat\" before \"moov\").");
    return text + QStringLiteral("\r\nError code: %1").arg(code);
}

bool IsAudioFile(const QString& path)
{
    static const QStringList Extensions = {
        QStringLiteral(".mp3"),  QStringLiteral(".mp2"),  QStringLiteral(".mp1"),
        QStringLiteral(".wav"),  QStringLiteral(".wma"),  QStringLiteral(".ogg"),
        QStringLiteral(".flac"), QStringLiteral(".mp4"),  QStringLiteral(".m4a"),
        QStringLiteral(".mov"),  QStringLiteral(".aac"),  QStringLiteral(".aif"),
        QStringLiteral(".aiff"), QStringLiteral(".aifc"), QStringLiteral(".afc")};
    // The last dot of the whole path is taken, so "/a.d/song" yields ".d/song", which matches no
    // extension. The lower-casing lets "SONG.MP3" match.
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= 0 && Extensions.contains(path.mid(dot).toLower());
}

QString PickRandomSoundFile(const QString& folder)
{
    QStringList names;
    const QDir dir(folder);
    // Each file matches at most one of these patterns, so no name is listed twice. Hidden and
    // system files count too.
    for (const char* pattern : {"*.mp3", "*.wav", "*.wma"})
        names += dir.entryList({QString::fromLatin1(pattern)},
                               QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    // With no candidate the folder path comes back unchanged, so the caller gets no file name.
    if (names.isEmpty())
        return folder;
    // bounded(n) yields 0 to n-1, and n is at least 1 after the check above.
    return JoinPath(folder, names.at(QRandomGenerator::global()->bounded(int(names.size()))));
}
