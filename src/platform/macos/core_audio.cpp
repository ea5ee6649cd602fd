#include "platform/macos/core_audio.hpp"

#include <system_error>
#include <utility>

#include "audio/backend/logging.hpp"
#include "platform/macos/capture_device_context.hpp"
#include "platform/macos/render_device_context.hpp"
#include "soundbackends/common/plugin.hpp"

namespace com::zentravox::audio {
namespace {

using soundbackend::is_device_type;

constexpr std::string_view backend_name = "Core Audio";
constexpr std::uint32_t priority = 100;
constexpr int first_scan_attempts = 100;

const char* sound_backend_error_name(int code) {
    static constexpr soundbackend::Error_Name own_names[]{
        {ERR_INIT_COREAUDIO_IMPL, "INIT_COREAUDIO_IMPL"},
        {ERR_COREAUDIO, "COREAUDIO"},
    };
    return soundbackend::error_name(code, own_names);
}

constexpr int code_of(bool success) {
    return success ? ERR_OK : ERR_COREAUDIO;
}

/// Why there is no such opening, or ERR_OK.
template <class Context>
int check_opening(const Open_Devices<Context>& devices, const std::string& id, std::uint32_t context_id) {
    const auto entry = devices.find(id);
    if (entry == devices.end()) return ERR_DEVICE_NOT_OPEN;
    return entry->second->context_id() == context_id ? ERR_OK : ERR_INVALID_CONTEXT_ID;
}

class CoreAudio final : public I_Sound_Backend {
public:
    CoreAudio(const Host& host, DeviceScan first_scan, std::chrono::milliseconds monitor_period)
        : m_host(host), m_monitor(m_host, std::move(first_scan), monitor_period) {}

    ~CoreAudio() override {
        m_dsp.lock_dsp();
        m_capture_devices.clear();
        m_playback_devices.clear();
        m_dsp.unlock_dsp();
    }

    std::string get_error_string(int error) const override { return sound_backend_error_name(error); }
    std::string_view name() const override { return backend_name; }
    std::uint32_t prio() const override { return priority; }
    bool has_custom_default_handling() const override { return true; }
    bool has_custom_device_names() const override { return false; }
    int wait_for_closed_devices() override { return ERR_OK; }

    int lock_dsp() override {
        m_dsp.lock_dsp();
        return ERR_OK;
    }

    int unlock_dsp() override {
        m_dsp.unlock_dsp();
        return ERR_OK;
    }

    Backend_Result<std::vector<Audio_Device_Info>> get_devices(std::int8_t type) override {
        if (!is_device_type(type)) return ERR_UNKNOWN_DEVICETYPE;
        constexpr std::size_t longest = ZVXSOUNDBACKEND_MAX_TEXT_LENGTH;
        std::vector<Audio_Device_Info> devices;
        for (const auto& [uid, name] : m_monitor.devices(static_cast<Device_Type>(type)).names) {
            devices.push_back({uid.substr(0, longest), name.substr(0, longest)});
        }
        return devices;
    }

    Backend_Result<Audio_Device_Info> get_default_device(std::int8_t type) override {
        if (!is_device_type(type)) return ERR_UNKNOWN_DEVICETYPE;
        return Audio_Device_Info{default_device_ids[static_cast<Device_Type>(type)], "Default"};
    }

    Backend_Result<Device_Format> open_device(std::int8_t type, const std::string& id, std::uint32_t context) override {
        switch (type) {
            case DEVICETYPE_PLAYBACK: return open(m_playback_devices, id, context);
            case DEVICETYPE_CAPTURE: return open(m_capture_devices, id, context, m_playback_devices);
            default: return ERR_UNKNOWN_DEVICETYPE;
        }
    }

    int close_device(std::int8_t type, const std::string& id, std::uint32_t context) override {
        return with_opening(type, id, context, [&](auto& devices) { return devices.erase(id) != 0; });
    }

    int start_device(std::int8_t type, const std::string& id, std::uint32_t context) override {
        return with_opening(type, id, context, [&](auto& devices) { return devices.at(id)->start(); });
    }

    int stop_device(std::int8_t type, const std::string& id, std::uint32_t context) override {
        return with_opening(type, id, context, [&](auto& devices) { return devices.at(id)->stop(); });
    }

    Backend_Result<Device_Format> associate_aec_device(const std::string& capture_id, const std::string& playback_id,
                                                       std::uint32_t context) override {
        if (const int error = check_opening(m_capture_devices, capture_id, context)) return error;
        CaptureDeviceContext& capture = *m_capture_devices.at(capture_id);
        if (playback_id.empty()) {
            capture.clear_echo_device();
            return Device_Format{};
        }
        auto format = playback_format(playback_id);
        if (!format) return ERR_COREAUDIO;
        capture.set_echo_device(playback_id);
        // In place of a mask, an association answers with the ID that its echo references will carry.
        format->channelMask = CaptureDeviceContext::echo_context_id;
        return *format;
    }

private:
    template <class Context>
    Backend_Result<Device_Format> open(Open_Devices<Context>& devices, const std::string& id, std::uint32_t context,
                                       const auto&... more) {
        if (devices.contains(id)) return ERR_DEVICE_ALREADY_OPEN;
        auto device =
            std::make_unique<Context>(Device_Services{m_host, m_dsp, m_monitor, m_events}, id, context, more...);
        if (!device->open()) return ERR_COREAUDIO;
        return devices.emplace(id, std::move(device)).first->second->format();
    }

    /// If the opening exists, applies the operation to the open devices of its direction.
    int with_opening(std::int8_t type, const std::string& id, std::uint32_t context, const auto& operation) {
        const auto apply = [&](auto& devices) {
            const int error = check_opening(devices, id, context);
            return error != ERR_OK ? error : code_of(operation(devices));
        };
        if (!is_device_type(type)) return ERR_UNKNOWN_DEVICETYPE;
        return type == DEVICETYPE_PLAYBACK ? apply(m_playback_devices) : apply(m_capture_devices);
    }

    /// The format that the device has, or would have if it were opened.
    std::optional<Device_Format> playback_format(const std::string& id) const {
        if (m_playback_devices.contains(id)) return m_playback_devices.at(id)->format();
        EchoDeviceTest device(m_host, id);
        return device.probe() ? std::optional(device.format()) : std::nullopt;
    }

    const Host m_host;
    DSP_Lock m_dsp;
    Open_Devices<RenderDeviceContext> m_playback_devices;
    Open_Devices<CaptureDeviceContext> m_capture_devices;
    EventThread m_events{m_host};
    Device_Monitor m_monitor;
};

std::unique_ptr<CoreAudio> start_backend(const Host& host, const Core_Audio_Timing& timing) {
    for (int attempt = 0; attempt < first_scan_attempts; ++attempt) {
        if (auto scan = enumerate_devices()) {
            try {
                return std::make_unique<CoreAudio>(host, std::move(*scan), timing.monitor_period);
            } catch (const std::system_error&) {
                host.error("pthread_create failed");
                return nullptr;
            }
        }
        std::this_thread::sleep_for(timing.first_scan_pause);
    }
    host.error("could not get sound devices");
    return nullptr;
}

} // namespace

Backend_Result<std::unique_ptr<I_Sound_Backend>> create_core_audio_backend(
    const zvxsoundbackend_globalCallbacks& callbacks, const Core_Audio_Timing& timing) {
    if (auto backend = start_backend(Host(callbacks), timing)) return backend;
    backend_log.error(backend_name, " error: ", sound_backend_error_name(ERR_INIT_COREAUDIO_IMPL));
    return ERR_INIT_COREAUDIO_IMPL;
}

} // namespace com::zentravox::audio
