#pragma once

#include "app/SettingsKeys.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

/// A window's place as the settings store keeps it: for a maximised window the rectangle it
/// returns to when restored down.
struct TPlacementRecord
{
    int Top = 0;
    int Left = 0;
    int Height = 0;
    int Width = 0;
    bool Maximised = false;
};

/// Why a settings file could not be read cleanly, and where the copy kept of it lies.
struct TReadProblem
{
    QString Reason;
    QString CopyName; ///< empty when no copy could be made; the file is then never written
};

/// The program's one store of settings: typed values, string lists and window placements, all
/// in the section "Main" of an ini file kept as UTF-8 with a byte-order mark. The in-memory
/// document is the truth; every write replaces the file as a whole, atomically, so a crash
/// leaves either the old or the new file and never half of one.
class TAppIni
{
public:
    TAppIni() = default;
    TAppIni(const TAppIni&) = delete;
    TAppIni& operator=(const TAppIni&) = delete;

    /// Assigns the settings file and reads it; a file in another encoding than UTF-8 is
    /// rewritten once as UTF-8 with a byte-order mark. A file that is not text, or has no
    /// section "Main", is kept as a copy first (KeepCopy).
    void SetFileName(const QString& name);
    const QString& FileName() const { return fFileName; }

    /// Keeps a copy of the settings file as it is on the disk before anything is written over
    /// a file that could not be read cleanly; once per process. When no copy can be made, the
    /// file is never written from then on, so nothing in it can be lost.
    void KeepCopy(const QString& reason);
    /// @return why the file could not be read cleanly and the copy kept of it, if it could not
    const std::optional<TReadProblem>& ReadProblem() const { return fReadProblem; }

    /// The handler hears of every write that failed although the folder lets this user write
    /// (a full disk, an I/O error), with the reason; a failure before the handler was set
    /// reaches it at once.
    void SetWriteFailedHandler(std::function<void(const QString&)> handler);

    bool ReadBool(const QString& key, bool defaultValue) const;
    /// @return the decimal or "0x" hexadecimal value, or the default when absent or unparsable
    int ReadInteger(const QString& key, int defaultValue) const;
    QString ReadString(const QString& key, const QString& defaultValue) const;

    /// Each write stores the value and then the whole file; a write that changes nothing in a
    /// file that is there leaves the file alone.
    /// @return true when the file on the disk holds the new value
    bool WriteBool(const QString& key, bool value);
    bool WriteInteger(const QString& key, int value);
    bool WriteString(const QString& key, const QString& value);

    /// The same for a key of the settings table, with its default.
    bool Read(const TSetting<bool>& setting) const
    {
        return ReadBool(setting.Key, setting.Default);
    }
    int Read(const TSetting<int>& setting) const
    {
        return ReadInteger(setting.Key, setting.Default);
    }
    QString Read(const TSetting<QLatin1String>& setting) const
    {
        return ReadString(setting.Key, setting.Default);
    }
    bool Write(const TSetting<bool>& setting, bool value) { return WriteBool(setting.Key, value); }
    bool Write(const TSetting<int>& setting, int value) { return WriteInteger(setting.Key, value); }

    bool ValueExists(const QString& key) const;
    /// Removes the key from the in-memory document; the file follows with the next write.
    void DeleteValue(const QString& key);

    /// @return the items stored under the prefix, in index order. The stored count is a hint:
    /// every item present is read, whatever the count says, and a missing item between them
    /// reads as an empty string (never more of those than items present), so a damaged count
    /// or index can neither hang the reader nor make the list outgrow the file.
    /// @param clean set to whether the count and the items agree
    QStringList ReadList(const QString& prefix, bool* clean = nullptr) const;
    /// Stores the list under the prefix, drops the items of a longer list stored before, and
    /// writes the file once.
    /// @return true when the file on the disk holds the new list
    bool WriteList(const QString& prefix, const QStringList& list);

    /// Stores a window's place under the prefix (Top, Left and, unless positionOnly, Height,
    /// Width and State).
    /// @return true when the file on the disk holds the new values
    bool SaveFormPlacement(const TPlacementRecord& form, bool positionOnly, const QString& prefix);
    /// @return the window's place after applying the stored values to the current one
    TPlacementRecord RestoreFormPlacement(const TPlacementRecord& form, bool positionOnly,
                                          const QString& prefix, bool canMaximise) const;

    /// While one lives, the writes of a single step only change the document, and the file is
    /// written once, atomically, when the last one ends (and only if anything changed). The
    /// writes meanwhile answer true; a failure of the one write reaches the failure handler.
    class TDeferWrites
    {
    public:
        explicit TDeferWrites(TAppIni& ini);
        ~TDeferWrites();
        TDeferWrites(const TDeferWrites&) = delete;
        TDeferWrites& operator=(const TDeferWrites&) = delete;

    private:
        TAppIni& fIni;
    };

    /// @return how many times the file was written by this object
    int FileWrites() const { return fFileWrites; }

private:
    struct TEntry
    {
        QString Key; ///< empty for a line that is not a key (a comment), kept as it was
        QString Value;
    };
    struct TSection
    {
        QString Name;
        std::vector<TEntry> Entries;
    };

    /// @return whether the text has a section "Main"
    bool Parse(const QString& text);
    QString Compose() const;
    /// Marks the document changed unless the key already held the value.
    void Store(const QString& key, const QString& value);
    const QString* Find(const QString& key) const;
    void ReindexMain();
    /// Writes the document when it differs from the file (or the file is gone), unless writes
    /// are deferred.
    bool WriteFile();
    /// @return the entries of the list's items present under the prefix, in index order
    std::vector<std::pair<int, std::size_t>> ListItems(const QString& prefix) const;

    QString fFileName;
    std::optional<TReadProblem> fReadProblem;
    bool fWritesBlocked = false; ///< a file that could not be read and not be copied
    bool fChanged = false;       ///< the document holds what the file does not
    int fDeferDepth = 0;         ///< TDeferWrites alive
    int fFileWrites = 0;
    std::function<void(const QString&)> fWriteFailed;
    QString fUnreportedWriteFailure;
    std::vector<TSection> fSections;
    std::size_t fMain = 0;                  ///< index of the section "Main" in fSections
    QHash<QString, std::size_t> fMainIndex; ///< lower-case key to its entry in "Main"
};
