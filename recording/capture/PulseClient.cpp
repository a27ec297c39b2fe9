/*
 * Builds contexts whose property list carries the program's name and identifier (the identifier
 * also serving as icon name), tears contexts down with their callbacks detached, fixes every
 * stream's samples to signed 16-bit little-endian, and turns the connection's own error codes into
 * short text for the user.
 */
#include "PulseClient.h"

#include <QCoreApplication>

namespace pulse {

namespace {
constexpr char kClientName[] = "Vospa Audio Recorder";
constexpr char kApplicationId[] = "example.quorvel.VospaAudioRecorder";
}  // namespace

pa_context* newContext(pa_mainloop_api* api) {
    // The property list is needed only while the context is made, so it is freed right after
    // creation, whether or not a context came back.
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, kClientName);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, kApplicationId);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, kApplicationId);
    pa_context* context = pa_context_new_with_proplist(api, kClientName, props);
    pa_proplist_free(props);
    return context;
}

void releaseContext(pa_context* context) {
    if (!context) return;
    // Both callbacks are cleared before disconnecting, so the state change the disconnect causes
    // reaches no callback of an owner being torn down.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
}

pa_sample_spec s16SampleFormat(std::uint32_t rate, std::uint8_t channels) {
    // Value-initialised, so any field not set below stays zero.
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = rate;
    sampleFormat.channels = channels;
    return sampleFormat;
}

QString connectionErrorText(int error) {
    switch (error) {
        case PA_ERR_CONNECTIONREFUSED:
            return QCoreApplication::translate("PulseClient", "no sound server is running");
        case PA_ERR_CONNECTIONTERMINATED:
            return QCoreApplication::translate("PulseClient", "the sound server went away");
        case PA_ERR_TIMEOUT:
            return QCoreApplication::translate("PulseClient", "the sound server does not answer");
        default:
            break;
    }
    // Every code without a case of its own gets the library's message.
    return QString::fromUtf8(pa_strerror(error));
}

}  // namespace pulse
