#include "platform/android/opensl/recorder.hpp"

#include <array>

namespace com::zentravox::audio::opensl {

bool Recorder::open() {
    if (!(create_recorder() && choose_preset() && connect())) {
        m_object.reset();
        return false;
    }
    log(ANDROID_LOG_DEBUG, "OpenSL ES Recorder created successfully.\n");
    return true;
}

void Recorder::close() {
    m_object.destroy({"Destroying recorder object interface...\n", "Recorder object interface destroyed.\n",
                      "Recorder object interface already destroyed.\n"});
}

int Recorder::start(std::uint32_t context_id) {
    m_context_id = context_id;
    SLuint32 state = 0;
    if ((*m_record)->GetRecordState(m_record, &state) != SL_RESULT_SUCCESS) return ERR_START;
    if (state == SL_RECORDSTATE_RECORDING) return ERR_ALREADY_STARTED;
    clear_queue_or_warn();
    if (!enqueue_or_log("start_device") || set_state(SL_RECORDSTATE_RECORDING) != SL_RESULT_SUCCESS) return ERR_START;
    log(ANDROID_LOG_INFO, "Recorder started.\n");
    return ERR_OK;
}

int Recorder::stop() {
    SLuint32 state = 0;
    if (succeeded((*m_record)->GetRecordState(m_record, &state), "Couldn't get record state.\n", ANDROID_LOG_WARN) &&
        state == SL_RECORDSTATE_STOPPED) {
        return ERR_ALREADY_STOPPED;
    }
    const SLresult result = set_state(SL_RECORDSTATE_STOPPED);
    clear_queue_or_warn();
    return result == SL_RESULT_SUCCESS ? ERR_OK : ERR_STOP;
}

bool Recorder::create_recorder() {
    SLDataLocator_IODevice input{SL_DATALOCATOR_IODEVICE, SL_IODEVICE_AUDIOINPUT, SL_DEFAULTDEVICEID_AUDIOINPUT};
    SLDataSource source{&input, nullptr};
    SLDataLocator_AndroidSimpleBufferQueue queue{SL_DATALOCATOR_ANDROIDSIMPLEBUFFERQUEUE, queue_length};
    SLDataFormat_PCM format = pcm_format();
    SLDataSink sink{&queue, &format};
    const std::array<SLInterfaceID, 2> ids{SL_IID_ANDROIDSIMPLEBUFFERQUEUE, SL_IID_ANDROIDCONFIGURATION};
    const std::array required{SL_BOOLEAN_TRUE, SL_BOOLEAN_TRUE};
    const SLEngineItf engine = m_services.engine;
    const auto create = [&](SLObjectItf* made) {
        return (*engine)->CreateAudioRecorder(engine, made, &source, &sink, ids.size(), ids.data(), required.data());
    };
    return succeeded(m_object.create(create), "Couldn't create audio recorder.\n");
}

bool Recorder::choose_preset() {
    SLAndroidConfigurationItf configuration = nullptr;
    if (!succeeded(m_object.get_interface(SL_IID_ANDROIDCONFIGURATION, configuration),
                   "Couldn't get record android configuration interface.\n")) {
        return false;
    }
    // A system without this preset still records.
    const SLuint32 preset = SL_ANDROID_RECORDING_PRESET_VOICE_RECOGNITION;
    (*configuration)->SetConfiguration(configuration, SL_ANDROID_KEY_RECORDING_PRESET, &preset, sizeof preset);
    return true;
}

bool Recorder::connect() {
    return succeeded(m_object.realize(), "Couldn't realize audio recorder.\n") &&
           succeeded(m_object.get_interface(SL_IID_RECORD, m_record), "Couldn't get record interface.\n") &&
           succeeded(m_object.get_interface(SL_IID_ANDROIDSIMPLEBUFFERQUEUE, m_queue),
                     "Couldn't get record buffer queue interface.\n") &&
           succeeded((*m_queue)->RegisterCallback(m_queue, &on_buffer_filled, this),
                     "Couldn't register record buffer queue callback.\n");
}

void Recorder::clear_queue_or_warn() {
    succeeded(clear_queue(), "Couldn't clear record buffer queue.\n", ANDROID_LOG_WARN);
}

bool Recorder::enqueue_or_log(const char* caller) {
    if (enqueue() == SL_RESULT_SUCCESS) return true;
    constexpr int only_buffer = 0;
    __android_log_print(ANDROID_LOG_ERROR, log_tag, "Failed to enqueue (%d) in %s\n", only_buffer, caller);
    return false;
}

void Recorder::on_buffer_filled(SLAndroidSimpleBufferQueueItf queue, void* self) noexcept {
    auto* const recorder = static_cast<Recorder*>(self);
    // The buffer is filled on this very thread, so it keeps its sound although it is back in the queue.
    if (!recorder || queue != recorder->m_queue || !recorder->enqueue_or_log("operator()")) return;
    if (const std::shared_lock lock{recorder->m_services.processing_lock, std::try_to_lock}) {
        recorder->m_services.host.process_capture_data(
            recorder->m_id, {recorder->m_context_id, recorder->m_buffer.data(), recorder->frames()});
    }
}

} // namespace com::zentravox::audio::opensl
