/*
 * Keeps an ini document in memory as ordered sections of entries, comment and stray lines
 * included, but reads and writes only the section "Main". SetFileName reads and parses the file;
 * Parse rebuilds fSections, finds or appends "Main" and calls ReindexMain, which maps lower-cased
 * keys to entry positions. Reads go through Find on that index. Writes go through Store, which
 * updates or appends an entry, and then WriteFile, which composes the whole document and hands it
 * to WriteTextFileAtomically. Anything that removes entries must call ReindexMain afterwards,
 * because the positions shift.
 */
#include "app/AppIniClass.h"

#include "support/TextFile.h"

#include <QFile>

namespace {

const QString MainSection = QStringLiteral("Main");

} // namespace

void TAppIni::SetFileName(const QString& name)
{
    // Assigning the same name again returns before any reread, so the in-memory document stays as
    // it is, including deletions not yet written.
    if (name == fFileName)
        return;
    fFileName = name;
    // Parsing empty text leaves a lone, empty "Main" section, so an empty name or an unreadable
    // file still gives a usable document.
    Parse(QString());
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const TDecodedText decoded = DecodeText(file.readAll());
    file.close();
    Parse(decoded.Text);
    // Settings written by older versions may be UTF-16 or in the Windows code page; convert
    // them once so that every later write keeps one encoding.
    if (decoded.Encoding != TTextEncoding::Utf8Bom && decoded.Encoding != TTextEncoding::Utf8)
        WriteFile();
}

void TAppIni::Parse(const QString& text)
{
    fSections.clear();
    // The unnamed first section collects lines before any header; it is dropped below when nothing
    // landed in it.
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
        // A line starting with ";", with no "=", or with "=" first (as in "=x") is kept, trimmed,
        // as a keyless entry.
        if (line.startsWith(u';') || equals <= 0) {
            fSections.back().Entries.push_back({QString(), line});
            continue;
        }
        // The value is everything after "=" exactly as stored, up to the end of the line.
        const qsizetype rawEquals = rawLine.indexOf(u'=');
        // The key comes from the trimmed line but the value from the raw one, so "  Name = a b "
        // gives key "Name" and value " a b ".
        fSections.back().Entries.push_back({line.left(equals).trimmed(), rawLine.mid(rawEquals + 1)});
    }
    if (fSections.front().Entries.empty())
        fSections.erase(fSections.begin());
    // fSections.size() marks "not found"; the first section named Main in any case wins, and later
    // ones are kept but never read.
    fMain = fSections.size();
    for (std::size_t i = 0; i < fSections.size(); ++i) {
        if (fSections[i].Name.compare(MainSection, Qt::CaseInsensitive) == 0) {
            fMain = i;
            break;
        }
    }
    if (fMain == fSections.size())
        fSections.push_back({MainSection, {}});
    ReindexMain();
}

void TAppIni::ReindexMain()
{
    fMainIndex.clear();
    const auto& entries = fSections[fMain].Entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // QHash::insert replaces, so for a key repeated in Main the last entry is the one found
        // and updated.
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
        // Only a leading unnamed section goes without a header; a section named "" further on is
        // written as "[]".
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

bool TAppIni::WriteFile() const
{
    return !fFileName.isEmpty() && WriteTextFileAtomically(fFileName, Compose());
}

const QString* TAppIni::Find(const QString& key) const
{
    const auto it = fMainIndex.constFind(key.toLower());
    // The pointer stays valid only until Store, DeleteValue, WriteList or Parse changes the
    // entries vector.
    return it == fMainIndex.constEnd() ? nullptr : &fSections[fMain].Entries[*it].Value;
}

void TAppIni::Store(const QString& key, const QString& value)
{
    const auto it = fMainIndex.constFind(key.toLower());
    auto& entries = fSections[fMain].Entries;
    if (it != fMainIndex.constEnd()) {
        entries[*it].Value = value;
        return;
    }
    // The new entry's position is the size before push_back; it keeps the caller's spelling while
    // lookups ignore case.
    fMainIndex.insert(key.toLower(), entries.size());
    entries.push_back({key, value});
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
    // Erasing moves every later entry down one place, so the whole index is rebuilt.
    entries.erase(entries.begin() + std::ptrdiff_t(*it));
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
    // "0x1F" reads as 31 and "12" as 12; anything that fails to parse gives the default.
    const int value = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)
                          ? text.mid(2).toInt(&ok, 16)
                          : text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TAppIni::ReadBool(const QString& key, bool defaultValue) const
{
    // Any non-zero integer reads as true, and an unparsable value falls back through ReadInteger's
    // default.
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

QStringList TAppIni::ReadList(const QString& prefix) const
{
    // A negative stored count is treated as zero.
    const int count = std::max(ReadInteger(prefix + QStringLiteral("ListCount"), 0), 0);
    QStringList list;
    list.reserve(count);
    const QString itemPrefix = prefix + QStringLiteral("List");
    for (int i = 0; i < count; ++i)
        list.append(ReadString(itemPrefix + QString::number(i), QString()));
    return list;
}

bool TAppIni::WriteList(const QString& prefix, const QStringList& list)
{
    Store(prefix + QStringLiteral("ListCount"), QString::number(list.size()));
    const QString itemPrefix = prefix + QStringLiteral("List");
    for (qsizetype i = 0; i < list.size(); ++i)
        Store(itemPrefix + QString::number(i), list.at(i));
    std::vector<bool> stale;
    // The search starts at the new length and stops at the first missing number: a list of 5
    // rewritten with 2 marks List2 to List4.
    for (qsizetype k = list.size();; ++k) {
        const auto it = fMainIndex.constFind((itemPrefix + QString::number(k)).toLower());
        if (it == fMainIndex.constEnd())
            break;
        stale.resize(fSections[fMain].Entries.size());
        stale[*it] = true;
    }
    if (!stale.empty()) {
        // One pass instead of one erase per item: a long list shrinking to a short one stays cheap.
        auto& entries = fSections[fMain].Entries;
        // Surviving entries move forward in order, after which the positions in fMainIndex are
        // stale until ReindexMain.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!stale[i])
                entries[kept++] = std::move(entries[i]);
        }
        entries.resize(kept);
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
        Store(prefix + QStringLiteral("State"), form.Maximised ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return WriteFile();
}

TPlacementRecord TAppIni::RestoreFormPlacement(const TPlacementRecord& form, bool positionOnly,
                                               const QString& prefix, bool canMaximise) const
{
    TPlacementRecord placed = form;
    // State is read even with positionOnly, but is applied only without it.
    const int state = ReadInteger(prefix + QStringLiteral("State"), form.Maximised ? 1 : 0);
    // A window that is currently maximised keeps its own rectangle; only a normal one takes the
    // stored position and size.
    if (!form.Maximised) {
        placed.Top = ReadInteger(prefix + QStringLiteral("Top"), form.Top);
        placed.Left = ReadInteger(prefix + QStringLiteral("Left"), form.Left);
    }
    if (!positionOnly) {
        if (!form.Maximised) {
            placed.Height = ReadInteger(prefix + QStringLiteral("Height"), form.Height);
            placed.Width = ReadInteger(prefix + QStringLiteral("Width"), form.Width);
        }
        // The stored state maximises the window only when the caller allows it.
        placed.Maximised = state != 0 && canMaximise;
    }
    return placed;
}
