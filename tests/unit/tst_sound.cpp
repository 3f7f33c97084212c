/*
 * Tests the sound helpers with data tables and temporary folders. AudioErrorText formats audio
 * error codes. IsAudioFile checks extensions. PickRandomSoundFile picks a file from a folder.
 * TSoundCatalogue turns sound file names into display names through the language texts, lists a
 * folder's .mp3 files, and maps chosen names back to files and paths. Lang() is global state
 * shared by all tests: rows set its code, EastAsian flag and texts, and cleanup resets them.
 */
#include "TestSupport.h"
#include "lang/VelLanguages.h"
#include "sound/Sound.h"
#include "sound/SoundCatalogue.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestSound : public QObject
{
    Q_OBJECT

    static void Touch(const QString& path) { WriteFileBytes(path, "data"); }

private slots:
    // QtTest calls this after each row of a data-driven test, so texts set for one row never leak
    // into the next.
    void cleanup()
    {
        Lang().Clear();
        Lang().Code = QStringLiteral("en");
        Lang().EastAsian = false;
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The format is "\r\nError: <text>\r\nError code: <n>". Codes without a text keep only the
        // "Error code" part.
        QTest::addRow("a known code gives its text and number")
            << 41 << QStringLiteral("\r\nError: Unsupported file format.\r\nError code: 41");
        QTest::addRow("zero is all right") << 0 << QStringLiteral("\r\nError: All is OK.\r\nError code: 0");
        // Code 26 lies inside the first table but has no entry, so it reads "Unknown error." Code
        // 47 is past the table and gets no text at all.
        QTest::addRow("a gap in the table reads unknown") << 26 << QStringLiteral("\r\nError: Unknown error.\r\nError code: 26");
        QTest::addRow("the quotes of the decoding channel stay")
            << 38 << QStringLiteral("\r\nError: The channel is/isn't a \"decoding channel\".\r\nError code: 38");
        QTest::addRow("the last code of the first table") << 46 << QStringLiteral("\r\nError: The device is busy.\r\nError code: 46");
        QTest::addRow("past the first table only the number") << 47 << QStringLiteral("\r\nError code: 47");
        // A second range runs from 1001 to 1005, and 6000 has a text of its own. Negative codes
        // and codes in the gaps around these ranges give only the number.
        QTest::addRow("the media table") << 1001
                                         << QStringLiteral("\r\nError: Windows Media (9 or above) is not installed.\r\nError code: 1001");
        QTest::addRow("the end of the media table") << 1005
                                                    << QStringLiteral("\r\nError: Publishing point initialization problem.\r\nError code: 1005");
        QTest::addRow("past the media table only the number") << 1006 << QStringLiteral("\r\nError code: 1006");
        QTest::addRow("the MP4 atom order")
            << 6000 << QStringLiteral("\r\nError: Non-streamable due to MP4 atom order (\"mdat\" before \"moov\").\r\nError code: 6000");
        QTest::addRow("a negative code only the number") << -1 << QStringLiteral("\r\nError code: -1");
    }
    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(AudioErrorText(code), text);
    }

    void audioFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("audio");
        // The extension is matched without regard to letter case. A URL counts by how it ends. A
        // bare "mp3" or a path whose last part has no extension is not audio.
        QTest::addRow("mp3") << QStringLiteral("/music/a.mp3") << true;
        QTest::addRow("upper-case FLAC") << QStringLiteral("/music/A.FLAC") << true;
        QTest::addRow("aifc") << QStringLiteral("x.aifc") << true;
        QTest::addRow("a URL ending in mp3") << QStringLiteral("https://example.org/song.mp3") << true;
        QTest::addRow("a web page") << QStringLiteral("https://example.org/") << false;
        QTest::addRow("a program") << QStringLiteral("/usr/bin/xterm") << false;
        QTest::addRow("a folder with a dot") << QStringLiteral("/music/v1.mp3/notes") << false;
        QTest::addRow("a text file") << QStringLiteral("readme.txt") << false;
        QTest::addRow("the extension alone counts") << QStringLiteral("mp3") << false;
    }
    void audioFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, audio);
        QCOMPARE(IsAudioFile(path), audio);
    }

    void randomSoundFileComesFromTheFolder()
    {
        // Of these, only .mp3, .wav and .wma are expected to be picked. The .txt file, the .ogg
        // file and the folder named like an mp3 never are.
        QTemporaryDir dir;
        for (const char* name : {"a.mp3", "b.wav", "c.wma", "d.txt", "e.ogg"})
            Touch(dir.filePath(QString::fromLatin1(name)));
        QDir(dir.path()).mkdir(QStringLiteral("folder.mp3"));
        const QStringList allowed = {dir.filePath(QStringLiteral("a.mp3")), dir.filePath(QStringLiteral("b.wav")),
                                     dir.filePath(QStringLiteral("c.wma"))};
        QSet<QString> seen;
        // With 200 picks among three files, missing one of them by chance is very unlikely unless
        // the choice is badly skewed.
        for (int i = 0; i < 200; ++i) {
            const QString picked = PickRandomSoundFile(dir.path());
            QVERIFY2(allowed.contains(picked), qPrintable(picked));
            seen.insert(picked);
        }
        QCOMPARE(seen.size(), 3);
    }

    void folderWithoutSoundsStaysTheFolder()
    {
        QTemporaryDir dir;
        Touch(dir.filePath(QStringLiteral("notes.txt")));
        // When the folder holds no sound file, the folder path itself comes back.
        QCOMPARE(PickRandomSoundFile(dir.path()), dir.path());
    }

    void soundNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("translated");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("display");
        // Without a translation, a known key is shown in lower case. Text 141 is the translation
        // these rows set for "Birds".
        QTest::addRow("an untranslated name shows its key") << "en" << false << "Birds" << "birds";
        QTest::addRow("a translated name") << "en" << true << "Birds" << "Vögel";
        // A single trailing digit is a variant number, joined with a space except for Korean and
        // Japanese. Two digits, or a name not in the table, leave the name as it is.
        QTest::addRow("a variant keeps its number after a space") << "en" << true << "Birds2" << "Vögel 2";
        QTest::addRow("letter case of the file does not matter") << "en" << true << "bIRDS" << "Vögel";
        QTest::addRow("Korean puts no space before the number") << "ko" << true << "Birds7" << "Vögel7";
        QTest::addRow("Japanese puts no space before the number") << "jp" << true << "Birds7" << "Vögel7";
        QTest::addRow("an unknown name stays as it is") << "en" << true << "MyTune" << "MyTune";
        QTest::addRow("an unknown name keeps its digit") << "en" << true << "MyTune5" << "MyTune5";
        QTest::addRow("two digits are not a variant") << "en" << true << "Birds12" << "Birds12";
        QTest::addRow("the last key of the table") << "en" << false << "XYLOPHONE" << "xylophone";
        QTest::addRow("nothing stays nothing") << "en" << true << "" << "";
    }
    void soundNames()
    {
        QFETCH(QString, code);
        QFETCH(bool, translated);
        QFETCH(QString, base);
        QFETCH(QString, display);
        Lang().Code = code;
        // EastAsian is true only for "jp", yet the "ko" row also expects no space before the
        // number.
        Lang().EastAsian = code == QStringLiteral("jp");
        if (translated)
            Lang().SetText(141, QStringLiteral("Vögel"));
        // The folder does not exist; translating a name needs no folder.
        const TSoundCatalogue catalogue(QStringLiteral("/nowhere/"));
        QCOMPARE(catalogue.TranslateSoundName(base), display);
    }

    void catalogueListsTheMp3Files()
    {
        QTemporaryDir dir;
        // Only "Bells1.mp3" and "MyTune.mp3" are expected in the list. Upper-case "Loud.MP3", the
        // .wav file and the folder named like an mp3 are all left out.
        for (const char* name : {"Bells1.mp3", "MyTune.mp3", "Loud.MP3", "notes.txt", "Flute.wav"})
            Touch(dir.filePath(QString::fromLatin1(name)));
        QDir(dir.path()).mkdir(QStringLiteral("Folder.mp3"));
        Lang().SetText(14, QStringLiteral("(Keiner)"));
        Lang().SetText(140, QStringLiteral("Glocken"));

        TSoundCatalogue catalogue(dir.path() + u'/');
        catalogue.BuildSoundCatalogue();
        QCOMPARE(catalogue.SoundNames.size(), size_t(3));
        // Entry 0 is the "none" choice: an empty file name shown with text 14.
        QCOMPARE(catalogue.SoundNames[0].FileName, QString());
        QCOMPARE(catalogue.SoundNames[0].DisplayName, QStringLiteral("(Keiner)"));
        QMap<QString, QString> entries;
        for (size_t i = 1; i < catalogue.SoundNames.size(); ++i)
            entries.insert(catalogue.SoundNames[i].FileName, catalogue.SoundNames[i].DisplayName);
        // Compared as a map, so the order of the file entries does not matter. "Bells1" shows as
        // the text 140 translation plus " 1".
        QCOMPARE(entries, (QMap<QString, QString>{{"Bells1", "Glocken 1"}, {"MyTune", "MyTune"}}));

        QCOMPARE(catalogue.SoundFileToDisplayName(QStringLiteral("Bells1")), QStringLiteral("Glocken 1"));
        // Unknown names map to themselves both ways, and the "none" text maps back to an empty
        // file name. IsBuiltInSoundName matches letter case exactly and rejects an empty name.
        QCOMPARE(catalogue.SoundFileToDisplayName(QStringLiteral("Other")), QStringLiteral("Other"));
        QCOMPARE(catalogue.SoundDisplayToFileName(QStringLiteral("Glocken 1")), QStringLiteral("Bells1"));
        QCOMPARE(catalogue.SoundDisplayToFileName(QStringLiteral("(Keiner)")), QString());
        QCOMPARE(catalogue.SoundDisplayToFileName(QStringLiteral("/a/b.mp3")), QStringLiteral("/a/b.mp3"));
        QVERIFY(catalogue.IsBuiltInSoundName(QStringLiteral("MyTune")));
        QVERIFY(!catalogue.IsBuiltInSoundName(QStringLiteral("mytune")));
        QVERIFY(!catalogue.IsBuiltInSoundName(QString()));
    }

    void soundPaths_data()
    {
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("path");
        QTest::addRow("a file name of the catalogue") << "Bells1" << "/snd/Bells1.mp3";
        QTest::addRow("a display name of the catalogue") << "Glocken 1" << "/snd/Bells1.mp3";
        // A bare name is looked for in the sounds folder with ".mp3" added, even when it is not in
        // the catalogue. Names with an extension, a path, a drive or a scheme are returned
        // unchanged.
        QTest::addRow("a name not in the catalogue is looked for there too") << "Rooster" << "/snd/Rooster.mp3";
        QTest::addRow("a full path") << "/home/me/wake.ogg" << "/home/me/wake.ogg";
        QTest::addRow("a file name with an extension") << "wake.ogg" << "wake.ogg";
        QTest::addRow("a Windows path") << "C:\\Music\\wake" << "C:\\Music\\wake";
        QTest::addRow("a URL") << "https://example.org" << "https://example.org";
        QTest::addRow("nothing") << "" << "";
    }
    void soundPaths()
    {
        QFETCH(QString, sound);
        QFETCH(QString, path);
        Lang().SetText(140, QStringLiteral("Glocken"));
        QTemporaryDir dir;
        Touch(dir.filePath(QStringLiteral("Bells1.mp3")));
        TSoundCatalogue catalogue(dir.path() + u'/');
        catalogue.BuildSoundCatalogue();
        QString expected = path;
        // Swaps the five characters "/snd/" for the catalogue's folder, so expected paths match
        // the temporary directory.
        if (expected.startsWith(QStringLiteral("/snd/")))
            expected.replace(0, 5, catalogue.SoundsDir);
        QCOMPARE(catalogue.ResolveSoundPath(sound), expected);
    }
};

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
