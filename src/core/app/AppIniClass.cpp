/*
 * Keeps an ini file as an in-memory document of sections and entries, with a lower-case index over
 * the entries of "Main" through which every key lookup and store goes, so keys match
 * case-insensitively. SetFileName parses the file, and KeepCopy saves a copy of a damaged file
 * once before anything can overwrite it. Writes store into the document and then call WriteFile,
 * which composes the whole text and replaces the file unless nothing changed or writes are
 * deferred or blocked. Lists are a count plus numbered items, read back by the items actually
 * present. Any change to the entries of "Main" must keep fMainIndex in step, which is why erasures
 * reindex.
 */
#include "app/AppIniClass.h"

#include "support/TextFile.h"
#include "support/VelLib.h"
#include "support/VelLibLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

const QString MainSection = QStringLiteral("Main");

/// @return the index a key names when it is the prefix followed by a decimal index written as
/// the list writer writes it, else -1
int ListItemIndex(const QString& lowerKey, const QString& lowerPrefix)
{
    // Both strings must already be lower-case; every caller lowers them.
    if (!lowerKey.startsWith(lowerPrefix))
        return -1;
    const QStringView digits = QStringView(lowerKey).sliced(lowerPrefix.size());
    // Example with the prefix "plist": "plist7" gives 7, while "plist", "plist07" and "plistx"
    // give -1. Refusing leading zeros keeps two keys from naming one index, and ten digits at most
    // keep the sum within qint64.
    if (digits.isEmpty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == u'0'))
        return -1;
    qint64 index = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        index = index * 10 + (c.unicode() - u'0');
    }
    // Ten digits reach past the int range; such an index is rejected rather than wrapped.
    return index <= std::numeric_limits<int>::max() ? int(index) : -1;
}

} // namespace

void TAppIni::SetFileName(const QString& name)
{
    // Assigning the same name again keeps the loaded document and any recorded read problem.
    if (name == fFileName)
        return;
    fFileName = name;
    fReadProblem.reset();
    fWritesBlocked = false;
    fChanged = false;
    // The document is emptied first, so a missing, empty or unreadable file leaves just an empty
    // "Main" to write into.
    Parse(QString());
    if (name.isEmpty())
        return;
    const QFileInfo info(name);
    if (!info.exists())
        return;
    QFile file(name);
    QByteArray bytes;
    if (!info.isDir() && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // A folder, or a failed open or read, is kept as a copy and leaves the empty document in
    // place.
    if (info.isDir() || !file.isOpen() || file.error() != QFileDevice::NoError) {
        KeepCopy(QStringLiteral("it cannot be read (%1)")
                     .arg(info.isDir() ? QStringLiteral("it is a folder") : file.errorString()));
        return;
    }
    file.close();
    const TDecodedText decoded = DecodeText(bytes);
    // Parse runs even on text holding non-text bytes, so the readable entries still count.
    const bool hasMain = Parse(decoded.Text);
    if (!IsPlainText(decoded.Text))
        KeepCopy(QStringLiteral("it holds bytes that are not text"));
    else if (!hasMain && !decoded.Text.trimmed().isEmpty())
        KeepCopy(QStringLiteral("it has no section [Main]"));
    // Settings written by older versions may be UTF-16 or in the Windows code page; convert
    // them once so that every later write keeps one encoding.
    if (decoded.Encoding != TTextEncoding::Utf8Bom && decoded.Encoding != TTextEncoding::Utf8) {
        fChanged = true;
        WriteFile();
    }
}

void TAppIni::KeepCopy(const QString& reason)
{
    // Only the first problem of a file is recorded and copied; without a file name there is
    // nothing to copy.
    if (fReadProblem || fFileName.isEmpty())
        return;
    fReadProblem = TReadProblem{reason, QString()};
    // An earlier copy may be the only good one left: it is never replaced.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = fFileName + QStringLiteral(".bak");
    // Example: with "settings.ini.bak" taken, the copy becomes "settings.ini.<stamp>.bak", then
    // "settings.ini.<stamp>-2.bak" if that is taken too; a dangling symbolic link also counts as
    // taken.
    for (int n = 1; QFileInfo(copy).exists() || QFileInfo(copy).isSymLink(); ++n)
        copy = fFileName + u'.' + stamp + (n > 1 ? u'-' + QString::number(n) : QString()) +
               QStringLiteral(".bak");
    if (QFile::copy(fFileName, copy)) {
        fReadProblem->CopyName = copy;
        WriteLog(QStringLiteral("The settings file could not be read cleanly: %1; kept as %2")
                     .arg(reason, copy));
    } else {
        fWritesBlocked = true;
        WriteLog(QStringLiteral(
                     "The settings file could not be read cleanly: %1; no copy could be made, "
                     "it will not be written")
                     .arg(reason));
    }
}

void TAppIni::SetWriteFailedHandler(std::function<void(const QString&)> handler)
{
    fWriteFailed = std::move(handler);
    // std::exchange empties the pending failure as it is handed over, so it is reported once.
    if (fWriteFailed && !fUnreportedWriteFailure.isEmpty())
        fWriteFailed(std::exchange(fUnreportedWriteFailure, QString()));
}

bool TAppIni::Parse(const QString& text)
{
    // The leading unnamed section takes the lines before any header; it is kept only when it has
    // entries.
    fSections.clear();
    fSections.push_back({});
    for (const QString& rawLine : SplitTextLines(text)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            fSections.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Comments, lines without "=" and lines starting with "=" become keyless entries, so
        // Compose writes them back as they were, trimmed.
        if (line.startsWith(u';') || equals <= 0) {
            fSections.back().Entries.push_back({QString(), line});
            continue;
        }
        // The value is everything after "=" exactly as stored, up to the end of the line.
        const qsizetype rawEquals = rawLine.indexOf(u'=');
        // Example: the line "  a = b " stores the key "a" and the value " b ", spaces and all.
        fSections.back().Entries.push_back(
            {line.left(equals).trimmed(), rawLine.mid(rawEquals + 1)});
    }
    if (fSections.front().Entries.empty())
        fSections.erase(fSections.begin());
    // fMain starts past the end as the not-found mark; the first section named "Main", in any
    // case, wins.
    fMain = fSections.size();
    for (std::size_t i = 0; i < fSections.size(); ++i) {
        if (fSections[i].Name.compare(MainSection, Qt::CaseInsensitive) == 0) {
            fMain = i;
            break;
        }
    }
    const bool hasMain = fMain < fSections.size();
    // A missing "Main" is appended, so fMain, already set to the old size, names it.
    if (!hasMain)
        fSections.push_back({MainSection, {}});
    ReindexMain();
    return hasMain;
}

void TAppIni::ReindexMain()
{
    fMainIndex.clear();
    const auto& entries = fSections[fMain].Entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Keyless entries are not indexed; for a key stored twice, insert keeps the later
        // position, so reads see the last one.
        if (!entries[i].Key.isEmpty())
            fMainIndex.insert(entries[i].Key.toLower(), i);
    }
}

QString TAppIni::Compose() const
{
    QString text;
    for (const TSection& section : fSections) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        // Only the leading section goes without a header; an empty name anywhere else is written
        // as "[]" so it reads back as a section.
        if (!section.Name.isEmpty() || &section != &fSections.front())
            text += u'[' + section.Name + QStringLiteral("]\r\n");
        for (const TEntry& entry : section.Entries) {
            if (entry.Key.isEmpty())
                text += entry.Value + QStringLiteral("\r\n");
            else
                text += entry.Key + u'=' + entry.Value + QStringLiteral("\r\n");
        }
    }
    return text;
}

bool TAppIni::WriteFile()
{
    if (fFileName.isEmpty() || fWritesBlocked)
        return false;
    // Deferred writes answer true; the last TDeferWrites to end does the one real write.
    if (fDeferDepth > 0)
        return true;
    // With a long alarm list every write costs a megabyte: one that changes nothing is left out.
    if (!fChanged && QFileInfo::exists(fFileName))
        return true;
    ++fFileWrites;
    const TWriteResult result = WriteTextFileAtomically(fFileName, Compose());
    // A failed write leaves the document changed, so the next one tries again.
    fChanged = !result;
    // Only a Failed outcome is logged and reported; one that comes before any handler is set is
    // held, the latest replacing an earlier one.
    if (result.Outcome == TFileWrite::Failed) {
        WriteLog(
            QStringLiteral("Cannot write the settings file %1: %2").arg(fFileName, result.Error));
        if (fWriteFailed)
            fWriteFailed(result.Error);
        else
            fUnreportedWriteFailure = result.Error;
    }
    return bool(result);
}

const QString* TAppIni::Find(const QString& key) const
{
    const auto it = fMainIndex.constFind(key.toLower());
    return it == fMainIndex.constEnd() ? nullptr : &fSections[fMain].Entries[*it].Value;
}

void TAppIni::Store(const QString& key, const QString& rawValue)
{
    // A value is one line of the file: a line break in it would end it there and make the rest
    // a line of its own, even a key.
    QString value = rawValue;
    if (value.contains(u'\r') || value.contains(u'\n'))
        value = EscapeLineBreaks(value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                     .replace(u'\r', u'\n')
                                     .replace(u'\n', QStringLiteral("\r\n")));
    const auto it = fMainIndex.constFind(key.toLower());
    auto& entries = fSections[fMain].Entries;
    if (it != fMainIndex.constEnd()) {
        // An equal value leaves fChanged alone, so WriteFile can skip the write.
        if (entries[*it].Value != value) {
            entries[*it].Value = value;
            fChanged = true;
        }
        return;
    }
    // The entry's position is the current size, taken before push_back adds it.
    fMainIndex.insert(key.toLower(), entries.size());
    entries.push_back({key, value});
    fChanged = true;
}

bool TAppIni::ValueExists(const QString& key) const
{
    return Find(key) != nullptr;
}

void TAppIni::DeleteValue(const QString& key)
{
    const auto it = fMainIndex.constFind(key.toLower());
    if (it == fMainIndex.constEnd())
        return;
    auto& entries = fSections[fMain].Entries;
    // Erasing shifts every later entry, so the whole index is rebuilt.
    entries.erase(entries.begin() + std::ptrdiff_t(*it));
    fChanged = true;
    ReindexMain();
}

QString TAppIni::ReadString(const QString& key, const QString& defaultValue) const
{
    const QString* value = Find(key);
    return value ? *value : defaultValue;
}

int TAppIni::ReadInteger(const QString& key, int defaultValue) const
{
    const QString* stored = Find(key);
    if (!stored)
        return defaultValue;
    const QString text = stored->trimmed();
    bool ok = false;
    // Example: "0x1F" reads as 31 and " 42 " as 42; "abc" or a number out of the int range gives
    // the default.
    const int value = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)
                          ? text.mid(2).toInt(&ok, 16)
                          : text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TAppIni::ReadBool(const QString& key, bool defaultValue) const
{
    // Any integer other than zero reads as true.
    return ReadInteger(key, defaultValue ? 1 : 0) != 0;
}

bool TAppIni::WriteString(const QString& key, const QString& value)
{
    Store(key, value);
    return WriteFile();
}

bool TAppIni::WriteInteger(const QString& key, int value)
{
    return WriteString(key, QString::number(value));
}

bool TAppIni::WriteBool(const QString& key, bool value)
{
    return WriteString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

std::vector<std::pair<int, std::size_t>> TAppIni::ListItems(const QString& prefix) const
{
    // One pass over the keys present, whatever count is stored: the file's size bounds the work.
    const QString itemPrefix = (prefix + QStringLiteral("List")).toLower();
    std::vector<std::pair<int, std::size_t>> items;
    for (auto it = fMainIndex.cbegin(); it != fMainIndex.cend(); ++it) {
        const int index = ListItemIndex(it.key(), itemPrefix);
        if (index >= 0)
            items.emplace_back(index, it.value());
    }
    // The pairs sort by index first, so the items come out in list order.
    std::sort(items.begin(), items.end());
    return items;
}

QStringList TAppIni::ReadList(const QString& prefix, bool* clean) const
{
    const auto items = ListItems(prefix);
    const auto& entries = fSections[fMain].Entries;
    QStringList list;
    list.reserve(qsizetype(items.size()));
    // holesLeft caps the empty strings put in for missing indexes at the number of items present.
    // Example: items 0 and 2 give [a, "", c]; items 0 and 5 need four empties with only two
    // allowed, so the gap is skipped and the list is [a, b].
    qint64 holesLeft = qint64(items.size());
    qint64 next = 0;
    for (const auto& [index, entry] : items) {
        const qint64 hole = index - next;
        if (hole <= holesLeft) {
            for (qint64 k = 0; k < hole; ++k)
                list.append(QString());
            holesLeft -= hole;
        }
        list.append(entries[entry].Value);
        next = qint64(index) + 1;
    }
    if (clean) {
        const int count = ReadInteger(prefix + QStringLiteral("ListCount"), 0);
        *clean = qint64(items.size()) == count && next == count;
    }
    return list;
}

bool TAppIni::WriteList(const QString& prefix, const QStringList& list)
{
    // Store rather than WriteString, so the count and items only change the document and the
    // single WriteFile below writes them together.
    Store(prefix + QStringLiteral("ListCount"), QString::number(list.size()));
    const QString itemPrefix = prefix + QStringLiteral("List");
    for (qsizetype i = 0; i < list.size(); ++i)
        Store(itemPrefix + QString::number(i), list.at(i));
    // Items past the new end go, wherever they stand (a damaged file may have holes before
    // them), and so do older twins of an item's key.
    auto& entries = fSections[fMain].Entries;
    const QString lowerPrefix = itemPrefix.toLower();
    std::vector<bool> stale(entries.size());
    bool anyStale = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QString key = entries[i].Key.toLower();
        const int index = ListItemIndex(key, lowerPrefix);
        // An entry is stale when its index lies past the new list or when fMainIndex points at a
        // later twin of the same key, the one Store just updated.
        if (index >= 0 && (index >= list.size() || fMainIndex.value(key) != i)) {
            stale[i] = true;
            anyStale = true;
        }
    }
    if (anyStale) {
        // One pass instead of one erase per item: a long list shrinking to a short one stays cheap.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!stale[i])
                entries[kept++] = std::move(entries[i]);
        }
        entries.resize(kept);
        fChanged = true;
        // Compaction moved entries, so their positions in the index must be rebuilt.
        ReindexMain();
    }
    return WriteFile();
}

bool TAppIni::SaveFormPlacement(const TPlacementRecord& form, bool positionOnly,
                                const QString& prefix)
{
    Store(prefix + QStringLiteral("Top"), QString::number(form.Top));
    Store(prefix + QStringLiteral("Left"), QString::number(form.Left));
    if (!positionOnly) {
        Store(prefix + QStringLiteral("Height"), QString::number(form.Height));
        Store(prefix + QStringLiteral("Width"), QString::number(form.Width));
        Store(prefix + QStringLiteral("State"),
              form.Maximised ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return WriteFile();
}

TPlacementRecord TAppIni::RestoreFormPlacement(const TPlacementRecord& form, bool positionOnly,
                                               const QString& prefix, bool canMaximise) const
{
    TPlacementRecord placed = form;
    const int state = ReadInteger(prefix + QStringLiteral("State"), form.Maximised ? 1 : 0);
    // For a maximised form the stored rectangle is not read; the form keeps its own values.
    if (!form.Maximised) {
        placed.Top = ReadInteger(prefix + QStringLiteral("Top"), form.Top);
        placed.Left = ReadInteger(prefix + QStringLiteral("Left"), form.Left);
    }
    if (!positionOnly) {
        if (!form.Maximised) {
            placed.Height = ReadInteger(prefix + QStringLiteral("Height"), form.Height);
            placed.Width = ReadInteger(prefix + QStringLiteral("Width"), form.Width);
        }
        // The stored state counts only when positionOnly is false, and canMaximise can overrule
        // it.
        placed.Maximised = state != 0 && canMaximise;
    }
    return placed;
}

TAppIni::TDeferWrites::TDeferWrites(TAppIni& ini) : fIni(ini)
{
    ++fIni.fDeferDepth;
}

TAppIni::TDeferWrites::~TDeferWrites()
{
    // Only the outermost guard writes; nested ones just count down.
    if (--fIni.fDeferDepth == 0)
        fIni.WriteFile();
}
