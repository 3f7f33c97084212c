#pragma once

#include <QProcess>
#include <QString>

#include <vector>

// Records what the sound server's null sink "test" plays, through its monitor, and measures it.

struct TSoundStats
{
    double Length = 0;       ///< seconds recorded
    double Rms = 0;          ///< RMS amplitude, 0..1
    double Maximum = 0;      ///< largest absolute amplitude, 0..1
    double Frequency = 0;    ///< rough frequency in Hz
};

class TMonitorRecording
{
public:
    explicit TMonitorRecording(QString wavPath);
    ~TMonitorRecording();
    TMonitorRecording(const TMonitorRecording&) = delete;
    TMonitorRecording& operator=(const TMonitorRecording&) = delete;

    /// @return whether the recorder started
    bool Start();
    /// Ends the recording; the recorder flushes what it has on SIGINT.
    void Stop();
    /// @return the time (MonotonicMs) just before the recorder was told to stop
    double StopTime() const { return fStopTime; }

    /// @return sox's figures for the part from `from` seconds on, up to `length` seconds (all
    /// when negative)
    TSoundStats Stats(double from = 0, double length = -1) const;
    /// @return the recording as mono samples at the given rate
    std::vector<float> Samples(int rate) const;
    const QString Path;

private:
    QProcess fSilence;
    QProcess fRecorder;
    double fStopTime = 0;
};

/// @return the amplitude of the frequency in the samples (a Goertzel filter over all of them)
double ToneAmplitude(const std::vector<float>& samples, int rate, double frequency);
/// @return monotonic milliseconds, comparable with TMonitorRecording::StopTime
double MonotonicMs();
