/*
 * Plays the tones of the fallback beep pattern on the first output that opens: a PulseAudio simple
 * stream, then the ALSA default device, then the X server's bell, and last an output that only
 * sleeps. The two sample outputs play mono 16-bit samples from SineTone at SampleRate. Each Beep
 * blocks for about the tone's length, so a caller keeps a pattern's rhythm just by calling Beep in
 * turn.
 */
#include "platform/BeepLinux.h"

#include <X11/Xlib.h>
#include <alsa/asoundlib.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <pulse/simple.h>
#include <thread>
#include <vector>

namespace {

constexpr int SampleRate = 44100;

// A sine at half the full scale, with short fades so that tones start and end without a click.
std::vector<std::int16_t> SineTone(int frequency, int milliseconds)
{
    // A 200 ms tone gives 44100 * 200 / 1000 = 8820 samples; a zero-length tone gives none, and
    // the loop does not run.
    const int count = SampleRate * milliseconds / 1000;
    // Each fade lasts 5 ms, which is 220 samples after integer division. Below 10 ms, count / 2
    // keeps the rise and the fall from overlapping: a 6 ms tone has 264 samples and fades of 132.
    const int fade = std::min(count / 2, SampleRate * 5 / 1000);
    std::vector<std::int16_t> samples(count);
    for (int i = 0; i < count; ++i) {
        double envelope = 1.0;
        if (i < fade)
            envelope = double(i) / fade;
        else if (i >= count - fade)
            envelope = double(count - 1 - i) / fade;
        samples[i] = std::int16_t(16383.0 * envelope *
                                  std::sin(2.0 * std::numbers::pi * frequency * i / SampleRate));
    }
    return samples;
}

void Wait(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

class PulseTone : public ToneOutput
{
public:
    explicit PulseTone(pa_simple* stream) : fStream(stream) {}
    ~PulseTone() override { pa_simple_free(fStream); }

    void Beep(int frequency, int milliseconds) override
    {
        // The server takes the tone into its buffer at once and plays it from there; the pattern
        // keeps its pace by the clock, since how soon a write returns depends on the output.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        const std::vector<std::int16_t> samples = SineTone(frequency, milliseconds);
        int error = 0;
        pa_simple_write(fStream, samples.data(), samples.size() * sizeof(std::int16_t), &error);
        std::this_thread::sleep_until(end);
    }

private:
    pa_simple* fStream;
};

class AlsaTone : public ToneOutput
{
public:
    explicit AlsaTone(snd_pcm_t* device) : fDevice(device) {}
    ~AlsaTone() override { snd_pcm_close(fDevice); }

    void Beep(int frequency, int milliseconds) override
    {
        const std::vector<std::int16_t> samples = SineTone(frequency, milliseconds);
        snd_pcm_uframes_t done = 0;
        // Partial writes are resumed from done. A negative result goes through snd_pcm_recover,
        // which is asked to stay quiet. If recovery fails, the method still waits the tone's
        // length so that the pattern keeps its timing.
        while (done < samples.size()) {
            const snd_pcm_sframes_t written =
                snd_pcm_writei(fDevice, samples.data() + done, samples.size() - done);
            if (written < 0 && snd_pcm_recover(fDevice, int(written), 1) < 0) {
                Wait(milliseconds);
                return;
            }
            if (written > 0)
                done += snd_pcm_uframes_t(written);
        }
        // Drain blocks until the tone has played and leaves the device stopped; prepare makes it
        // ready for the next write.
        snd_pcm_drain(fDevice);
        snd_pcm_prepare(fDevice);
    }

private:
    snd_pcm_t* fDevice;
};

// The X server's bell takes a pitch and a duration; the user's own bell settings are put back
// when the pattern ends.
class XBellTone : public ToneOutput
{
public:
    explicit XBellTone(Display* display) : fDisplay(display)
    {
        // Saved once at open, so that the destructor can put back the user's bell pitch and
        // duration however many beeps changed them.
        XGetKeyboardControl(fDisplay, &fSaved);
    }
    ~XBellTone() override
    {
        XKeyboardControl control{};
        control.bell_pitch = int(fSaved.bell_pitch);
        control.bell_duration = int(fSaved.bell_duration);
        XChangeKeyboardControl(fDisplay, KBBellPitch | KBBellDuration, &control);
        XCloseDisplay(fDisplay);
    }

    void Beep(int frequency, int milliseconds) override
    {
        XKeyboardControl control{};
        control.bell_pitch = frequency;
        control.bell_duration = milliseconds;
        XChangeKeyboardControl(fDisplay, KBBellPitch | KBBellDuration, &control);
        // 100 is the loudest bell relative to the keyboard's base bell volume.
        XBell(fDisplay, 100);
        // Flushed so the bell request reaches the server before the sleep, instead of waiting in
        // Xlib's buffer.
        XFlush(fDisplay);
        Wait(milliseconds);
    }

private:
    Display* fDisplay;
    XKeyboardState fSaved{};
};

class SilentTone : public ToneOutput
{
public:
    void Beep(int, int milliseconds) override { Wait(milliseconds); }
};

std::unique_ptr<ToneOutput> OpenPulseTone()
{
    // These settings match what SineTone produces: signed 16-bit little-endian samples, one
    // channel, at SampleRate.
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, SampleRate, 1};
    // Room for the longest tone, and playback that starts with the first few milliseconds.
    pa_buffer_attr attributes{};
    attributes.maxlength = std::uint32_t(-1);
    // At this format one second is 44100 frames of 2 bytes each, 88200 bytes. The 20 ms prebuffer
    // is 882 frames, 1764 bytes.
    attributes.tlength = std::uint32_t(pa_usec_to_bytes(1'000'000, &sampleFormat));
    attributes.prebuf = std::uint32_t(pa_usec_to_bytes(20'000, &sampleFormat));
    // The fields set to -1 are left for the server to choose.
    attributes.minreq = std::uint32_t(-1);
    attributes.fragsize = std::uint32_t(-1);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, DAWNBELL_PRODUCT_NAME, PA_STREAM_PLAYBACK, nullptr,
                                      "Alarm beep", &sampleFormat, nullptr, &attributes, &error);
    // A null result, for instance when no sound server answers, makes OpenToneOutput try ALSA
    // next.
    return stream ? std::make_unique<PulseTone>(stream) : nullptr;
}

std::unique_ptr<ToneOutput> OpenAlsaTone()
{
    snd_pcm_t* device = nullptr;
    if (snd_pcm_open(&device, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return nullptr;
    // Sets one channel at SampleRate, lets ALSA resample, and asks for 100 ms of latency. A device
    // that refuses these is closed before null is returned.
    if (snd_pcm_set_params(device, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           SampleRate, 1, 100'000) < 0) {
        snd_pcm_close(device);
        return nullptr;
    }
    return std::make_unique<AlsaTone>(device);
}

std::unique_ptr<ToneOutput> OpenXBellTone()
{
    // A null name means Xlib uses the DISPLAY environment variable; without a display the bell is
    // skipped.
    Display* display = XOpenDisplay(nullptr);
    return display ? std::make_unique<XBellTone>(display) : nullptr;
}

} // namespace

std::unique_ptr<ToneOutput> OpenToneOutput()
{
    if (auto pulse = OpenPulseTone())
        return pulse;
    if (auto alsa = OpenAlsaTone())
        return alsa;
    if (auto bell = OpenXBellTone())
        return bell;
    // Never returns null, so a caller can always call Beep and the pattern still takes its time.
    return std::make_unique<SilentTone>();
}
