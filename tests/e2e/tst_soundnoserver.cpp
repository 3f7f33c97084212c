/*
 * Runs the sound player, volume form and output on a machine where no sound server can be reached,
 * and checks how each of them fails. A manual play and the start-up check each give one exact
 * warning, while an alarm-style play starts a beep thread instead. Volume reads stay at zero and
 * unmuted, and writes change nothing. Each test builds its own output, volume and player, so the
 * only thing the tests share is the tone file written in initTestCase.
 */
#include "TestSupport.h"
#include "platform/AudioStreamLinux.h"
#include "platform/BeepLinux.h"
#include "platform/SystemVolumeLinux.h"
#include "sound/SoundCatalogue.h"
#include "sound/SoundPlayer.h"
#include "sound/VolumeSet.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A machine where no sound server answers and no audio device exists: nothing can be played,
// so every alarm falls back to the beep pattern, and nothing crashes.
class TestSoundNoServer : public QObject
{
    Q_OBJECT

    QTemporaryDir fDir;
    QString fTone;

private slots:
    void initTestCase()
    {
        // The environment must point PULSE_SERVER at a host containing "nowhere". Otherwise a real
        // server could answer and none of the expected failures would happen.
        QVERIFY(qEnvironmentVariable("PULSE_SERVER").contains(QStringLiteral("nowhere")));
        fTone = fDir.filePath(QStringLiteral("tone.wav"));
        QProcess sox;
        sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), fTone, QStringLiteral("synth"), QStringLiteral("0.5"),
                                          QStringLiteral("sine"), QStringLiteral("440")});
        QVERIFY(sox.waitForFinished(10000));
        // A file of 100 bytes or less means sox failed, which would make a bad file look like the
        // missing output.
        QVERIFY(QFileInfo(fTone).size() > 100);
    }

    void startUpWarnsAboutTheOutput()
    {
        GstAudioOutput audio;
        PulseSystemVolume volume;
        TVolumeSet volumeForm(volume);
        const TSoundCatalogue catalogue(fDir.path() + u'/');
        QStringList warnings;
        TSoundPlayer player(
            audio, volumeForm, catalogue, &OpenToneOutput,
            [&](const QString& text) { warnings << text; }, [](const QString&) {});
        player.CheckAudioDevices();
        QCOMPARE(warnings, QStringList{QStringLiteral("The output sound device has not been initialized.\r\nError: Can't find a "
                                                      "free sound driver.\r\nError code: 3")});
    }

    void playingFailsIntoTheBeepPattern()
    {
        GstAudioOutput audio;
        PulseSystemVolume volume;
        TVolumeSet volumeForm(volume);
        const TSoundCatalogue catalogue(fDir.path() + u'/');
        QStringList warnings;
        TSoundPlayer player(
            audio, volumeForm, catalogue, &OpenToneOutput,
            [&](const QString& text) { warnings << text; }, [](const QString&) {});

        // This call form must give exactly one warning that ends with the file path, and must
        // start no beep thread.
        player.PlaySound(fTone, false, true, true);
        QCOMPARE(warnings, QStringList{QStringLiteral("Sound channel has not been initialized!\r\nError: Can't find a free sound "
                                                      "driver.\r\nError code: 3.\r\nFile: ") + fTone});
        QCOMPARE(player.BeepThread, nullptr);

        player.PlaySound(fTone, true, true, false);
        QVERIFY(player.BeepThread);
        QVERIFY(!player.SoundPlaying());
        QCOMPARE(player.SoundChannel.get(), nullptr);
        // The pattern goes on, on whatever is left to make a tone with, until it is stopped.
        QTest::qWait(700);
        // The thread is still running 700 ms later, so the pattern repeats rather than ending
        // after one pass.
        QVERIFY(player.BeepThread && player.BeepThread->isRunning());
        player.StopSound();
        QCOMPARE(player.BeepThread, nullptr);
        // StopSound clears the pointer at once, but the thread object stays a child of the player
        // until it finishes, so this waits up to 2 s for it.
        QTRY_VERIFY_WITH_TIMEOUT(player.findChildren<TBeepThread*>().isEmpty(), 2000);
    }

    void volumeIsNeitherReadNorSet()
    {
        PulseSystemVolume volume;
        TVolumeSet volumeForm(volume);
        QVERIFY(!volumeForm.Available);
        QCOMPARE(volumeForm.GetVolume(), 0);
        QCOMPARE(volumeForm.GetMute(), false);
        volumeForm.SetVolume(50);
        volumeForm.SetMute(true);
        QCOMPARE(volumeForm.GetVolume(), 0);
        QCOMPARE(volumeForm.GetMute(), false);
    }
};

QTEST_MAIN(TestSoundNoServer)
#include "tst_soundnoserver.moc"
