/*
 * Fakes for audio output, system volume and tones live as fields for the whole class. init resets
 * their recorded state and builds a fresh volume set, catalogue and player on them for each test.
 * Most tests save the user's level (40, muted), raise it and stop the sound. They then wait with
 * QTRY for the level to come back, because the restore happens later from the event loop.
 * otherSounds builds its own player so it can record warnings and opened targets.
 */
#include "Fakes.h"
#include "TestSupport.h"
#include "sound/SoundCatalogue.h"
#include "sound/SoundPlayer.h"
#include "sound/VolumeSet.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The sound player against stand-ins for the audio output and the volume: the user's level
// comes back after an alarm, also when a second alarm follows at once; how long a sound plays;
// what is played, opened or beeped for sounds that are no sound file.
class TestSoundPlayer : public QObject
{
    Q_OBJECT

    TFakeAudioOutput fAudio;
    // Holds the Level and Muted state that TVolumeSet changes and that the tests read back.
    TFakeSystemVolume fSystemVolume;
    TFakeTones fTones;
    QTemporaryDir fSounds;
    // Rebuilt for each test in init; cleanup destroys the player first, since it was built on the
    // volume set and the catalogue.
    std::unique_ptr<TVolumeSet> fVolume;
    std::unique_ptr<TSoundCatalogue> fCatalogue;
    std::unique_ptr<TSoundPlayer> fPlayer;

private slots:
    void init()
    {
        fAudio.Created.clear();
        fAudio.FailingFiles.clear();
        fTones.Played = 0;
        // 40 and muted is the user's state that every test expects back after an alarm.
        fSystemVolume.Level = 40;
        fSystemVolume.Muted = true;
        fVolume = std::make_unique<TVolumeSet>(fSystemVolume);
        fCatalogue = std::make_unique<TSoundCatalogue>(fSounds.path() + u'/');
        // The last two callbacks, for warnings and for opening targets, do nothing here.
        fPlayer = std::make_unique<TSoundPlayer>(
            fAudio, *fVolume, *fCatalogue, fTones.Opener(), [](const QString&) {},
            [](const QString&) {});
    }
    void cleanup()
    {
        fPlayer.reset();
        fCatalogue.reset();
        fVolume.reset();
    }

    void theLevelComesBackOnceTheSoundHasStopped()
    {
        fPlayer->SaveSystemVolume();
        fVolume->SetMute(false);
        fVolume->SetVolume(90);
        fPlayer->StopSound();
        // Not at once: the stopped stream falls silent first.
        QCOMPARE(fSystemVolume.Level, 90);
        // The mute state comes back with the level, and VolumeSaved is cleared so that a later
        // alarm saves afresh.
        QTRY_COMPARE(fSystemVolume.Level, 40);
        QVERIFY(fSystemVolume.Muted);
        QVERIFY(!fPlayer->VolumeSaved);
    }

    void anAlarmRightAfterAnotherKeepsTheLevelOfBeforeBoth()
    {
        fPlayer->SaveSystemVolume();
        fVolume->SetVolume(90);
        fPlayer->StopSound();
        // The next alarm comes before the level went back: its own level is not undone by
        // the first alarm's late restore, and the end of it restores the user's.
        fPlayer->SaveSystemVolume();
        fVolume->SetVolume(70);
        // The second save cancels the pending restore from the first stop, so processing events
        // cannot drop 70 back to 40. It must also keep the level saved before 90: the final stop
        // restores 40, not 90.
        QVERIFY(!fPlayer->tmrRestoreVolume.isActive());
        QCoreApplication::processEvents();
        QCOMPARE(fSystemVolume.Level, 70);
        fPlayer->StopSound();
        QTRY_COMPARE(fSystemVolume.Level, 40);
    }

    void playDurationArmsTheStop_data()
    {
        // Duration choices map to minutes: 1→1, 2→5, 3→10, 4→30 and 5→60. Choice 0, 6 and
        // negatives leave the stop timer off.
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("minutes");
        QTest::addRow("until the alarm is closed") << 0 << 0;
        QTest::addRow("one minute") << 1 << 1;
        QTest::addRow("five minutes") << 2 << 5;
        QTest::addRow("ten minutes") << 3 << 10;
        QTest::addRow("half an hour") << 4 << 30;
        QTest::addRow("an hour") << 5 << 60;
        QTest::addRow("an unknown choice") << 6 << 0;
        QTest::addRow("a negative choice") << -1 << 0;
    }
    void playDurationArmsTheStop()
    {
        QFETCH(int, duration);
        QFETCH(int, minutes);
        fPlayer->PlaySoundDuration = duration;
        fPlayer->StartStopSoundTimer();
        // The interval is in milliseconds; for example, choice 4 gives 30 × 60000 = 1800000.
        QCOMPARE(fPlayer->tmrStopSound.isActive(), minutes > 0);
        if (minutes > 0)
            QCOMPARE(fPlayer->tmrStopSound.interval(), minutes * 60000);
    }

    void theStopTimerEndsTheSoundAndBringsTheLevelBack()
    {
        const QString file = fSounds.filePath(QStringLiteral("tone.wav"));
        WriteFileBytes(file, "RIFF");
        fPlayer->SaveSystemVolume();
        fVolume->SetVolume(90);
        fPlayer->PlaySound(file, true, true, true);
        QVERIFY(fAudio.Current && fAudio.Current->IsActive());
        // Shortens the armed stop to 10 ms. Expected afterwards: the channel is gone, the activity
        // check has stopped and the level is back.
        fPlayer->tmrStopSound.setInterval(10);
        fPlayer->tmrStopSound.start();
        QTRY_VERIFY_WITH_TIMEOUT(fPlayer->SoundChannel == nullptr, 10000);
        QVERIFY(!fPlayer->tmrCheckActivePlaying.isActive());
        QTRY_COMPARE_WITH_TIMEOUT(fSystemVolume.Level, 40, 10000);
    }

    void aSoundThatEndsByItselfBringsTheLevelBack()
    {
        const QString file = fSounds.filePath(QStringLiteral("tone.wav"));
        WriteFileBytes(file, "RIFF");
        fPlayer->SaveSystemVolume();
        fVolume->SetVolume(90);
        // Counts PlayingChanged. When the fake stream ends by itself, two emissions are expected,
        // the second carrying false.
        QSignalSpy playing(fPlayer.get(), &TSoundPlayer::PlayingChanged);
        fPlayer->PlaySound(file, false, true, true);
        QVERIFY(fPlayer->SoundPlaying());
        fAudio.Current->End();
        QTRY_COMPARE_WITH_TIMEOUT(playing.size(), 2, 10000);
        QCOMPARE(playing.at(1).at(0).toBool(), false);
        QTRY_COMPARE_WITH_TIMEOUT(fSystemVolume.Level, 40, 10000);
        QVERIFY(fSystemVolume.Muted);
    }

    void otherSounds_data()
    {
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("streamed");
        QTest::addColumn<bool>("plays");
        QTest::addColumn<bool>("beeps");
        // Columns: the sound asked for, the target handed to the open callback, the file the fake
        // output was asked to create, whether it plays, and whether a beep thread runs. '@' is
        // replaced by the sounds folder path before use.
        QTest::addRow("nothing plays nothing") << ""
                                               << ""
                                               << "" << false << false;
        QTest::addRow("a web page is opened") << "https://example.org/wake"
                                              << "https://example.org/wake"
                                              << "" << false << false;
        // A URL ending in .mp3 is neither opened nor streamed, and it beeps.
        QTest::addRow("a URL of an MP3 is no local file and beeps")
            << "https://example.org/wake.mp3"
            << ""
            << "" << false << true;
        QTest::addRow("a folder plays a sound of it") << "@/one"
                                                      << ""
                                                      << "@/one/only.wav" << true << false;
        QTest::addRow("a folder without sounds is opened") << "@/none"
                                                           << "@/none"
                                                           << "" << false << false;
        QTest::addRow("a document is opened") << "@/notes.txt"
                                              << "@/notes.txt"
                                              << "" << false << false;
        QTest::addRow("a playlist is handed to the desktop's player") << "@/list.m3u"
                                                                      << "@/list.m3u"
                                                                      << "" << false << false;
        // The stream for broken.mp3 is created, but opening fails, so it beeps instead, with no
        // warning expected.
        QTest::addRow("a sound that fails to open beeps") << "@/broken.mp3"
                                                          << ""
                                                          << "@/broken.mp3" << false << true;
    }
    void otherSounds()
    {
        QFETCH(QString, sound);
        QFETCH(QString, opened);
        QFETCH(QString, streamed);
        QFETCH(bool, plays);
        QFETCH(bool, beeps);
        const QDir dir(fSounds.path());
        dir.mkpath(QStringLiteral("one"));
        dir.mkpath(QStringLiteral("none"));
        WriteFileBytes(dir.filePath(QStringLiteral("one/only.wav")), "RIFF");
        WriteFileBytes(dir.filePath(QStringLiteral("notes.txt")), "a note");
        WriteFileBytes(dir.filePath(QStringLiteral("list.m3u")), "only.wav\n");
        WriteFileBytes(dir.filePath(QStringLiteral("broken.mp3")), "not a sound");
        // Marks broken.mp3 in the fake output to fail with a file format error.
        fAudio.FailingFiles[dir.filePath(QStringLiteral("broken.mp3"))] = AudioError::FileFormat;
        for (QString* text : {&sound, &opened, &streamed})
            text->replace(u'@', fSounds.path());
        QStringList warnings;
        QStringList openedNow;
        TSoundPlayer player(
            fAudio, *fVolume, *fCatalogue, fTones.Opener(),
            [&](const QString& text) { warnings << text; },
            [&](const QString& target) { openedNow << target; });
        // Cleared after the player is built, so only the streams from this PlaySound are counted.
        fAudio.Created.clear();
        player.PlaySound(sound, false, true, false);
        QCOMPARE(openedNow, opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(player.SoundPlaying(), plays);
        QCOMPARE(fAudio.Created, streamed.isEmpty() ? QStringList() : QStringList{streamed});
        QCOMPARE(player.BeepThread != nullptr, beeps);
        QCOMPARE(warnings, QStringList());
        player.StopSound();
    }

    // A sound made ready ahead starts as that very stream; any other sound, or the same one
    // with the other loop setting, is opened as always and leaves the prepared one waiting.
    void aPreparedSoundStartsWithoutOpeningAnything()
    {
        const QString bells = SoundFile(QStringLiteral("bells.wav"));
        const QString birds = SoundFile(QStringLiteral("birds.mp3"));
        fPlayer->PrepareSound(bells, true);
        // Preparing the same sound twice creates a single stream.
        fPlayer->PrepareSound(bells, true);
        QCOMPARE(fAudio.Created, QStringList{bells});
        QCOMPARE(fPlayer->PreparedSound(), bells);

        fPlayer->PlaySound(birds, true, true, false);
        fPlayer->PlaySound(bells, false, true, false);
        // Both calls differ from what was prepared (another file, and another loop setting), so
        // each opens a new stream. The prepared bells stays waiting.
        QCOMPARE(fAudio.Created, QStringList({bells, birds, bells}));
        QCOMPARE(fPlayer->PreparedSound(), bells);

        // Same file and same loop setting as prepared: no new stream is created, the sound plays,
        // the prepared slot empties and nothing beeps.
        fPlayer->PlaySound(bells, true, true, false);
        QCOMPARE(fAudio.Created.size(), 3);
        QVERIFY(fPlayer->SoundPlaying());
        QCOMPARE(fPlayer->PreparedSound(), QString());
        QCOMPARE(fTones.Played.load(), 0);
    }

    // What cannot be prepared is left to the alarm, which beeps as it always did; nothing is
    // prepared for what is not a sound file.
    void aSoundThatCannotBePreparedStillBeeps()
    {
        // A file that fails, a text file and a missing file: none is left prepared. Playing the
        // failing file then falls back to beeping.
        const QString broken = SoundFile(QStringLiteral("broken.wav"));
        fAudio.FailingFiles[broken] = AudioError::FileFormat;
        fPlayer->PrepareSound(broken, true);
        fPlayer->PrepareSound(SoundFile(QStringLiteral("notes.txt")), true);
        fPlayer->PrepareSound(fSounds.filePath(QStringLiteral("missing.wav")), true);
        QCOMPARE(fPlayer->PreparedSound(), QString());
        fPlayer->PlaySound(broken, true, true, false);
        QTRY_VERIFY(fTones.Played.load() > 0);
        QVERIFY(!fPlayer->SoundPlaying());
        fPlayer->StopSound();
    }

    void theEndOfTheProgramStillRestoresTheLevel()
    {
        fPlayer->SaveSystemVolume();
        fVolume->SetVolume(90);
        fPlayer->StopSound();
        fPlayer.reset();
        // No waiting here: destroying the player after StopSound must already have brought back
        // the saved level.
        QCOMPARE(fSystemVolume.Level, 40);
    }

private:
    // Creates the file with a few bytes when it can be opened. The path is returned even if
    // writing failed.
    QString SoundFile(const QString& name) const
    {
        const QString path = fSounds.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("RIFF");
        return path;
    }
};

QTEST_GUILESS_MAIN(TestSoundPlayer)
#include "tst_soundplayer.moc"
