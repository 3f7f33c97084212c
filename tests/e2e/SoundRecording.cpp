/*
 * Records what the "test" sink plays and measures the result with external tools. Start first
 * launches pacat to play silence and waits until pactl lists it. It then launches parec on the
 * sink's monitor, waits until pactl lists that too, and waits until real samples reach the WAV
 * file. Stop records a timestamp, interrupts parec so it finishes the file, and then ends pacat.
 * Stats and Samples run sox over the finished file, and ToneAmplitude analyses the samples.
 */
#include "SoundRecording.h"

#include "ProcessSignal.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <numbers>

// Uses the steady clock as fractional milliseconds, so values compare only with each other, never
// with wall time.
double MonotonicMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TMonitorRecording::TMonitorRecording(QString wavPath) : Path(std::move(wavPath)) {}

// Stops only if either process still runs, so no pacat or parec outlives the object.
TMonitorRecording::~TMonitorRecording()
{
    if (fRecorder.state() != QProcess::NotRunning || fSilence.state() != QProcess::NotRunning)
        Stop();
}

namespace {

// @return whether the process's stream shows up in the server's list of that kind within 3 s
bool WaitForStream(const QProcess& process, const QString& kind)
{
    // The pattern matches the property line pactl prints for a stream's owning process.
    const QByteArray id =
        QStringLiteral("application.process.id = \"%1\"").arg(process.processId()).toUtf8();
    // 300 rounds with 10 ms pauses give about 3 s, plus the time each pactl run takes (up to 5 s
    // each).
    for (int i = 0; i < 300; ++i) {
        QProcess list;
        list.start(QStringLiteral("pactl"), {QStringLiteral("list"), kind});
        list.waitForFinished(5000);
        if (list.readAllStandardOutput().contains(id))
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace

bool TMonitorRecording::Start()
{
    // Removing the old file keeps the size check below from passing on an earlier recording.
    QFile::remove(Path);
    // While nothing plays, the null sink renders in large blocks and the monitor delivers late;
    // a silent stream keeps it rendering in small ones, so the recording is continuous and timely.
    fSilence.setStandardInputFile(QStringLiteral("/dev/zero"));
    fSilence.start(QStringLiteral("pacat"),
                   {QStringLiteral("--raw"), QStringLiteral("--latency-msec=10")});
    if (!fSilence.waitForStarted() || !WaitForStream(fSilence, QStringLiteral("sink-inputs")))
        return false;
    fRecorder.start(QStringLiteral("parec"),
                    {QStringLiteral("--latency-msec=10"), QStringLiteral("--device=test.monitor"),
                     QStringLiteral("--file-format=wav"), Path});
    if (!fRecorder.waitForStarted() || !WaitForStream(fRecorder, QStringLiteral("source-outputs")))
        return false;
    // The monitor takes a while to deliver its first samples; from then on it delivers at once.
    constexpr qint64 HeaderAndFirstSamples = 44 + 4096;
    // The file gets 500 checks 10 ms apart, about 5 s, to grow past that size.
    for (int i = 0; i < 500; ++i) {
        if (QFileInfo(Path).size() > HeaderAndFirstSamples)
            return true;
        QThread::msleep(10);
    }
    return false;
}

void TMonitorRecording::Stop()
{
    fStopTime = MonotonicMs();
    // SIGINT lets parec finish the WAV file; the wait is skipped when the signal could not be
    // sent.
    if (SignalProcess(fRecorder, SIGINT))
        fRecorder.waitForFinished(5000);
    // The silence stream ends only after the recorder, so the sink keeps rendering small blocks to
    // the end.
    fSilence.terminate();
    fSilence.waitForFinished(5000);
}

TSoundStats TMonitorRecording::Stats(double from, double length) const
{
    QStringList arguments = {Path, QStringLiteral("-n"), QStringLiteral("trim"),
                             QString::number(from)};
    if (length >= 0)
        arguments << QString::number(length);
    arguments << QStringLiteral("stat");
    QProcess sox;
    sox.start(QStringLiteral("sox"), arguments);
    sox.waitForFinished(10000);
    const QString report = QString::fromUtf8(sox.readAllStandardError());
    auto figure = [&](const char* name) {
        const QRegularExpression line(
            QStringLiteral("%1:\\s*(-?[0-9.]+)").arg(QLatin1String(name)));
        const QRegularExpressionMatch match = line.match(report);
        return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
    };
    return {figure("Length \\(seconds\\)"), figure("RMS\\s+amplitude"), figure("Maximum amplitude"),
            figure("Rough\\s+frequency")};
}

// Converts to raw 32-bit float mono at the rate on standard output; a trailing partial float is
// dropped by the division, and a failed run gives an empty vector.
std::vector<float> TMonitorRecording::Samples(int rate) const
{
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {Path, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"),
               QStringLiteral("floating-point"), QStringLiteral("-b"), QStringLiteral("32"),
               QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-r"),
               QString::number(rate), QStringLiteral("-")});
    sox.waitForFinished(10000);
    const QByteArray bytes = sox.readAllStandardOutput();
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// Empty input returns 0 before the division by the sample count.
double ToneAmplitude(const std::vector<float>& samples, int rate, double frequency)
{
    if (samples.empty())
        return 0;
    // Goertzel recurrence s = x + 2cos(2πf/rate)·s1 − s2. For example, f = 1000 at rate 8000 gives
    // a coefficient of 2cos(π/4) ≈ 1.414.
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double previous = 0;
    double beforePrevious = 0;
    for (const float sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // s1² + s2² − c·s1·s2 is the squared DFT magnitude at the frequency; clamping at 0 guards
    // against rounding. Scaling by 2/N turns a full-scale sine at that frequency into roughly 1.
    const double power = previous * previous + beforePrevious * beforePrevious -
                         coefficient * previous * beforePrevious;
    return 2 * std::sqrt(std::max(power, 0.0)) / double(samples.size());
}
