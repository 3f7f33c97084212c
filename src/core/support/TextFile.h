#pragma once

#include <QByteArray>
#include <QString>

// Text files of the program: settings, backups, language files and logs. They are written as
// UTF-8 with a byte-order mark and CR LF line ends; files made elsewhere may come as UTF-16 or
// without a mark, in UTF-8 or in the Windows-1252 code page of older Windows systems.

enum class TTextEncoding
{
    Utf8Bom,
    Utf16LE,
    Utf16BE,
    Utf8,
    Windows1252
};

/// How a whole-file write ended.
enum class TFileWrite
{
    Written, ///< the new content is on the disk
    Refused, ///< the folder or the file does not let this user write (read-only media)
    Failed,  ///< anything else: a full disk, an I/O error, a folder in the file's place
};

struct TWriteResult
{
    TFileWrite Outcome = TFileWrite::Failed;
    QString Error; ///< why it was not written, for the log and the user

    explicit operator bool() const { return Outcome == TFileWrite::Written; }
};

struct TDecodedText
{
    QString Text;
    TTextEncoding Encoding = TTextEncoding::Utf8Bom;
};

/// @return the text of the bytes, its encoding taken from the byte-order mark; without one,
/// UTF-16 when zero bytes show it, UTF-8 when the bytes are valid UTF-8, else Windows-1252
TDecodedText DecodeText(const QByteArray& bytes);

/// Half a surrogate pair, which no UTF-8 file can hold (it would come back from the next write
/// as "?"), becomes the replacement character: the text reads as damaged, like broken UTF-8.
void ReplaceUnpairedSurrogates(QString& text);
/// @return whether the decoded text is text at all: no zero characters, no control characters
/// other than tab and line breaks, nothing the decoder had to replace
bool IsPlainText(QStringView text);
/// @return the Windows-1252 bytes decoded (the five unassigned bytes map to the same code point)
QString DecodeWindows1252(const QByteArray& bytes);
/// @return whether the bytes are valid UTF-8
bool IsValidUtf8(const QByteArray& bytes);

/// Replaces the file as a whole with the text as UTF-8 with a byte-order mark, through a
/// temporary file that is renamed into place only when every byte reached the disk, so the old
/// file stays whole if anything fails.
TWriteResult WriteTextFileAtomically(const QString& fileName, const QString& text);
/// Replaces the file as a whole with exactly these bytes, in the same all-or-nothing way; for
/// files that other programs read and that must not start with a byte-order mark.
TWriteResult WriteFileAtomically(const QString& fileName, const QByteArray& bytes);

/// Removes what an atomic write of one of the named files left behind when the process was
/// killed between creating its temporary file and renaming it: "<name>.XXXXXX" in the folder.
/// Only for a process that knows no other one writes these files now.
void RemoveStaleTemporaries(const QString& folder, const QStringList& fileNames);

/// @return the lines of the text, split at CR LF, LF or CR; a final line break adds no line
QStringList SplitTextLines(const QString& text);
