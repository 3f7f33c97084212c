// Reading language files: the entries of one file and the list of files in the folder.
#include "lang/VelLanguages.h"
#include "support/TextFile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// Language files are a few kilobytes; a file of this size is none, and reading it whole would
// cost the memory of a dozen copies of it. Its beginning is read as far as it goes.
constexpr qint64 MaxLanguageFileBytes = 8 * 1024 * 1024;

constexpr int NotAnId = -1;

/// @return the id of an entry line: its first four characters as a decimal number
int EntryId(QStringView line)
{
    if (line.size() < 5)
        return NotAnId;
    int id = 0;
    for (const QChar c : line.first(4)) {
        if (c < u'0' || c > u'9')
            return NotAnId;
        id = id * 10 + (c.unicode() - u'0');
    }
    return id;
}

bool IsEntryLine(QStringView line)
{
    return line.size() >= 5 && line.at(4) == u'=';
}

/// @return whether the line holds nothing but white space (or control characters)
bool IsBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() <= u' '; });
}

/// @return the bytes without a UTF-8 sequence that the end of the data cuts off
QByteArray DropIncompleteUtf8Tail(const QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: its lead lies further back
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? bytes.first(size - back) : bytes;
    }
    return bytes;
}

/// @return the names of the files that may be language files: "*.txt", without regard to case
/// as on Windows
QStringList LanguageFileNames(const QDir& dir)
{
    return dir.entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
}

/// @return the table's order of language codes: the locale's, without regard to case; codes
/// that differ in case only keep a fixed order between them
bool CodeLess(const QCollator& collator, const QString& a, const QString& b)
{
    const int order = collator.compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

} // namespace

QString DecodeLanguageFile(const QByteArray& bytes)
{
    // A file cut off inside a character (a copy that stopped, the size limit) is still the
    // UTF-8 it was: read as Windows-1252 every other text of it would turn to mojibake.
    const QByteArray whole = DropIncompleteUtf8Tail(bytes);
    if (whole.size() != bytes.size()) {
        TDecodedText decoded = DecodeText(whole);
        if (decoded.Encoding == TTextEncoding::Utf8 || decoded.Encoding == TTextEncoding::Utf8Bom)
            return std::move(decoded.Text);
    }
    return DecodeText(bytes).Text;
}

std::optional<QByteArray> ReadLanguageFileBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asked for the limit, the read would set aside that much for every small file first.
    const qint64 size = file.size();
    QByteArray bytes =
        file.read(size > 0 && size <= MaxLanguageFileBytes ? size + 1 : MaxLanguageFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (bytes.size() > MaxLanguageFileBytes) {
        // The last line read is likely cut off; no half entry goes into the table.
        bytes.truncate(MaxLanguageFileBytes);
        const qsizetype lineEnd = bytes.lastIndexOf('\n');
        bytes.truncate(lineEnd < 0 ? 0 : lineEnd + 1);
    }
    return bytes;
}

QList<TVelLangItem> ParseLanguageFile(const QByteArray& bytes)
{
    const QStringList lines = SplitTextLines(DecodeLanguageFile(bytes));
    QList<TVelLangItem> items;
    QHash<int, qsizetype> index;
    QString pending;
    bool pendingIsEntry = false;

    const auto flush = [&] {
        // An entry whose id is no number goes with its continuation lines; so do continuation
        // lines with no entry above them, which would otherwise join the next entry's id.
        const int id = pendingIsEntry ? EntryId(pending) : NotAnId;
        if (id != NotAnId) {
            QString text = pending.sliced(5);
            text.replace(QStringLiteral("##"), QStringLiteral("\r\n"));
            if (const auto found = index.constFind(id); found != index.cend()) {
                items[*found].Text = std::move(text);
            } else {
                index.insert(id, items.size());
                items.append({id, std::move(text)});
            }
        }
        pending.clear();
        pendingIsEntry = false;
    };

    // The first line carries no entry: it names the file for whoever opens it.
    for (qsizetype at = 1; at < lines.size(); ++at) {
        const QString& line = lines.at(at);
        if (line.startsWith(u';') || IsBlank(line))
            continue;
        if (IsEntryLine(line)) {
            flush();
            pendingIsEntry = true;
        }
        pending += line;
    }
    flush();
    return items;
}

int ParseLanguageId(const QString& value)
{
    const QString number = value.trimmed();
    bool ok = false;
    const qint64 id =
        number.startsWith(u'$') ? number.sliced(1).toLongLong(&ok, 16) : number.toLongLong(&ok, 10);
    // A language identifier is a 16-bit value; anything else names no language.
    if (!ok || id <= 0 || id > 0xFFFF || number.contains(u'+') || number.contains(u'-'))
        return 0;
    return int(id);
}

std::optional<TVelLangHeader> ScanLanguageFile(const QByteArray& bytes)
{
    const QStringList lines = SplitTextLines(DecodeLanguageFile(bytes));
    std::optional<QString> name;
    std::optional<QString> id;
    // Like the table, the scan passes over the first line.
    for (qsizetype at = 1; at < lines.size() && !(name && id); ++at) {
        const QString& line = lines.at(at);
        if (!name && line.startsWith(QLatin1String("1000=")))
            name = line.sliced(5);
        else if (!id && line.startsWith(QLatin1String("1001=")))
            id = line.sliced(5);
    }
    if (!name || name->isEmpty() || !id)
        return std::nullopt;
    const int languageId = ParseLanguageId(*id);
    if (languageId == 0)
        return std::nullopt;
    return TVelLangHeader{*name, languageId};
}

QString LanguageFilePath(const QString& folder, const QString& code)
{
    // No folder is no folder, not the current one.
    if (folder.isEmpty())
        return QString();
    const QDir dir(folder);
    const QString exact = code + QStringLiteral(".txt");
    if (QFileInfo(dir.filePath(exact)).isFile())
        return dir.filePath(exact);
    // A file copied from Windows may be "FR.TXT"; the list offers it as "FR".
    for (const QString& file : LanguageFileNames(dir)) {
        if (file.compare(exact, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    }
    return QString();
}

QList<TVelLangListItem> LoadLanguageList(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    QStringList files = LanguageFileNames(dir);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(files.begin(), files.end(), [&collator](const QString& a, const QString& b) {
        return CodeLess(collator, a.chopped(4), b.chopped(4));
    });

    QList<TVelLangListItem> list;
    for (const QString& file : files) {
        const QString code = file.chopped(4);
        if (code.isEmpty())
            continue;
        const auto bytes = ReadLanguageFileBytes(dir.filePath(file));
        if (!bytes)
            continue; // unreadable: the user cannot pick it, and it costs nothing else
        if (const auto header = ScanLanguageFile(*bytes))
            list.append({code, header->LangId, header->DisplayName});
    }
    return list;
}

int FindLanguageIndex(const QList<TVelLangListItem>& list, int& languageId)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).LangId == languageId)
            return int(i);
    }
    const int primary = languageId & 0xFF;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).LangId == primary) {
            languageId = primary;
            return int(i);
        }
    }
    return -1;
}

bool ShownInLanguageMenu(const TVelLangListItem& language)
{
    return !language.DisplayName.startsWith(QLatin1String("??"));
}
