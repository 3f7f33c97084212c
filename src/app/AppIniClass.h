#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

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
    /// rewritten once as UTF-8 with a byte-order mark.
    void SetFileName(const QString& name);
    const QString& FileName() const { return fFileName; }

    bool ReadBool(const QString& key, bool defaultValue) const;
    /// @return the decimal or "0x" hexadecimal value, or the default when absent or unparsable
    int ReadInteger(const QString& key, int defaultValue) const;
    QString ReadString(const QString& key, const QString& defaultValue) const;

    /// Each write stores the value and then the whole file.
    /// @return true when the file on the disk holds the new value
    bool WriteBool(const QString& key, bool value);
    bool WriteInteger(const QString& key, int value);
    bool WriteString(const QString& key, const QString& value);

    bool ValueExists(const QString& key) const;
    /// Removes the key from the in-memory document; the file follows with the next write.
    void DeleteValue(const QString& key);

    /// @return the items stored under the prefix; a missing item reads as an empty string
    QStringList ReadList(const QString& prefix) const;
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

    void Parse(const QString& text);
    QString Compose() const;
    void Store(const QString& key, const QString& value);
    const QString* Find(const QString& key) const;
    void ReindexMain();
    bool WriteFile() const;

    QString fFileName;
    std::vector<TSection> fSections;
    std::size_t fMain = 0;                 ///< index of the section "Main" in fSections
    QHash<QString, std::size_t> fMainIndex; ///< lower-case key to its entry in "Main"
};
