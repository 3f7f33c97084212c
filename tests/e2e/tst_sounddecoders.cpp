/*
 * main builds a plug-in folder of links to every system GStreamer plug-in except four, points the
 * framework's plug-in and registry variables at it, and hands that folder to the test. The test
 * writes its FLAC and AIFF files there with sox. It builds the player from the Linux audio output,
 * system volume and tone output, and collects warnings through a callback. It then checks both the
 * start-up report and the error for each file.
 */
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
#include <QTemporaryDir>
#include <QTest>

// A system without the FLAC, ASF, AIFF and libav plug-ins of the media framework (libav decodes
// FLAC too): start-up names the missing files, and FLAC and AIFF files cannot be played for want
// of a decoder.
class TestSoundDecoders : public QObject
{
    Q_OBJECT

public:
    explicit TestSoundDecoders(QString folder) : fFolder(std::move(folder)) {}

private:
    QString fFolder;

private slots:
    void missingDecodersAreNamedAndFail()
    {
        QStringList files;
        // Half a second of a 440 Hz sine in each format; a file over 100 bytes shows that sox
        // wrote it.
        for (const char* name : {"tone.flac", "tone.aiff"}) {
            const QString file = QDir(fFolder).filePath(QLatin1String(name));
            QProcess sox;
            sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), file, QStringLiteral("synth"), QStringLiteral("0.5"),
                                              QStringLiteral("sine"), QStringLiteral("440")});
            QVERIFY(sox.waitForFinished(10000));
            QVERIFY(QFileInfo(file).size() > 100);
            files << file;
        }

        GstAudioOutput audio;
        PulseSystemVolume volume;
        TVolumeSet volumeForm(volume);
        const TSoundCatalogue catalogue(fFolder + u'/');
        QStringList warnings;
        // Warnings are appended in order; the last callback ignores its text.
        TSoundPlayer player(
            audio, volumeForm, catalogue, &OpenToneOutput,
            [&](const QString& text) { warnings << text; }, [](const QString&) {});

        // The comparison is exact and in order, asf, libav, flac, aiff, so any extra or reordered
        // warning fails.
        player.CheckAudioDevices();
        QCOMPARE(warnings, (QStringList{QStringLiteral("File libgstasf.so is not found."),
                                        QStringLiteral("File libgstlibav.so is not found."),
                                        QStringLiteral("File libgstflac.so is not found."),
                                        QStringLiteral("File libgstaiff.so is not found.")}));

        for (const QString& file : files) {
            warnings.clear();
            // Each file must give exactly one warning, ending in its own path.
            player.PlaySound(file, false, true, true);
            QCOMPARE(warnings, QStringList{QStringLiteral("Sound channel has not been initialized!\r\nError: Codec is not "
                                                          "available/supported.\r\nError code: 44.\r\nFile: ") + file});
        }
    }
};

// The media framework reads its plug-in folder when it starts: it is set before anything starts.
int main(int argc, char** argv)
{
    // The temporary folder lives until main returns, so the links and the registry stay valid for
    // the whole run.
    QTemporaryDir plugins;
    const QDir system(QStringLiteral(DAWNBELL_GST_PLUGINS_DIR));
    const QStringList left = {QStringLiteral("libgstflac.so"), QStringLiteral("libgstasf.so"), QStringLiteral("libgstlibav.so"),
                              QStringLiteral("libgstaiff.so")};
    // Every .so except the four named is linked rather than copied.
    for (const QString& name : system.entryList({QStringLiteral("*.so")}, QDir::Files)) {
        if (!left.contains(name))
            QFile::link(system.filePath(name), QDir(plugins.path()).filePath(name));
    }
    // Set before QApplication and before the player exists. An empty GST_PLUGIN_PATH_1_0 and a
    // registry file inside the temporary folder keep other plug-in folders and any existing
    // registry out.
    qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", plugins.path().toLocal8Bit());
    qputenv("GST_PLUGIN_PATH_1_0", QByteArray());
    qputenv("GST_REGISTRY_1_0", QDir(plugins.path()).filePath(QStringLiteral("registry.bin")).toLocal8Bit());
    QApplication app(argc, argv);
    TestSoundDecoders test(plugins.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sounddecoders.moc"
