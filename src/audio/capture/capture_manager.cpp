#include "audio/capture/capture_manager.hpp"

#include <ranges>
#include <utility>

#include "audio/capture/capture_registration.hpp"
#include "audio/capture/capture_thread.hpp"
#include "audio/capture/pre_process_speex.hpp"
#include "audio/common/codec_format.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

Log_Channel logger(const I_Connection_Audio& connection) {
    return {"Capture_Manager", connection.getSCBodyID()};
}

} // namespace

Capture_Manager::Capture_Manager(Capture_Edit_Callback raw_edit_callback, Capture_Edit_Callback processed_edit_callback)
    : m_raw_edit_callback(raw_edit_callback),
      m_processed_edit_callback(processed_edit_callback),
      m_thread(std::make_unique<Capture_Thread>([this](const auto& block) { process_sound(block); })) {}

Capture_Manager::~Capture_Manager() = default;

Error Capture_Manager::register_device(PreProcessBase*& pre_processor, Encode_Base*& encoder,
                                       I_Connection_Audio* connection, unsigned codec, unsigned quality,
                                       const std::string& mode, const std::string& device_id, int sample_rate,
                                       int channels, bool uses_default_device) {
    const SoundProcessLock processing(this);
    pre_processor = nullptr;
    encoder = nullptr;
    if (find(connection)) return Error::server_connection_handler_has_a_device_registered;

    Error error;
    const auto registration = std::make_shared<Capture_Registration>(Capture_Registration{
        .connection = connection,
        .m_device_ident = {mode, device_id},
        .sample_rate = sample_rate,
        .channels = channels,
        .uses_default_device = uses_default_device,
        .converter = Audio_Src_Factory::create_audio_src(),
        .encoder = create_encoder(connection->getSCBodyID(), codec, quality, error),
    });
    if (error) return error;
    registration->pre_processor =
        std::make_unique<PreProcessSpeex>(*registration->encoder, *connection, m_processed_edit_callback);
    {
        const std::lock_guard lock(m_registration_mutex);
        m_sch_device_list.emplace(connection, registration);
    }
    pre_processor = registration->pre_processor.get();
    encoder = registration->encoder.get();
    return setActive(connection);
}

Device_Ident Capture_Manager::unregister_device(I_Connection_Audio* connection) {
    const SoundProcessLock processing(this);
    // This reference outlives the inner lock, because a dying pre-processor still calls its connection.
    const Registration registration = find(connection);
    if (!registration) return {};
    stop_capturing(*registration);
    const std::lock_guard lock(m_registration_mutex);
    m_sch_device_list.erase(connection);
    return registration->m_device_ident;
}

bool Capture_Manager::switchCodec(I_Connection_Audio* connection, unsigned codec, unsigned quality,
                                  Encode_Base*& encoder) {
    const SoundProcessLock processing(this);
    const Registration registration = find(connection);
    if (!registration) return false;
    if (codec == registration->encoder->codec()) {
        registration->encoder->setQuality(quality);
        return true;
    }
    if (!codec_format(codec)) {
        logger(*connection).warning("Unknown codec");
        return false;
    }
    Error error;
    auto replacement = create_encoder(connection->getSCBodyID(), codec, quality, error);
    if (error) return false;
    registration->pre_processor->updateSampleRateAndEncoder(*replacement);
    encoder = replacement.get();
    registration->encoder = std::move(replacement);
    return true;
}

Error Capture_Manager::setActive(I_Connection_Audio* connection) {
    ZVX_ASSERT(connection != nullptr);
    const SoundProcessLock processing(this);
    const Registration registration = find(connection);
    if (!registration) return Error::invalid_server_connection_handler_id;
    if (registration->temp_disabled) return Error::could_not_open_capture_device;
    if (registration->capture) return Error::ok;

    if (const Registration displaced = capturing_from(registration->m_device_ident)) {
        displaced->connection->onCaptureDeviceClosed();
        stop_capturing(*displaced);
    }
    return start_capturing(registration) ? Error::ok : Error::could_not_open_capture_device;
}

I_Connection_Audio* Capture_Manager::set_temp_enabled_state(const std::string& mode, const std::string& device_id,
                                                            bool enable) {
    const SoundProcessLock processing(this);
    const Device_Ident device{mode, device_id};
    I_Connection_Audio* affected = nullptr;
    for (const auto& [connection, registration] : m_sch_device_list) {
        if (registration->m_device_ident != device || registration->temp_disabled != enable) continue;
        registration->temp_disabled = !enable;
        if (!enable) registration->was_capturing = stop_capturing(*registration);
        if (registration->was_capturing && !capturing_from(device)) affected = connection;
    }
    return affected;
}

void Capture_Manager::switch_default_device(const std::string& mode, const std::string& new_device_id,
                                            const std::string& /*old_device_id*/, I_Connection_Audio*& moved_connection,
                                            int sample_rate, int channels) {
    const SoundProcessLock processing(this);
    const Device_Ident new_device{mode, new_device_id};
    for (const auto& [connection, registration] : m_sch_device_list) {
        if (!registration->uses_default_device || registration->m_device_ident.mode != mode) continue;
        const bool taken = capturing_from(new_device) != nullptr;
        const bool was_capturing = move_to(*registration, new_device, sample_rate, channels);
        if (!was_capturing) continue;
        if (!taken) resume_capturing(registration);
        moved_connection = connection;
    }
}

void Capture_Manager::update_device(const std::string& mode, const std::string& device_id, int sample_rate,
                                    int channels) {
    const SoundProcessLock processing(this);
    const Device_Ident device{mode, device_id};
    for (const Registration& registration : m_sch_device_list | std::views::values) {
        if (registration->m_device_ident != device) continue;
        if (move_to(*registration, device, sample_rate, channels)) resume_capturing(registration);
    }
}

void Capture_Manager::enqueue_process_sound(std::unique_ptr<Capture_Process_Sound_Info> block) {
    m_thread->enqueue(std::move(block));
}

void Capture_Manager::process_sound(const Capture_Process_Sound_Info& block) {
    const SoundProcessLock processing(this);
    // Assigning reuses the texts' storage.
    m_block_device.mode = block.mode;
    m_block_device.device_id = block.device_id;
    const Registration registration = capturing_from(m_block_device);
    if (!registration) return;
    const std::shared_ptr<Capture_Base> capture = registration->capture;
    capture->process_sound(block);
}

bool Capture_Manager::device_registered(const Device_Ident& device) const {
    const auto state = get_device_registration_state(device);
    return state.has_default_registration || state.has_explicit_registration;
}

Device_Registration_State Capture_Manager::get_device_registration_state(const Device_Ident& device) const {
    const std::lock_guard lock(m_registration_mutex);
    Device_Registration_State state;
    for (const Registration& registration : m_sch_device_list | std::views::values) {
        if (registration->m_device_ident != device) continue;
        (registration->uses_default_device ? state.has_default_registration : state.has_explicit_registration) = true;
    }
    return state;
}

Current_Device Capture_Manager::get_current_device(I_Connection_Audio* connection) const {
    const std::lock_guard lock(m_registration_mutex);
    const Registration registration = find(connection);
    if (!registration) return {.error = Error::no_capture_device_available};
    return {.device_ident = registration->m_device_ident, .is_default = registration->uses_default_device};
}

bool Capture_Manager::is_capturing(I_Connection_Audio* connection) const {
    return get_all_capturing_sch().contains(connection);
}

bool Capture_Manager::is_echo_cancelled(I_Connection_Audio* connection) const {
    const std::lock_guard lock(m_registration_mutex);
    const Registration registration = find(connection);
    return registration && registration->pre_processor->isEchoCanceled();
}

std::set<I_Connection_Audio*> Capture_Manager::get_all_capturing_sch() const {
    const std::lock_guard lock(m_registration_mutex);
    std::set<I_Connection_Audio*> connections;
    for (const auto& [device, registration] : m_capturing_devices) connections.insert(registration->connection);
    return connections;
}

I_Connection_Audio* Capture_Manager::get_capturing_sch(const std::string& mode, const std::string& device_id) const {
    const std::lock_guard lock(m_registration_mutex);
    const Registration registration = capturing_from({mode, device_id});
    return registration ? registration->connection : nullptr;
}

Capture_Manager::Registration Capture_Manager::find(I_Connection_Audio* connection) const {
    const auto entry = m_sch_device_list.find(connection);
    return entry == m_sch_device_list.end() ? nullptr : entry->second;
}

Capture_Manager::Registration Capture_Manager::capturing_from(const Device_Ident& device) const {
    const auto entry = m_capturing_devices.find(device);
    return entry == m_capturing_devices.end() ? nullptr : entry->second;
}

bool Capture_Manager::start_capturing(const Registration& registration) {
    Error error;
    auto capture = std::make_shared<Generic_Capture>(m_raw_edit_callback, *registration->converter,
                                                     *registration->pre_processor, *registration->connection,
                                                     registration->sample_rate, registration->channels, error);
    if (error) return false;
    registration->capture = std::move(capture);
    const std::lock_guard lock(m_registration_mutex);
    m_capturing_devices.emplace(registration->m_device_ident, registration);
    return true;
}

void Capture_Manager::resume_capturing(const Registration& registration) {
    if (!start_capturing(registration)) logger(*registration->connection).error("failed to update CaptureDevice");
}

bool Capture_Manager::stop_capturing(Capture_Registration& registration) {
    // It dies after the lock is released, because it tells its connection that the talking ends.
    const auto capture = std::move(registration.capture);
    if (!capture) return false;
    const std::lock_guard lock(m_registration_mutex);
    m_capturing_devices.erase(registration.m_device_ident);
    return true;
}

bool Capture_Manager::move_to(Capture_Registration& registration, const Device_Ident& device, int sample_rate,
                              int channels) {
    const bool was_capturing = stop_capturing(registration);
    const std::lock_guard lock(m_registration_mutex);
    registration.m_device_ident = device;
    registration.sample_rate = sample_rate;
    registration.channels = channels;
    return was_capturing;
}

} // namespace com::zentravox::audio
