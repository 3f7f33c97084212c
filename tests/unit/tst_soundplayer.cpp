#include "Fakes.h"
#include "sound/SoundCatalogue.h"
#include "sound/SoundPlayer.h"
#include "sound/VolumeSet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The sound player against stand-ins for the audio output and the volume: the user's level
// comes back after an alarm, also when a second alarm follows at once.
class TestSoundPlayer : public QObject
{
    Q_OBJECT

    TFakeAudioOutput fAudio;
    TFakeSystemVolume fSystemVolume;
    TFakeTones fTones;
    QTemporaryDir fSounds;
    std::unique_ptr<TVolumeSet> fVolume;
    std::unique_ptr<TSoundCatalogue> fCatalogue;
    std::unique_ptr<TSoundPlayer> fPlayer;

private slots:
    void init()
    {
        fSystemVolume.Level = 40;
        fSystemVolume.Muted = true;
        fVolume = std::make_unique<TVolumeSet>(fSystemVolume);
        fCatalogue = std::make_unique<TSoundCatalogue>(fSounds.path() + u'/');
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
        QTest::qWait(300);
        QCOMPARE(fSystemVolume.Level, 70);
        fPlayer->StopSound();
        QTRY_COMPARE(fSystemVolume.Level, 40);
    }

    // A sound made ready ahead starts as that very stream; any other sound, or the same one
    // with the other loop setting, is opened as always and leaves the prepared one waiting.
    void aPreparedSoundStartsWithoutOpeningAnything()
    {
        const QString bells = SoundFile(QStringLiteral("bells.wav"));
        const QString birds = SoundFile(QStringLiteral("birds.mp3"));
        fPlayer->PrepareSound(bells, true);
        fPlayer->PrepareSound(bells, true);
        QCOMPARE(fAudio.Created, QStringList{bells});
        QCOMPARE(fPlayer->PreparedSound(), bells);

        fPlayer->PlaySound(birds, true, true, false);
        fPlayer->PlaySound(bells, false, true, false);
        QCOMPARE(fAudio.Created, QStringList({bells, birds, bells}));
        QCOMPARE(fPlayer->PreparedSound(), bells);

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
        QCOMPARE(fSystemVolume.Level, 40);
    }

private:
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
