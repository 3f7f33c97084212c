#include "platform/AudioStreamLinux.h"

#include "support/VelLibLog.h"

#include <QFile>
#include <alsa/asoundlib.h>
#include <gst/gst.h>
#include <string>

namespace {

// playbin's flag for decoding audio only; files with a picture track (MP4, MOV) play their sound.
constexpr guint PlayFlagAudio = 1u << 1;
// A local file pre-rolls within milliseconds; a stalled one must not hang the alarm.
constexpr GstClockTime PrerollTimeout = 5 * GST_SECOND;
constexpr GstClockTime ErrorGrace = 200 * GST_MSECOND;
// A stream started within this time of its pre-roll starts as it stands.
constexpr gint64 StaleAfterMicroseconds = 100'000;

struct GstUnref
{
    void operator()(gpointer object) const { gst_object_unref(object); }
};
template <typename T> using GstPtr = std::unique_ptr<T, GstUnref>;

struct MessageUnref
{
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
using MessagePtr = std::unique_ptr<GstMessage, MessageUnref>;

struct ErrorFree
{
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// The output is a sound server when one answers, else the ALSA default device. The automatic
// sink is never used: without a server it reports only a warning and plays into nothing.
constexpr const char* SinkFactories[] = {"pulsesink", "alsasink"};

int OutputErrorCode(const GError* error)
{
    if (error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_BUSY)
        return AudioError::Busy;
    if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_NEGOTIATION)
        return AudioError::SampleFormat;
    return AudioError::Driver;
}

int StreamErrorCode(const GError* error)
{
    if (error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
        case GST_RESOURCE_ERROR_BUSY:
            return AudioError::Busy;
        case GST_RESOURCE_ERROR_NO_SPACE_LEFT:
            return AudioError::Memory;
        default:
            return AudioError::FileOpen;
        }
    }
    if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
        case GST_STREAM_ERROR_CODEC_NOT_FOUND:
        case GST_STREAM_ERROR_NOT_IMPLEMENTED:
            return AudioError::Codec;
        default:
            return AudioError::FileFormat;
        }
    }
    if (error->domain == GST_CORE_ERROR) {
        switch (error->code) {
        case GST_CORE_ERROR_MISSING_PLUGIN:
            return AudioError::Codec;
        case GST_CORE_ERROR_NEGOTIATION:
            return AudioError::SampleFormat;
        default:
            return AudioError::Unknown;
        }
    }
    return AudioError::Unknown;
}

bool ComesFromSink(GstMessage* message, GstElement* sink)
{
    GstObject* source = GST_MESSAGE_SRC(message);
    return sink &&
           (source == GST_OBJECT(sink) || gst_object_has_as_ancestor(source, GST_OBJECT(sink)));
}

// @return the error code of an error message: the output's failures and the file's failures
// mean different things to the user
int ErrorCodeOf(GstMessage* message, GstElement* sink)
{
    GError* raw = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &raw, &debug);
    const ErrorPtr error(raw);
    const bool fromSink = ComesFromSink(message, sink);
    WriteLog(QStringLiteral("Audio error from %1: %2 (%3)")
                 .arg(QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))),
                      QString::fromUtf8(error->message), QString::fromUtf8(debug ? debug : "")));
    g_free(debug);
    return fromSink ? OutputErrorCode(error.get()) : StreamErrorCode(error.get());
}

struct TPendingError
{
    int Code = AudioError::Unknown;
    bool FromSink = false;
};

// @return the code of the first error waiting on the element's bus, and whether it came from the
// sink; Unknown when no error is waiting
TPendingError TakePendingError(GstElement* element, GstElement* sink)
{
    const GstPtr<GstBus> bus(gst_element_get_bus(element));
    if (!bus)
        return {};
    // A failed state change may be seen a moment before its error message arrives.
    const MessagePtr message(gst_bus_timed_pop_filtered(bus.get(), ErrorGrace, GST_MESSAGE_ERROR));
    if (!message)
        return {};
    const bool fromSink = ComesFromSink(message.get(), sink);
    // playbin posts each error twice; the rest are of no further use
    gst_bus_set_flushing(bus.get(), TRUE);
    gst_bus_set_flushing(bus.get(), FALSE);
    return {ErrorCodeOf(message.get(), sink), fromSink};
}

} // namespace

class GstAudioStream : public AudioStream
{
public:
    GstAudioStream(GstAudioOutput& output, GstPtr<GstElement> pipeline, GstElement* sink,
                   std::string uri, bool loop)
        : fOutput(output), fPipeline(std::move(pipeline)), fSink(sink), fUri(std::move(uri))
    {
        // Connected before the pre-roll: a short file is read to its end while it pre-rolls.
        if (loop)
            g_signal_connect(fPipeline.get(), "about-to-finish",
                             G_CALLBACK(&GstAudioStream::AboutToFinish), this);
    }

    // Prepares the stream up to its first sound; a failure leaves its error on the bus.
    GstStateChangeReturn Preroll()
    {
        gst_element_set_state(fPipeline.get(), GST_STATE_PAUSED);
        const GstStateChangeReturn result =
            gst_element_get_state(fPipeline.get(), nullptr, nullptr, PrerollTimeout);
        fPrerolledAt = g_get_monotonic_time();
        return result;
    }

    TPendingError TakeError() { return TakePendingError(fPipeline.get(), fSink); }

    // From now on the main loop hears of the stream's end and failures.
    void WatchBus()
    {
        const GstPtr<GstBus> bus(gst_element_get_bus(fPipeline.get()));
        fWatch = gst_bus_add_watch(bus.get(), &GstAudioStream::BusMessage, this);
    }

    ~GstAudioStream() override
    {
        gst_element_set_state(fPipeline.get(), GST_STATE_NULL);
        if (fWatch)
            g_source_remove(fWatch);
        g_signal_handlers_disconnect_by_data(fPipeline.get(), this);
    }

    bool Play() override
    {
        // The sound server's stream of a pipeline that waited paused has run on meanwhile: it
        // would start as much later as it waited. Back to READY, the pipeline keeps its
        // elements and the plug-ins stay loaded, and it starts from the beginning at once.
        if (!fPlayed && fPrerolledAt != 0 &&
            g_get_monotonic_time() - fPrerolledAt > StaleAfterMicroseconds)
            gst_element_set_state(fPipeline.get(), GST_STATE_READY);
        if (fPlayed && !fStopped)
            gst_element_seek_simple(fPipeline.get(), GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
        fPlayed = true;
        fStopped = fEnded = fFailed = false;
        if (gst_element_set_state(fPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            fFailed = true;
            fOutput.fLastError = TakePendingError(fPipeline.get(), fSink).Code;
            return false;
        }
        return true;
    }

    bool IsActive() const override { return fPlayed && !fStopped && !fEnded && !fFailed; }

    void Stop() override
    {
        fStopped = true;
        gst_element_set_state(fPipeline.get(), GST_STATE_NULL);
    }

private:
    // Runs on a streaming thread shortly before the end: queueing the same file again makes the
    // loop continue without a gap.
    static void AboutToFinish(GstElement* pipeline, gpointer self)
    {
        g_object_set(pipeline, "uri", static_cast<GstAudioStream*>(self)->fUri.c_str(), nullptr);
    }

    static gboolean BusMessage(GstBus*, GstMessage* message, gpointer data)
    {
        auto* self = static_cast<GstAudioStream*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            self->fEnded = true;
            break;
        case GST_MESSAGE_ERROR:
            if (!self->fFailed && !self->fStopped) {
                self->fFailed = true;
                self->fOutput.fLastError = ErrorCodeOf(message, self->fSink);
            }
            break;
        default:
            break;
        }
        return G_SOURCE_CONTINUE;
    }

    GstAudioOutput& fOutput;
    GstPtr<GstElement> fPipeline;
    GstElement* fSink; // owned by the pipeline
    std::string fUri;
    guint fWatch = 0;
    gint64 fPrerolledAt = 0; ///< monotonic microseconds
    bool fPlayed = false;
    bool fStopped = false;
    bool fEnded = false;
    bool fFailed = false;
};

namespace {

// The ALSA library reports a missing card on the terminal; the program's error codes and log
// say what matters.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

} // namespace

GstAudioOutput::GstAudioOutput()
{
    snd_lib_error_set_handler(&QuietAlsaError);
    GError* raw = nullptr;
    fInitialised = gst_init_check(nullptr, nullptr, &raw);
    if (!fInitialised) {
        const ErrorPtr error(raw);
        WriteLog(QStringLiteral("The media framework did not start: %1")
                     .arg(QString::fromUtf8(error ? error->message : "")));
    }
}

GstAudioOutput::~GstAudioOutput() = default;

bool GstAudioOutput::Initialised() const
{
    return fInitialised;
}

int GstAudioOutput::LastError() const
{
    return fLastError;
}

int GstAudioOutput::CheckOutput()
{
    if (!fInitialised)
        return fLastError = AudioError::Init;
    for (const char* factory : SinkFactories) {
        GstElement* created = gst_element_factory_make(factory, nullptr);
        if (!created)
            continue;
        const GstPtr<GstElement> sink(GST_ELEMENT(gst_object_ref_sink(created)));
        // Opening the sink connects to the server or opens the device.
        const bool opened =
            gst_element_set_state(sink.get(), GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
        if (!opened)
            WriteLog(QStringLiteral("Audio output %1 does not open").arg(QLatin1String(factory)));
        gst_element_set_state(sink.get(), GST_STATE_NULL);
        if (opened)
            return AudioError::Ok;
    }
    return fLastError = AudioError::Driver;
}

std::vector<AudioDecoderProblem> GstAudioOutput::CheckDecoders()
{
    struct TDecoder
    {
        const char* Plugin;
        const char* File;
        const char* Feature;
    };
    // WMA needs the ASF container and the decoder from libav; FLAC its own decoder; AIFF and
    // AIFF-C (plain samples inside) their container's parser.
    static constexpr TDecoder Decoders[] = {
        {"asf", "libgstasf.so", "asfdemux"},
        {"libav", "libgstlibav.so", "avdec_wmav2"},
        {"flac", "libgstflac.so", "flacdec"},
        {"aiff", "libgstaiff.so", "aiffparse"},
    };
    std::vector<AudioDecoderProblem> problems;
    if (!fInitialised)
        return problems;
    GstRegistry* registry = gst_registry_get();
    for (const TDecoder& decoder : Decoders) {
        const GstPtr<GstPlugin> plugin(gst_registry_find_plugin(registry, decoder.Plugin));
        if (!plugin) {
            problems.push_back({QString::fromLatin1(decoder.File), true});
            continue;
        }
        const GstPtr<GstPluginFeature> feature(
            gst_registry_lookup_feature(registry, decoder.Feature));
        const GstPtr<GstPluginFeature> loaded(feature ? gst_plugin_feature_load(feature.get())
                                                      : nullptr);
        if (!loaded)
            problems.push_back({QString::fromLatin1(decoder.File), false});
    }
    return problems;
}

std::unique_ptr<AudioStream> GstAudioOutput::CreateStream(const QString& path, bool loop)
{
    if (!fInitialised) {
        fLastError = AudioError::Init;
        return nullptr;
    }
    gchar* rawUri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
    if (!rawUri) {
        fLastError = AudioError::FileOpen;
        return nullptr;
    }
    const std::string uri(rawUri);
    g_free(rawUri);

    fLastError = AudioError::Driver;
    for (const char* factory : SinkFactories) {
        GstElement* created = gst_element_factory_make("playbin", nullptr);
        if (!created) {
            fLastError = AudioError::Codec;
            return nullptr;
        }
        GstPtr<GstElement> pipeline(GST_ELEMENT(gst_object_ref_sink(created)));
        GstElement* sink = gst_element_factory_make(factory, nullptr);
        if (!sink)
            continue;
        g_object_set(pipeline.get(), "uri", uri.c_str(), "audio-sink", sink, "flags", PlayFlagAudio,
                     nullptr);

        auto stream = std::make_unique<GstAudioStream>(*this, std::move(pipeline), sink, uri, loop);
        const GstStateChangeReturn preroll = stream->Preroll();
        if (preroll == GST_STATE_CHANGE_SUCCESS || preroll == GST_STATE_CHANGE_NO_PREROLL) {
            fLastError = AudioError::Ok;
            stream->WatchBus();
            return stream;
        }
        const TPendingError error = stream->TakeError();
        fLastError = error.Code;
        // Only a failing output is worth another try on the next one; a bad file stays bad.
        if (!error.FromSink)
            return nullptr;
    }
    return nullptr;
}
