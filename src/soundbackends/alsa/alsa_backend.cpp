#include "soundbackends/alsa/alsa_backend.hpp"

#include "base/scope_exit.hpp"

namespace com::zentravox::soundbackend::alsa {
namespace {

template <class Contexts, class... Arguments>
int open_in(Contexts& contexts, const Opening& opening, Stream_Format& format, Arguments&... arguments) {
    const auto entry = contexts.try_emplace(opening.device_id, opening, arguments...);
    if (!entry.second) return ERR_DEVICE_ALREADY_OPEN;
    Scope_Exit forget([&] { contexts.erase(entry.first); });
    if (const int error = entry.first->second.open()) return error;
    forget.release();
    format = entry.first->second.format();
    return ERR_OK;
}

template <class Contexts, class Operation>
int with_context_in(Contexts& contexts, const Opening& opening, const Operation& operation) {
    const auto entry = contexts.find(opening.device_id);
    if (entry == contexts.end()) return ERR_DEVICE_NOT_OPEN;
    if (entry->second.context_id() != opening.context_id) return ERR_INVALID_CONTEXT_ID;
    return std::invoke(operation, entry->second);
}

} // namespace

template <class Operation>
int Alsa_Backend::with_context(const Opening& opening, const Operation& operation) {
    return opening.type == DEVICETYPE_PLAYBACK ? with_context_in(m_open_playback, opening, operation)
                                               : with_context_in(m_open_capture, opening, operation);
}

int Alsa_Backend::enum_devices(int type, const Device_Visitor& visit) {
    if (!is_device_type(type)) return ERR_UNKNOWN_DEVICETYPE;
    for (const auto& [id, name] : m_device_list.devices(static_cast<zvxsoundbackend_deviceType>(type))) visit(id, name);
    return ERR_OK;
}

int Alsa_Backend::get_default_device(int type, zvxsoundbackend_deviceIdAndName& device) {
    if (!is_device_type(type)) return ERR_UNKNOWN_DEVICETYPE;
    device = device_record(type == DEVICETYPE_PLAYBACK ? default_playback_id : default_capture_id, "Default");
    return ERR_OK;
}

int Alsa_Backend::open_device(const Opening& opening, Stream_Format& format) {
    return opening.type == DEVICETYPE_PLAYBACK
               ? open_in(m_open_playback, opening, format, m_host, m_processing_lock)
               : open_in(m_open_capture, opening, format, m_host, m_processing_lock, m_open_playback);
}

int Alsa_Backend::close_device(const Opening& opening) {
    if (const int error = stop_device(opening)) return error;
    if (opening.type == DEVICETYPE_PLAYBACK) {
        m_open_playback.erase(opening.device_id);
    } else {
        m_open_capture.erase(opening.device_id);
    }
    return ERR_OK;
}

int Alsa_Backend::start_device(const Opening& opening) {
    return with_context(opening, &DeviceContext::start);
}

int Alsa_Backend::stop_device(const Opening& opening) {
    return with_context(opening, &DeviceContext::stop);
}

int Alsa_Backend::associate_aec_device(const Opening& capture, const char* playback_device_id,
                                       std::optional<Echo_Association>& association) {
    return with_context_in(m_open_capture, capture, [&](CaptureDeviceContext& context) {
        if (!playback_device_id) {
            context.associate(std::nullopt);
            return ERR_OK;
        }
        const auto format = playback_format(playback_device_id);
        if (!format) return ERR_ALSA;
        context.associate(playback_device_id);
        association = {*format, CaptureDeviceContext::echo_context_id};
        return ERR_OK;
    });
}

std::optional<Stream_Format> Alsa_Backend::playback_format(const std::string& device_id) const {
    if (const auto open = m_open_playback.find(device_id); open != m_open_playback.end()) return open->second.format();
    const Device_Name name = parse_device_id(device_id);
    return probe_stream({name.alsa_name, DEVICETYPE_PLAYBACK, name.wanted_channels()}, m_host);
}

} // namespace com::zentravox::soundbackend::alsa
