/*
 * Plays real files through the player on a running sound server with a sink named "test", records
 * with TMonitorRecording, and measures the result by length, RMS level and the amplitude at chosen
 * frequencies. initTestCase makes every test file with sox, lame and gst-launch-1.0. It also
 * creates one output, system volume, volume form and catalogue, which all tests share. init builds
 * a fresh player and resets the sink to full unmuted volume before each test, and cleanup does the
 * same in reverse. pactl reads and sets the server directly, so the program's view can be checked
 * against the server's own.
 */
#include "SoundRecording.h"
#include "TestSupport.h"
#include "platform/AudioStreamLinux.h"
#include "platform/BeepLinux.h"
#include "platform/SystemVolumeLinux.h"
#include "sound/SoundCatalogue.h"
#include "sound/SoundPlayer.h"
#include "sound/VolumeSet.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstring>

// The real player on a real sound server: what it plays is recorded from the null sink's
// monitor and measured.
class TestSoundPlayback : public QObject
{
    Q_OBJECT

    QTemporaryDir fDir;
    // These members are declared in dependency order and destroyed in reverse. So the player goes
    // before the form, catalogue and output it holds, and the form goes before the system volume
    // it wraps.
    std::unique_ptr<AudioOutput> fAudio;
    std::unique_ptr<SystemVolume> fSystemVolume;
    std::unique_ptr<TVolumeSet> fVolume;
    std::unique_ptr<TSoundCatalogue> fCatalogue;
    std::unique_ptr<TSoundPlayer> fPlayer;
    // Filled by the player's warning callback, as the next list is by its open callback; init
    // empties both before each test.
    QStringList fWarnings;
    QStringList fOpened;

    QString File(const QString& name) const { return fDir.filePath(name); }

    static QString Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        // On a timeout or a nonzero exit this only logs stderr and still returns whatever stdout
        // was captured. A failing tool therefore shows up later as an empty or partial string, or
        // as a missing file.
        if (!process.waitForFinished(20000) || process.exitCode() != 0)
            qWarning() << program << arguments << process.readAllStandardError();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Writes 44.1 kHz mono; sox picks the format from the extension unless type is given, in which
    // case -t goes before the output path to force it.
    static void MakeTone(const QString& path, double seconds, int frequency = 440,
                         const QString& type = {})
    {
        QStringList arguments = {QStringLiteral("-n"), QStringLiteral("-r"),
                                 QStringLiteral("44100"), QStringLiteral("-c"),
                                 QStringLiteral("1")};
        if (!type.isEmpty())
            arguments << QStringLiteral("-t") << type;
        Run(QStringLiteral("sox"),
            arguments + QStringList{path, QStringLiteral("synth"), QString::number(seconds),
                                    QStringLiteral("sine"), QString::number(frequency)});
    }

    // pactl's own view of the sink, to check that what the program reads is what the server has
    static int ServerVolume()
    {
        // Takes the first "N%" in pactl's output, which is the first channel's level. Without a
        // match it returns -1, which no expected level equals.
        const QString text = Run(QStringLiteral("pactl"),
                                 {QStringLiteral("get-sink-volume"), QStringLiteral("test")});
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("(\\d+)%")).match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    static bool ServerMuted()
    {
        // pactl prints the mute state as yes or no.
        return Run(QStringLiteral("pactl"),
                   {QStringLiteral("get-sink-mute"), QStringLiteral("test")})
            .contains(QStringLiteral("yes"));
    }
    static void SetServer(int percent, bool muted)
    {
        Run(QStringLiteral("pactl"), {QStringLiteral("set-sink-volume"), QStringLiteral("test"),
                                      QStringLiteral("%1%").arg(percent)});
        Run(QStringLiteral("pactl"), {QStringLiteral("set-sink-mute"), QStringLiteral("test"),
                                      muted ? QStringLiteral("1") : QStringLiteral("0")});
    }

    // The file as the media framework's own decoders give it, at full speed instead of in real
    // time: mono samples at the rate.
    static std::vector<float> Decode(const QString& path, int rate)
    {
        // The pipeline writes raw 32-bit little-endian float mono samples to stdout (fd=1). A
        // timeout or failed exit returns an empty vector.
        QProcess gst;
        gst.start(QStringLiteral("gst-launch-1.0"),
                  {QStringLiteral("-q"), QStringLiteral("filesrc"),
                   QStringLiteral("location=") + path, QStringLiteral("!"),
                   QStringLiteral("decodebin"), QStringLiteral("!"), QStringLiteral("audioconvert"),
                   QStringLiteral("!"), QStringLiteral("audioresample"), QStringLiteral("!"),
                   QStringLiteral("audio/x-raw,format=F32LE,channels=1,rate=%1").arg(rate),
                   QStringLiteral("!"), QStringLiteral("fdsink"), QStringLiteral("fd=1")});
        if (!gst.waitForFinished(30000) || gst.exitCode() != 0)
            return {};
        const QByteArray bytes = gst.readAllStandardOutput();
        // Integer division drops any trailing bytes that do not make a whole float.
        std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
        return samples;
    }

    // Clamps the end to the data; an empty or reversed range gives 0 rather than dividing by zero.
    // For example, from 1600 to 8000 averages 6400 squared samples.
    static double Rms(const std::vector<float>& samples, size_t from, size_t to)
    {
        to = std::min(to, samples.size());
        if (from >= to)
            return 0;
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(to - from));
    }

    // Records while the action runs and for the given time after it.
    TSoundStats Record(TMonitorRecording& recording, const std::function<void()>& action,
                       int milliseconds)
    {
        // QVERIFY expands to a plain return, which cannot compile in a function that returns
        // TSoundStats. The void lambda takes that return, so a failed start is recorded but the
        // action still runs.
        [&] { QVERIFY(recording.Start()); }();
        action();
        // qWait keeps the event loop turning, so the player's timers and signals work while the
        // recording runs.
        QTest::qWait(milliseconds);
        recording.Stop();
        return recording.Stats();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fDir.isValid());
        MakeTone(File(QStringLiteral("tone.flac")), 0.5);
        MakeTone(File(QStringLiteral("tone.ogg")), 0.5);
        MakeTone(File(QStringLiteral("tone.mp3")), 0.5);
        // Every extension the editor offers; AIFF-C also under its short name, which sox does
        // not know by itself.
        for (const char* name : {"tone.mp2", "tone.aif", "tone.aiff", "tone.aifc"})
            MakeTone(File(QLatin1String(name)), 0.5);
        MakeTone(File(QStringLiteral("tone.afc")), 0.5, 440, QStringLiteral("aifc"));
        MakeTone(File(QStringLiteral("tone.wav")), 0.5);
        WriteFileBytes(File(QStringLiteral("list.m3u")),
                       File(QStringLiteral("tone.wav")).toUtf8() + '\n');
        MakeTone(File(QStringLiteral("short.wav")), 0.4);
        Run(QStringLiteral("lame"),
            {QStringLiteral("--quiet"), QStringLiteral("-m"), QStringLiteral("m"),
             File(QStringLiteral("short.wav")), File(QStringLiteral("short.mp3"))});
        MakeTone(File(QStringLiteral("high.wav")), 1.0, 1500);
        // The WMA file comes from a GStreamer pipeline with the libav WMA encoder and ASF muxer.
        // Its test tone uses the same 440 Hz as the sox files.
        Run(QStringLiteral("gst-launch-1.0"),
            {QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("num-buffers=22"),
             QStringLiteral("freq=440"), QStringLiteral("!"), QStringLiteral("avenc_wmav2"),
             QStringLiteral("!"), QStringLiteral("avmux_asf"), QStringLiteral("!"),
             QStringLiteral("filesink"),
             QStringLiteral("location=") + File(QStringLiteral("tone.wma"))});
        // The text and empty files, named .mp3, are the unplayable cases in unplayableFiles.
        WriteFileBytes(File(QStringLiteral("text.mp3")), "This is a note, not a sound.\n");
        WriteFileBytes(File(QStringLiteral("empty.mp3")), QByteArray());
        QDir(fDir.path()).mkdir(QStringLiteral("one"));
        QFile::copy(File(QStringLiteral("tone.wav")), File(QStringLiteral("one/only.wav")));
        QDir(fDir.path()).mkdir(QStringLiteral("none"));
        // The size check over 100 bytes catches a tool that failed quietly, since Run only logs.
        // It leaves out the text, empty and list files on purpose.
        for (const char* name :
             {"tone.wav", "tone.flac", "tone.ogg", "tone.mp3", "tone.wma", "tone.mp2", "tone.aif",
              "tone.aiff", "tone.aifc", "tone.afc", "short.wav", "short.mp3", "high.wav"})
            QVERIFY2(QFileInfo(File(QString::fromLatin1(name))).size() > 100, name);
        fAudio = std::make_unique<GstAudioOutput>();
        fSystemVolume = std::make_unique<PulseSystemVolume>();
        fVolume = std::make_unique<TVolumeSet>(*fSystemVolume);
        // The built-in sounds come from the Sounds folder under DAWNBELL_PORTABLE_DIR;
        // BuildSoundCatalogue must run before SoundNames is used.
        fCatalogue = std::make_unique<TSoundCatalogue>(
            qEnvironmentVariable("DAWNBELL_PORTABLE_DIR") + QStringLiteral("/Sounds/"));
        fCatalogue->BuildSoundCatalogue();
        // If the output or the server volume is unavailable, the whole test case fails here rather
        // than in each test.
        QVERIFY(fAudio->Initialised());
        QVERIFY(fVolume->Available);
    }

    void init()
    {
        // A level or mute left by the previous test would change the next one's recording and
        // volume checks. A fresh player also starts with no beep thread, no channel and no saved
        // volume.
        SetServer(100, false);
        fWarnings.clear();
        fOpened.clear();
        fPlayer = std::make_unique<TSoundPlayer>(
            *fAudio, *fVolume, *fCatalogue, &OpenToneOutput,
            [this](const QString& text) { fWarnings << text; },
            [this](const QString& target) { fOpened << target; });
    }

    void cleanup()
    {
        // The player is destroyed before the server is reset, so the reset is the last change to
        // the sink.
        fPlayer.reset();
        SetServer(100, false);
    }

    void healthyOutputGivesNoWarning()
    {
        fPlayer->CheckAudioDevices();
        QCOMPARE(fWarnings, QStringList());
    }

    void builtInSoundsPlayAudibly()
    {
        // Each entry must be accepted by the player without a warning. Then its file is decoded
        // separately, because only decoding can judge every entry's length and level without
        // playing each in real time.
        QVERIFY(fCatalogue->SoundNames.size() >= 25);
        // Each is taken by the player and decodes to a sound of some length and level; the
        // decoding runs at full speed, not in real time.
        constexpr int Rate = 8000;
        for (size_t i = 1; i < fCatalogue->SoundNames.size(); ++i) {
            const QString name = fCatalogue->SoundNames[i].FileName;
            fPlayer->PlaySound(name, false, true, true);
            QVERIFY2(fWarnings.isEmpty(), qPrintable(fWarnings.join(u'\n')));
            QVERIFY2(fPlayer->SoundPlaying(), qPrintable(name));
            fPlayer->StopSound();
            const std::vector<float> samples = Decode(fCatalogue->ResolveSoundPath(name), Rate);
            // At 8000 samples a second, more than one second means more than 8000 samples.
            const double seconds = double(samples.size()) / Rate;
            // The level is measured from 0.2 s to 1 s (samples 1600 to 8000), so a quiet onset
            // does not pull it down.
            const double rms = Rms(samples, Rate / 5, Rate);
            QVERIFY2(
                seconds > 1 && rms > 0.02,
                qPrintable(QStringLiteral("%1: %2 s, RMS %3").arg(name).arg(seconds).arg(rms)));
        }
        // And one of them through the sound server, as an alarm plays it.
        const QString name = fCatalogue->SoundNames[1].FileName;
        TMonitorRecording recording(File(QStringLiteral("builtin.rec.wav")));
        Record(
            recording, [&] { fPlayer->PlaySound(name, false, true, true); }, 900);
        fPlayer->StopSound();
        const TSoundStats stats = recording.Stats(0.2, 0.6);
        QVERIFY2(stats.Rms > 0.02,
                 qPrintable(QStringLiteral("%1: RMS %2").arg(name).arg(stats.Rms)));
    }

    void formatsPlay_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addRow("FLAC") << "tone.flac";
        QTest::addRow("Ogg Vorbis") << "tone.ogg";
        QTest::addRow("WAV") << "tone.wav";
        QTest::addRow("WMA") << "tone.wma";
        QTest::addRow("MP3") << "tone.mp3";
        QTest::addRow("MP2") << "tone.mp2";
        QTest::addRow("AIFF as .aif") << "tone.aif";
        QTest::addRow("AIFF as .aiff") << "tone.aiff";
        QTest::addRow("AIFF-C as .aifc") << "tone.aifc";
        QTest::addRow("AIFF-C as .afc") << "tone.afc";
    }
    void formatsPlay()
    {
        QFETCH(QString, file);
        TMonitorRecording recording(File(file + QStringLiteral(".rec.wav")));
        QVERIFY(recording.Start());
        // Exactly two PlayingChanged signals must come within 10 s: true when the tone starts and
        // false when it ends.
        QSignalSpy playing(fPlayer.get(), &TSoundPlayer::PlayingChanged);
        fPlayer->PlaySound(File(file), false, true, true);
        QVERIFY2(fWarnings.isEmpty(), qPrintable(fWarnings.join(u'\n')));
        QVERIFY(fPlayer->SoundPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(playing.size(), 2, 10000);
        recording.Stop();
        QCOMPARE(playing.at(0).at(0).toBool(), true);
        QCOMPARE(playing.at(1).at(0).toBool(), false);
        // Once playback has ended, the check timer must have stopped too.
        QVERIFY(!fPlayer->tmrCheckActivePlaying.isActive());
        // The tone lasts half a second.
        const TSoundStats stats = recording.Stats();
        // The tone is 0.5 s long, so more than 0.4 s recorded allows for edges lost at the start
        // and stop.
        QVERIFY2(stats.Length > 0.4 && stats.Rms > 0.1,
                 qPrintable(QStringLiteral("%1 s, RMS %2").arg(stats.Length).arg(stats.Rms)));
        const std::vector<float> samples = recording.Samples(8000);
        // 1000 Hz is a reference away from the tone. The 440 Hz amplitude must be ten times it, so
        // noise or a wrong pitch fails.
        QVERIFY2(ToneAmplitude(samples, 8000, 440) > 10 * ToneAmplitude(samples, 8000, 1000),
                 qPrintable(QStringLiteral("%1 against %2")
                                .arg(ToneAmplitude(samples, 8000, 440))
                                .arg(ToneAmplitude(samples, 8000, 1000))));
        QCOMPARE(fPlayer->BeepThread, nullptr);
    }

    void unplayableFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // %1 is filled with the full path before comparing.
        QTest::addRow("a missing file") << "gone.mp3"
                                        << "File %1 is not found!";
        QTest::addRow("a text file named .mp3")
            << "text.mp3"
            << "Sound channel has not been initialized!\r\nError: Unsupported file "
               "format.\r\nError code: 41.\r\nFile: %1";
        QTest::addRow("an empty file") << "empty.mp3"
                                       << "Sound channel has not been initialized!\r\nError: "
                                          "Unsupported file format.\r\nError code: 41.\r\nFile: %1";
    }
    void unplayableFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QString path = File(file);

        fPlayer->PlaySound(path, false, true, true);
        QCOMPARE(fWarnings, QStringList{message.arg(path)});
        QCOMPARE(fPlayer->BeepThread, nullptr);

        // At alarm time nobody reads a message: the beep pattern sounds instead.
        fWarnings.clear();
        // This is the alarm-style call form: it must stay silent in warnings and start the beep
        // thread.
        fPlayer->PlaySound(path, true, true, false);
        QCOMPARE(fWarnings, QStringList());
        QVERIFY(fPlayer->BeepThread);
        fPlayer->StopSound();
        QCOMPARE(fPlayer->BeepThread, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(fPlayer->findChildren<TBeepThread*>().isEmpty(), 5000);
    }

    void theBeepPatternIsHeard()
    {
        TMonitorRecording recording(File(QStringLiteral("beep.rec.wav")));
        Record(
            recording,
            [&] { fPlayer->PlaySound(File(QStringLiteral("text.mp3")), true, true, false); }, 2300);
        QVERIFY(fPlayer->BeepThread);
        fPlayer->StopSound();
        const std::vector<float> samples = recording.Samples(8000);
        // The 1000 Hz amplitude is the level away from any expected tone. Each expected frequency
        // must exceed 0.02 and ten times that level.
        const double away = ToneAmplitude(samples, 8000, 1000);
        for (const int frequency : {659, 523, 587, 440})
            QVERIFY2(ToneAmplitude(samples, 8000, frequency) > 0.02 &&
                         ToneAmplitude(samples, 8000, frequency) > 10 * away,
                     qPrintable(QStringLiteral("%1 Hz: %2 against %3")
                                    .arg(frequency)
                                    .arg(ToneAmplitude(samples, 8000, frequency))
                                    .arg(away)));
        // The stopped pattern ends after its tone at the latest.
        QTRY_VERIFY_WITH_TIMEOUT(fPlayer->findChildren<TBeepThread*>().isEmpty(), 5000);
    }

    void loopPlaysPastTheEndWithoutAGap_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addRow("WAV") << "short.wav";
        QTest::addRow("MP3 as the built-in sounds are encoded") << "short.mp3";
    }
    void loopPlaysPastTheEndWithoutAGap()
    {
        QFETCH(QString, file);
        TMonitorRecording recording(File(file + QStringLiteral(".loop.rec.wav")));
        Record(
            recording, [&] { fPlayer->PlaySound(File(file), true, true, true); }, 1800);
        QVERIFY(fPlayer->SoundPlaying());
        fPlayer->StopSound();
        // The file is 0.4 s long; every 20 ms of the recording, seams included, hold the tone.
        constexpr int Rate = 8000;
        // 8000 / 50 = 160 samples, which is 20 ms.
        constexpr int Window = Rate / 50;
        const std::vector<float> samples = recording.Samples(Rate);
        // More than 12000 samples, i.e. 1.5 s, is required. This also keeps the subtraction in the
        // loop bound from wrapping, since QVERIFY2 returns on failure.
        QVERIFY2(samples.size() > size_t(Rate * 3 / 2),
                 qPrintable(QString::number(samples.size())));
        // Windows run from 0.2 s up to 50 ms (400 samples) before the end. For a 1.8 s recording
        // of 14400 samples, that covers the loop seams at 0.4 s, 0.8 s, 1.2 s and 1.6 s. A gap at
        // a seam drops that window's RMS below 0.2.
        for (size_t from = Rate / 5; from + Window < samples.size() - Rate / 20; from += Window) {
            double sum = 0;
            for (size_t i = from; i < from + Window; ++i)
                sum += samples[i] * samples[i];
            const double rms = std::sqrt(sum / Window);
            QVERIFY2(rms > 0.2,
                     qPrintable(QStringLiteral("%1 s: RMS %2").arg(double(from) / Rate).arg(rms)));
        }
    }

    void stopSilences()
    {
        // The sound is stopped 300 ms into the looping file. A recording made after the stop must
        // then peak below 0.001.
        fPlayer->PlaySound(File(QStringLiteral("short.wav")), true, true, true);
        QTest::qWait(300);
        fPlayer->StopSound();
        QVERIFY(!fPlayer->SoundPlaying());
        QCOMPARE(fPlayer->SoundChannel.get(), nullptr);
        TMonitorRecording recording(File(QStringLiteral("stopped.rec.wav")));
        const TSoundStats stats = Record(
            recording, [] {}, 600);
        QVERIFY2(stats.Maximum < 0.001, qPrintable(QString::number(stats.Maximum)));
    }

    void secondSoundStopsTheFirst()
    {
        // The looping 440 Hz file is playing when the 1500 Hz file is started over it.
        fPlayer->PlaySound(File(QStringLiteral("short.wav")), true, true, true);
        QTest::qWait(200);
        TMonitorRecording recording(File(QStringLiteral("second.rec.wav")));
        Record(
            recording,
            [&] { fPlayer->PlaySound(File(QStringLiteral("high.wav")), true, true, true); }, 800);
        // What the first stream had in the output's buffer is gone at once.
        std::vector<float> samples = recording.Samples(8000);
        // Only the recording after its first 0.3 s (2400 samples) is judged, and std::min keeps
        // the erase in range if the recording is shorter.
        samples.erase(samples.begin(),
                      samples.begin() + std::min<size_t>(samples.size(), 8000 * 3 / 10));
        QVERIFY(ToneAmplitude(samples, 8000, 1500) > 0.2);
        QVERIFY2(ToneAmplitude(samples, 8000, 440) < 0.01,
                 qPrintable(QString::number(ToneAmplitude(samples, 8000, 440))));
    }

    void muteGivesSilence()
    {
        // The mute is set through the form, and pactl confirms the server itself is muted.
        fVolume->SetMute(true);
        QVERIFY(ServerMuted());
        TMonitorRecording recording(File(QStringLiteral("muted.rec.wav")));
        const TSoundStats stats = Record(
            recording,
            [&] { fPlayer->PlaySound(File(QStringLiteral("tone.wav")), true, true, true); }, 700);
        QVERIFY(fPlayer->SoundPlaying());
        fPlayer->StopSound();
        QVERIFY(stats.Length > 0.3);
        // The test expects exact zero, not just quiet, while the player still reports the sound as
        // playing.
        QCOMPARE(stats.Maximum, 0.0);
    }

    void volumeMatchesTheServer_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("expected");
        QTest::addRow("a middle level") << 37 << 37;
        QTest::addRow("the top") << 100 << 100;
        QTest::addRow("the bottom") << 0 << 0;
        // Levels outside 0 to 100 are clamped: 150 becomes 100 and -5 becomes 0.
        QTest::addRow("above the top is the top") << 150 << 100;
        QTest::addRow("below the bottom is the bottom") << -5 << 0;
        QTest::addRow("one") << 1 << 1;
    }
    void volumeMatchesTheServer()
    {
        QFETCH(int, level);
        QFETCH(int, expected);
        // 60 is none of the tested levels, so a SetVolume that did nothing could not pass.
        SetServer(60, false);
        fVolume->SetVolume(level);
        // The form's cached Level, its fresh read and the server must all agree, and setting the
        // volume must leave the server unmuted.
        QCOMPARE(fVolume->Level, expected);
        QCOMPARE(fVolume->GetVolume(), expected);
        QCOMPARE(ServerVolume(), expected);
        QCOMPARE(ServerMuted(), false);
    }

    void muteMatchesTheServer()
    {
        SetServer(45, false);
        // Muting keeps the level at 45, and muting a second time leaves it muted rather than
        // toggling it.
        fVolume->SetMute(true);
        QVERIFY(fVolume->GetMute());
        QVERIFY(ServerMuted());
        QCOMPARE(ServerVolume(), 45);
        fVolume->SetMute(true);
        QVERIFY(ServerMuted());
        fVolume->SetMute(false);
        QVERIFY(!fVolume->GetMute());
        QVERIFY(!ServerMuted());
        // What another program changes is read afresh.
        SetServer(20, true);
        QCOMPARE(fVolume->GetVolume(), 20);
        QVERIFY(fVolume->GetMute());
    }

    void volumeStepsStayInRange()
    {
        SetServer(95, false);
        // 95 + 10 is clamped to 100, and then 100 - 30 gives 70. A step of 0 and a step of 101
        // both leave 70, and a step down of 100 reaches 0.
        fVolume->VolumeUp(10);
        QCOMPARE(ServerVolume(), 100);
        fVolume->VolumeDown(30);
        QCOMPARE(ServerVolume(), 70);
        fVolume->VolumeDown(0);
        fVolume->VolumeUp(101);
        QCOMPARE(ServerVolume(), 70);
        fVolume->VolumeDown(100);
        QCOMPARE(ServerVolume(), 0);
    }

    void volumeFollowsTheDefaultOutput()
    {
        // load-module prints the new module's index, which is kept to unload the extra sink
        // afterwards.
        const QString module = Run(QStringLiteral("pactl"), {QStringLiteral("load-module"),
                                                             QStringLiteral("module-null-sink"),
                                                             QStringLiteral("sink_name=other")})
                                   .trimmed();
        QVERIFY(!module.isEmpty());
        Run(QStringLiteral("pactl"),
            {QStringLiteral("set-sink-volume"), QStringLiteral("other"), QStringLiteral("70%")});
        SetServer(60, false);
        // While "test" is the default sink, the level lands on it.
        fVolume->SetVolume(30);
        QCOMPARE(ServerVolume(), 30);

        Run(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), QStringLiteral("other")});
        // After the default changes, the form must set the "other" sink to 45 and leave "test" at
        // 30.
        fVolume->SetVolume(45);
        const QString other = Run(QStringLiteral("pactl"),
                                  {QStringLiteral("get-sink-volume"), QStringLiteral("other")});
        // The default is restored and the module unloaded before the checks. A failing QVERIFY2
        // returns at once and would otherwise leave the extra sink behind.
        Run(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), QStringLiteral("test")});
        Run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
        QVERIFY2(other.contains(QStringLiteral("45%")), qPrintable(other));
        QCOMPARE(ServerVolume(), 30);

        // Saving reads the output that is the default now, not the one that went away, so
        // what is put back is its real level.
        fPlayer->SaveSystemVolume();
        fVolume->SetVolume(90);
        fPlayer->StopSound();
        // QTRY_COMPARE is used because the level is restored after StopSound returns, not
        // necessarily during it.
        QTRY_COMPARE(ServerVolume(), 30);
    }

    void volumeReturnsWhenASoundEnds()
    {
        SetServer(30, true);
        fPlayer->SaveSystemVolume();
        // The third save, after the level was raised to 80, must not replace the first one either.
        // So the values restored are 30 and muted.
        fPlayer->SaveSystemVolume(); // a second alarm keeps the level found before the first
        fVolume->SetMute(false);
        fVolume->SetVolume(80);
        QCOMPARE(ServerVolume(), 80);
        fPlayer->SaveSystemVolume();
        fPlayer->PlaySound(File(QStringLiteral("short.wav")), false, true, true);
        QVERIFY(fPlayer->SoundPlaying());
        // The file plays once and ends on its own. Within 3 s the saved flag must clear and both
        // level and mute must be back.
        QTRY_VERIFY_WITH_TIMEOUT(!fPlayer->VolumeSaved, 3000);
        QCOMPARE(ServerVolume(), 30);
        QVERIFY(ServerMuted());
    }

    void stopRestoresTheVolume()
    {
        // StopSound must restore the saved 25 too, not only a sound that ends by itself.
        SetServer(25, false);
        fPlayer->SaveSystemVolume();
        fVolume->SetVolume(90);
        fPlayer->PlaySound(File(QStringLiteral("short.wav")), true, true, true);
        fPlayer->StopSound();
        QTRY_COMPARE(ServerVolume(), 25);
        QVERIFY(!fPlayer->VolumeSaved);
    }
};

QTEST_MAIN(TestSoundPlayback)
#include "tst_soundplayback.moc"
