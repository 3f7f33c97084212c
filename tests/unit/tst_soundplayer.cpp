#include "Fakes.h"
#include "sound/SoundCatalogue.h"
#include "sound/SoundPlayer.h"
#include "sound/VolumeSet.h"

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

    void theEndOfTheProgramStillRestoresTheLevel()
    {
        fPlayer->SaveSystemVolume();
        fVolume->SetVolume(90);
        fPlayer->StopSound();
        fPlayer.reset();
        QCOMPARE(fSystemVolume.Level, 40);
    }
};

QTEST_GUILESS_MAIN(TestSoundPlayer)
#include "tst_soundplayer.moc"
