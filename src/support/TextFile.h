#pragma once

#include <QByteArray>
#include <QString>

// Text files of the program: settings, backups, language files and logs. They are written as
// UTF-8 with a byte-order mark and CR LF line ends; files made elsewhere may come as UTF-16 or
// without a mark, in UTF-8 or in the Windows-1252 code page of older Windows systems.

enum class TTextEncoding { Utf8Bom, Utf16LE, Utf16BE, Utf8, Windows1252 };

struct TDecodedText
{
    QString Text;
    TTextEncoding Encoding = TTextEncoding::Utf8Bom;
};

/// @return the text of the bytes, its encoding taken from the byte-order mark; without one,
/// UTF-8 when the bytes are valid UTF-8, else Windows-1252
TDecodedText DecodeText(const QByteArray& bytes);
/// @return the Windows-1252 bytes decoded (the five unassigned bytes map to the same code point)
QString DecodeWindows1252(const QByteArray& bytes);
/// @return whether the bytes are valid UTF-8
bool IsValidUtf8(const QByteArray& bytes);

/// Replaces the file as a whole with the text as UTF-8 with a byte-order mark, through a
/// temporary file that is renamed into place, so the old file stays whole if anything fails.
/// @return true when the new content is on the disk
bool WriteTextFileAtomically(const QString& fileName, const QString& text);

/// @return the lines of the text, split at CR LF, LF or CR; a final line break adds no line
QStringList SplitTextLines(const QString& text);
