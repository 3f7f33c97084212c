#include "support/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // The UTF-16 decoders pass half a surrogate pair through.
    if (encoding == QStringConverter::Utf16LE || encoding == QStringConverter::Utf16BE)
        ReplaceUnpairedSurrogates(text);
    return text;
}

/// @return the byte order of UTF-16 text without a byte-order mark, when its zero bytes show it:
/// text of mostly Latin letters has a zero in every other byte, and on one side only
std::optional<QStringConverter::Encoding> UnmarkedUtf16(const QByteArray& bytes)
{
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        evenZeros += bytes[i] == 0;
        oddZeros += bytes[i + 1] == 0;
    }
    const qsizetype characters = bytes.size() / 2;
    if (characters == 0)
        return std::nullopt;
    if (oddZeros * 3 >= characters && evenZeros * 10 < oddZeros)
        return QStringConverter::Utf16LE;
    if (evenZeros * 3 >= characters && oddZeros * 10 < evenZeros)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

/// @return whether the user, rather than the state of the disk, keeps the file from being
/// written: a read-only folder or file is the normal state of a copy on read-only media
bool RefusesWriting(const QString& fileName)
{
    const QFileInfo target(fileName);
    if (!QFileInfo(target.absolutePath()).isWritable())
        return true;
    return target.exists() && !target.isDir() && !target.isWritable();
}

} // namespace

bool IsValidUtf8(const QByteArray& bytes)
{
    // Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80)
            continue;
        int follow = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the first continuation byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - p < follow || *p < low || *p > high)
            return false;
        for (int i = 1; i < follow; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += follow;
    }
    return true;
}

QString DecodeWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.append(byte >= 0x80 && byte < 0xA0 ? QChar(Cp1252High[byte - 0x80]) : QChar(byte));
    }
    return text;
}

void ReplaceUnpairedSurrogates(QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
}

TDecodedText DecodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {DecodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3)),
                TTextEncoding::Utf8Bom};
    if (bytes.startsWith("\xFF\xFE"))
        return {DecodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2)),
                TTextEncoding::Utf16LE};
    if (bytes.startsWith("\xFE\xFF"))
        return {DecodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2)),
                TTextEncoding::Utf16BE};
    if (const auto utf16 = UnmarkedUtf16(bytes))
        return {DecodeWith(*utf16, bytes), *utf16 == QStringConverter::Utf16LE
                                               ? TTextEncoding::Utf16LE
                                               : TTextEncoding::Utf16BE};
    if (IsValidUtf8(bytes))
        return {DecodeWith(QStringConverter::Utf8, bytes), TTextEncoding::Utf8};
    return {DecodeWindows1252(bytes), TTextEncoding::Windows1252};
}

bool IsPlainText(QStringView text)
{
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if ((code < 0x20 && code != u'\t' && code != u'\r' && code != u'\n') ||
            code == QChar::ReplacementCharacter)
            return false;
    }
    return true;
}

TWriteResult WriteTextFileAtomically(const QString& fileName, const QString& text)
{
    return WriteFileAtomically(fileName, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

TWriteResult WriteFileAtomically(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    // Unbuffered: with a buffer, a full disk shows only in the flush inside commit(), which
    // then renames the short file over the good one all the same.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {RefusesWriting(fileName) ? TFileWrite::Refused : TFileWrite::Failed,
                file.errorString()};
    QString error;
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError)
        error = file.errorString();
    // A file system that allocates blocks late reports a full disk only when the data goes
    // out; commit() syncs too, but does not look at the answer.
    else if (::fdatasync(file.handle()) != 0 && errno != EINVAL)
        error = QString::fromLocal8Bit(std::strerror(errno));
    if (!error.isEmpty()) {
        file.cancelWriting();
        return {TFileWrite::Failed, error};
    }
    if (!file.commit())
        return {TFileWrite::Failed, file.errorString()};
    return {TFileWrite::Written, QString()};
}

void RemoveStaleTemporaries(const QString& folder, const QStringList& fileNames)
{
    const QDir dir(folder);
    for (const QString& name : fileNames) {
        const QRegularExpression temporary(QStringLiteral("^") + QRegularExpression::escape(name) +
                                           QStringLiteral("\\.[A-Za-z0-9]{6}$"));
        for (const QString& entry : dir.entryList({name + QStringLiteral(".??????")},
                                                  QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            if (temporary.match(entry).hasMatch())
                QFile::remove(dir.filePath(entry));
        }
    }
}

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, at - start));
        if (c == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n')
            ++at;
        start = at + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}
