/*
 * Reads and sets the output volume and mute, in percent, through the sound server's default sink
 * when one answers, or through the ALSA "Master" element otherwise. PulseSystemVolume::Acquire
 * picks the backend, and every later call goes to that one until the next Acquire. The Pulse side
 * runs its own main loop synchronously, so each call blocks for at most ServerTimeout per wait.
 */
#include "platform/SystemVolumeLinux.h"

#include <algorithm>
#include <alsa/asoundlib.h>
#include <chrono>
#include <cmath>
#include <pulse/pulseaudio.h>
#include <string>

namespace {

// A sound server answers within milliseconds; one that hangs must not hold up an alarm.
constexpr auto ServerTimeout = std::chrono::milliseconds(1000);

struct TSinkState
{
    bool Found = false;
    std::string Name;
    pa_cvolume Volume{};
    bool Muted = false;
};

// pa_cvolume_avg averages the channels, and PA_VOLUME_NORM (65536) is 100 %. For example, an
// average of 32768 gives 50.
int PercentOf(const pa_cvolume& volume)
{
    return int(std::lround(double(pa_cvolume_avg(&volume)) * 100.0 / PA_VOLUME_NORM));
}

} // namespace

// The sound server's default output, talked to synchronously on a private main loop.
class PulseSystemVolume::TPulse
{
public:
    TPulse() : fLoop(pa_mainloop_new()) {}
    ~TPulse()
    {
        Disconnect();
        pa_mainloop_free(fLoop);
    }
    TPulse(const TPulse&) = delete;
    TPulse& operator=(const TPulse&) = delete;

    // The server's default output may have changed since the last call: ask for its name anew.
    bool Acquire()
    {
        // Cleared first so that after a failed Acquire, ReadSink and WriteMute find no sink and
        // report failure.
        fSink.clear();
        if (!Connect())
            return false;
        std::string name;
        auto onServerInfo = [](pa_context*, const pa_server_info* info, void* data) {
            if (info && info->default_sink_name)
                *static_cast<std::string*>(data) = info->default_sink_name;
        };
        // The name stays empty when the server reports no default sink, and Acquire then fails.
        if (!Wait(pa_context_get_server_info(fContext, onServerInfo, &name)) || name.empty())
            return false;
        fSink = name;
        return ReadSink().Found;
    }

    std::optional<int> ReadVolume()
    {
        const TSinkState sink = ReadSink();
        return sink.Found ? std::optional<int>(PercentOf(sink.Volume)) : std::nullopt;
    }

    std::optional<bool> ReadMute()
    {
        const TSinkState sink = ReadSink();
        return sink.Found ? std::optional<bool>(sink.Muted) : std::nullopt;
    }

    bool WriteVolume(int percent)
    {
        TSinkState sink = ReadSink();
        if (!sink.Found)
            return false;
        // The value is clamped to 0..100 and scaled, so 30 gives lround(30 * 65536 / 100) = 19661.
        // pa_cvolume_set then puts that level on every channel, which levels out any balance.
        const auto level =
            pa_volume_t(std::lround(double(std::clamp(percent, 0, 100)) * PA_VOLUME_NORM / 100.0));
        pa_cvolume_set(&sink.Volume, sink.Volume.channels, level);
        return Wait(pa_context_set_sink_volume_by_name(fContext, fSink.c_str(), &sink.Volume,
                                                       &Succeeded, &fSucceeded)) &&
               fSucceeded;
    }

    bool WriteMute(bool muted)
    {
        // The sink is not read first: only a name from Acquire and a ready connection are
        // required.
        if (fSink.empty() || !Connect())
            return false;
        return Wait(pa_context_set_sink_mute_by_name(fContext, fSink.c_str(), muted, &Succeeded,
                                                     &fSucceeded)) &&
               fSucceeded;
    }

private:
    static void Succeeded(pa_context*, int success, void* data)
    {
        *static_cast<bool*>(data) = success != 0;
    }

    TSinkState ReadSink()
    {
        TSinkState state;
        if (fSink.empty() || !Connect())
            return state;
        auto onSinkInfo = [](pa_context*, const pa_sink_info* info, int eol, void* data) {
            if (eol || !info)
                return;
            auto* sink = static_cast<TSinkState*>(data);
            sink->Found = true;
            sink->Volume = info->volume;
            sink->Muted = info->mute != 0;
        };
        // On a timeout or failure the partly filled state is discarded, so Found is false.
        if (!Wait(pa_context_get_sink_info_by_name(fContext, fSink.c_str(), onSinkInfo, &state)))
            return {};
        return state;
    }

    bool Connect()
    {
        // A context that is already ready is reused. Any other state, including a failed context,
        // is replaced by a new connection.
        if (fContext && pa_context_get_state(fContext) == PA_CONTEXT_READY)
            return true;
        Disconnect();
        fContext = pa_context_new(pa_mainloop_get_api(fLoop), DAWNBELL_PRODUCT_NAME);
        // PA_CONTEXT_NOAUTOSPAWN keeps a missing server from being started. Connect then fails,
        // and Acquire falls back to ALSA.
        if (!fContext || pa_context_connect(fContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + ServerTimeout;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(fContext);
            if (state == PA_CONTEXT_READY)
                return true;
            if (!PA_CONTEXT_IS_GOOD(state) || !Iterate(deadline))
                return false;
        }
    }

    void Disconnect()
    {
        if (!fContext)
            return;
        pa_context_disconnect(fContext);
        pa_context_unref(fContext);
        fContext = nullptr;
    }

    // Runs the loop once, waiting at most until the deadline; false when the deadline passed.
    bool Iterate(std::chrono::steady_clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // pa_mainloop_prepare takes its timeout in microseconds, so the at most 1,000,000 left
        // fits in an int.
        if (pa_mainloop_prepare(fLoop, int(left.count())) < 0 || pa_mainloop_poll(fLoop) < 0)
            return false;
        return pa_mainloop_dispatch(fLoop) >= 0;
    }

    // @return whether the operation completed in time
    bool Wait(pa_operation* operation)
    {
        if (!operation)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + ServerTimeout;
        bool done = true;
        // If the deadline passes, the operation is cancelled. A cancelled operation, or one ended
        // by a broken context, does not reach PA_OPERATION_DONE, so Wait returns false.
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            if (!Iterate(deadline)) {
                pa_operation_cancel(operation);
                done = false;
                break;
            }
        }
        done = done && pa_operation_get_state(operation) == PA_OPERATION_DONE;
        pa_operation_unref(operation);
        return done;
    }

    pa_mainloop* fLoop;
    pa_context* fContext = nullptr;
    std::string fSink;
    bool fSucceeded = false;
};

// The audio device's "Master" control, for systems without a sound server.
class PulseSystemVolume::TAlsa
{
public:
    TAlsa() = default;
    ~TAlsa() { Close(); }
    TAlsa(const TAlsa&) = delete;
    TAlsa& operator=(const TAlsa&) = delete;

    bool Acquire()
    {
        Close();
        if (snd_mixer_open(&fMixer, 0) < 0) {
            fMixer = nullptr;
            return false;
        }
        if (snd_mixer_attach(fMixer, "default") < 0 ||
            snd_mixer_selem_register(fMixer, nullptr, nullptr) < 0 || snd_mixer_load(fMixer) < 0) {
            Close();
            return false;
        }
        snd_mixer_selem_id_t* id = nullptr;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_index(id, 0);
        snd_mixer_selem_id_set_name(id, "Master");
        fMaster = snd_mixer_find_selem(fMixer, id);
        // A range under 100 units gives Step() of 0; the element is refused rather than divided by
        // zero in ReadVolume.
        if (!fMaster || !snd_mixer_selem_has_playback_volume(fMaster) ||
            snd_mixer_selem_get_playback_volume_range(fMaster, &fMin, &fMax) < 0 || Step() == 0) {
            Close();
            return false;
        }
        return true;
    }

    std::optional<int> ReadVolume()
    {
        long value = 0;
        if (!fMaster ||
            snd_mixer_selem_get_playback_volume(fMaster, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0)
            return std::nullopt;
        // Only the front-left channel is read. With a range of 0..65536 the step is 655, so a
        // value of 32768 reads as 50.
        return int(std::clamp((value - fMin) / Step(), 0L, 100L));
    }

    std::optional<bool> ReadMute()
    {
        int on = 1;
        if (!fMaster || !snd_mixer_selem_has_playback_switch(fMaster) ||
            snd_mixer_selem_get_playback_switch(fMaster, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0)
            return std::nullopt;
        // An ALSA playback switch of 0 means off, which is reported as muted.
        return on == 0;
    }

    bool WriteVolume(int percent)
    {
        // With step 655, a setting of 50 writes 32750, which reads back as 50. The outer clamp
        // keeps the value inside the element's range.
        const long value =
            std::clamp(fMin + long(std::clamp(percent, 0, 100)) * Step(), fMin, fMax);
        return fMaster && snd_mixer_selem_set_playback_volume_all(fMaster, value) >= 0;
    }

    bool WriteMute(bool muted)
    {
        return fMaster && snd_mixer_selem_has_playback_switch(fMaster) &&
               snd_mixer_selem_set_playback_switch_all(fMaster, muted ? 0 : 1) >= 0;
    }

private:
    // Mixer units per percent, as whole units so that a level written reads back the same.
    long Step() const { return (fMax - fMin) / 100; }

    void Close()
    {
        if (fMixer)
            snd_mixer_close(fMixer);
        fMixer = nullptr;
        fMaster = nullptr;
    }

    snd_mixer_t* fMixer = nullptr;
    snd_mixer_elem_t* fMaster = nullptr;
    long fMin = 0;
    long fMax = 0;
};

PulseSystemVolume::PulseSystemVolume()
    : fPulse(std::make_unique<TPulse>()), fAlsa(std::make_unique<TAlsa>())
{
}

PulseSystemVolume::~PulseSystemVolume() = default;

bool PulseSystemVolume::Acquire()
{
    // Pulse is tried on every Acquire, since a server may have started or stopped. ALSA is opened
    // only when Pulse fails; if both fail, later calls reach an ALSA side with no element and
    // report nothing.
    fUsePulse = fPulse->Acquire();
    return fUsePulse || fAlsa->Acquire();
}

std::optional<int> PulseSystemVolume::ReadVolume()
{
    return fUsePulse ? fPulse->ReadVolume() : fAlsa->ReadVolume();
}

std::optional<bool> PulseSystemVolume::ReadMute()
{
    return fUsePulse ? fPulse->ReadMute() : fAlsa->ReadMute();
}

bool PulseSystemVolume::WriteVolume(int percent)
{
    return fUsePulse ? fPulse->WriteVolume(percent) : fAlsa->WriteVolume(percent);
}

bool PulseSystemVolume::WriteMute(bool muted)
{
    return fUsePulse ? fPulse->WriteMute(muted) : fAlsa->WriteMute(muted);
}
