// Time from PlaySound to the first audible sample on the sound server's output, measured on
// the recording of the null sink "test" (run it where scripts/lib/servers.sh started the
// sound server). Every play creates its stream anew, as an alarm does. Prints the median of
// 20 plays per file type, and the first play of the process on its own. Without that sound
// server it starts a private one for its run, and says so and exits with 1 when it cannot.
#include "SoundRecording.h"
#include "platform/AudioStreamLinux.h"
#include "platform/BeepLinux.h"
#include "platform/SystemVolumeLinux.h"
#include "sound/SoundCatalogue.h"
#include "sound/SoundPlayer.h"
#include "sound/VolumeSet.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

namespace {

constexpr int Plays = 20;
constexpr int Rate = 48000;

void Wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// @return milliseconds from the call of PlaySound to the first sample above silence
std::optional<double> MeasureOnce(TSoundPlayer& player, const QString& file,
                                  const QString& recordingPath)
{
    TMonitorRecording recording(recordingPath);
    if (!recording.Start())
        return std::nullopt;
    const double called = MonotonicMs();
    player.PlaySound(file, false, true, true);
    Wait(500);
    recording.Stop();
    player.StopSound();
    const std::vector<float> samples = recording.Samples(Rate);
    const auto first =
        std::find_if(samples.begin(), samples.end(), [](float x) { return std::abs(x) > 0.05f; });
    if (first == samples.end())
        return std::nullopt;
    // The last sample was heard just before the recorder was stopped.
    const double heard = recording.StopTime() - double(samples.end() - first) * 1000.0 / Rate;
    return heard - called;
}

void Report(const char* name, std::vector<double> latencies)
{
    if (latencies.empty()) {
        std::printf("%-5s no sound was recorded\n", name);
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    const double median =
        latencies.size() % 2
            ? latencies[latencies.size() / 2]
            : (latencies[latencies.size() / 2 - 1] + latencies[latencies.size() / 2]) / 2;
    std::printf("%-5s PlaySound to first audible sample: median %.1f ms, min %.1f ms, max %.1f ms "
                "(%zu plays, +-10 ms)\n",
                name, median, latencies.front(), latencies.back(), latencies.size());
}

// @return whether a sound server answers and has the null sink "test" to record from
bool HasTestSink()
{
    QProcess list;
    list.start(QStringLiteral("pactl"),
               {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    if (!list.waitForFinished(10000) || list.exitStatus() != QProcess::NormalExit ||
        list.exitCode() != 0)
        return false;
    for (const QByteArray& line : list.readAllStandardOutput().split('\n'))
        if (line.split('\t').value(1) == "test")
            return true;
    return false;
}

// A private sound server with the null sink "test", as scripts/lib/servers.sh starts it, for
// as long as this object lives; this process and what it starts talk to it.
class TPrivateSoundServer
{
public:
    bool Start()
    {
        if (!fRuntime.isValid() || !QDir(fRuntime.path()).mkdir(QStringLiteral("run")))
            return false;
        const QString runtime = fRuntime.filePath(QStringLiteral("run"));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.remove(QStringLiteral("PULSE_SERVER"));
        QProcess server;
        server.setProcessEnvironment(environment);
        server.start(QStringLiteral("pulseaudio"),
                     {QStringLiteral("--daemonize=yes"), QStringLiteral("--exit-idle-time=-1"),
                      QStringLiteral("-n"), QStringLiteral("--use-pid-file=yes"),
                      QStringLiteral("--load=module-null-sink sink_name=test rate=48000"),
                      QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1"),
                      QStringLiteral("--log-target=file:") +
                          fRuntime.filePath(QStringLiteral("pulse.log"))});
        if (!server.waitForFinished(30000) || server.exitStatus() != QProcess::NormalExit ||
            server.exitCode() != 0)
            return false;
        QFile pidFile(runtime + QStringLiteral("/pulse/pid"));
        fPid = pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toInt() : 0;
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        qputenv("PULSE_SERVER",
                ("unix:" + runtime + QStringLiteral("/pulse/native")).toLocal8Bit());
        return fPid > 0;
    }
    ~TPrivateSoundServer()
    {
        if (fPid > 0)
            ::kill(pid_t(fPid), SIGTERM);
    }

private:
    QTemporaryDir fRuntime;
    int fPid = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TPrivateSoundServer server;
    if (!HasTestSink()) {
        if (!server.Start() || !HasTestSink()) {
            std::fprintf(
                stderr,
                "bench_sound_latency: no sound server with the null sink \"test\", and none "
                "could be started (is pulseaudio installed?)\n");
            return 1;
        }
        std::printf("on a private sound server started for this run\n");
    }
    QTemporaryDir dir;
    for (const char* type : {"wav", "mp3"}) {
        QProcess::execute(QStringLiteral("sox"),
                          {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                           dir.filePath(QStringLiteral("tone.") + QLatin1String(type)),
                           QStringLiteral("synth"), QStringLiteral("0.3"), QStringLiteral("sine"),
                           QStringLiteral("1000")});
    }

    GstAudioOutput audio;
    PulseSystemVolume volume;
    TVolumeSet volumeForm(volume);
    const TSoundCatalogue catalogue(dir.path() + u'/');
    TSoundPlayer player(
        audio, volumeForm, catalogue, &OpenToneOutput,
        [](const QString& text) { std::printf("%s\n", qPrintable(text)); }, [](const QString&) {});
    const QString recording = dir.filePath(QStringLiteral("rec.wav"));

    if (const auto first = MeasureOnce(player, dir.filePath(QStringLiteral("tone.wav")), recording))
        std::printf("first play of the process (media framework loads its plug-ins): %.1f ms\n",
                    *first);
    for (const char* type : {"wav", "mp3"}) {
        std::vector<double> latencies;
        for (int i = 0; i < Plays; ++i) {
            if (const auto latency = MeasureOnce(
                    player, dir.filePath(QStringLiteral("tone.") + QLatin1String(type)), recording))
                latencies.push_back(*latency);
        }
        Report(type, latencies);
    }
    return 0;
}
