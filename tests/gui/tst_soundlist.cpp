/*
 * Checks that FillSoundList replaces a combo box's entries with the sound files found by a
 * catalogue built over a temporary folder. Names with a language text show that text, and the list
 * comes out sorted case-insensitively with the "(None)" entry in it.
 */
#include "TestSupport.h"
#include "firing/SoundList.h"
#include "lang/VelLanguages.h"
#include "sound/SoundCatalogue.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

class TestSoundList : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Lang().Clear(); }

    void namesAreSortedWithTheNoneEntryAmongThem()
    {
        QTemporaryDir dir;
        for (const char* name : {"Twinkle.mp3", "Bells7.mp3", "alpha.mp3", "Rooster.mp3", "Zebra.mp3"})
            WriteFileBytes(dir.filePath(QString::fromLatin1(name)), "data");
        // Texts 140, 157 and 160 give the names shown for the Bells, Rooster and Twinkle files;
        // per the expected list, Bells7.mp3 shows as "Bells 7".
        Lang().SetText(140, QStringLiteral("Bells"));
        Lang().SetText(157, QStringLiteral("Rooster"));
        Lang().SetText(160, QStringLiteral("Twinkle"));
        TSoundCatalogue catalogue(dir.path() + u'/');
        catalogue.BuildSoundCatalogue();

        QComboBox combo;
        // This entry must be gone afterwards, so filling the list clears it first.
        combo.addItem(QStringLiteral("stale entry"));
        FillSoundList(catalogue, combo);
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        // Lower-case "alpha" before "Bells" shows that the sort ignores case.
        QCOMPARE(items, (QStringList{"(None)", "alpha", "Bells 7", "Rooster", "Twinkle", "Zebra"}));
    }
};

QTEST_MAIN(TestSoundList)
#include "tst_soundlist.moc"
