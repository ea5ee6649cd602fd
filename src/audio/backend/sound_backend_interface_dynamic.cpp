#include <algorithm>
#include <utility>

#include "audio/backend/logging.hpp"
#include "audio/backend/sound_backend_dynamic_lib.hpp"
#include "audio/backend/sound_backend_interface.hpp"

namespace com::zentravox::audio {
namespace {

using Callbacks = const zvxsoundbackend_globalCallbacks*;

Audio_Device_Info info_of(const zvxsoundbackend_deviceIdAndName& record) {
    return {{record.deviceId, std::min<std::size_t>(record.deviceIdLength, sizeof record.deviceId)},
            {record.deviceName, std::min<std::size_t>(record.deviceNameLength, sizeof record.deviceName)}};
}

void callback_enumDevices(const zvxsoundbackend_deviceIdAndName* record, void* devices) {
    if (record) static_cast<std::vector<Audio_Device_Info>*>(devices)->push_back(info_of(*record));
}

/// Wraps a plug-in.
class SoundBackendInterface_Dynamic final : public SoundBackendInterface {
public:
    SoundBackendInterface_Dynamic(std::unique_ptr<Sound_Backend_Dynamic_Lib> library,
                                  SoundBackendNotifyInterface& target, std::optional<Java_Handles> java)
        : SoundBackendInterface(target), m_library(std::move(library)), m_info(m_library->getInfo()), m_java(java) {}

    ~SoundBackendInterface_Dynamic() override {
        if (m_handle) m_library->finalize(m_handle);
    }

    bool is_platform_supported() const { return m_library->isSupported() == ERR_OK; }

    bool initialize() override { return is_api_supported() && log_error(call_initialize()) == ERR_OK; }
    bool is_initialized() const override { return m_handle != nullptr; }
    bool is_api_supported() const override { return m_info && m_info->apiVersion == ZVXSOUNDBACKEND_API_VERSION; }

    std::string get_error_string(int error) const override {
        const char* text = nullptr;
        m_library->getErrorString(error, &text);
        return text ? text : "";
    }

    std::string_view name() const override { return m_info->name ? m_info->name : ""; }
    std::uint32_t prio() const override { return m_info->prio; }
    bool has_custom_default_handling() const override { return m_info->hasCustomDefaultHandling != 0; }
    bool has_custom_device_names() const override { return m_info->hasCustomDeviceNames != 0; }
    int lock_dsp() override { return m_library->lockDSP(m_handle); }
    int unlock_dsp() override { return m_library->unlockDSP(m_handle); }
    int wait_for_closed_devices() override { return m_library->waitForClosedDevices(m_handle); }

    Backend_Result<std::vector<Audio_Device_Info>> get_devices(std::int8_t type) override {
        std::vector<Audio_Device_Info> devices;
        if (const int code = log_error(m_library->enumDevices(m_handle, type, &callback_enumDevices, &devices))) {
            return code;
        }
        return devices;
    }

    Backend_Result<Audio_Device_Info> get_default_device(std::int8_t type) override {
        zvxsoundbackend_deviceIdAndName record{};
        if (const int code = log_error(m_library->getDefaultDevice(m_handle, type, &record))) return code;
        return info_of(record);
    }

    Backend_Result<Device_Format> open_device(std::int8_t type, const std::string& id, std::uint32_t context) override {
        Device_Format format;
        const int code = m_library->openDevice(m_handle, type, id.c_str(), context, &format.channels,
                                               &format.bitsPerSample, &format.samplesPerSecond, &format.channelMask);
        if (code != ERR_OK) return log_error(code);
        return format;
    }

    int close_device(std::int8_t type, const std::string& id, std::uint32_t context) override {
        return log_error(m_library->closeDevice(m_handle, type, id.c_str(), context));
    }
    int start_device(std::int8_t type, const std::string& id, std::uint32_t context) override {
        return log_error(m_library->startDevice(m_handle, type, id.c_str(), context));
    }
    int stop_device(std::int8_t type, const std::string& id, std::uint32_t context) override {
        return log_error(m_library->stopDevice(m_handle, type, id.c_str(), context));
    }

    Backend_Result<Device_Format> associate_aec_device(const std::string& capture_id, const std::string& playback_id,
                                                       std::uint32_t context) override {
        Device_Format format;
        int echo_context = 0;
        const int code = m_library->associateAECDevice(
            m_handle, capture_id.c_str(), playback_id.empty() ? nullptr : playback_id.c_str(), context,
            &format.channels, &format.bitsPerSample, &format.samplesPerSecond, &echo_context);
        if (code != ERR_OK) return log_error(code);
        format.channelMask = static_cast<std::uint32_t>(echo_context);
        return format;
    }

private:
    int call_initialize() {
        if (!m_java)
            return reinterpret_cast<int (*)(void**, Callbacks)>(m_library->initialize)(&m_handle, &m_callbacks);
        const auto with_java = reinterpret_cast<int (*)(void**, Callbacks, void*, void*)>(m_library->initialize);
        return with_java(&m_handle, &m_callbacks, m_java->vm, m_java->context);
    }

    const std::unique_ptr<Sound_Backend_Dynamic_Lib> m_library;
    const zvxsoundbackend_info* const m_info;
    const std::optional<Java_Handles> m_java;
    void* m_handle = nullptr;
};

} // namespace

std::unique_ptr<SoundBackendInterface> create_sbi_dynamic(const std::string& library_path,
                                                          SoundBackendNotifyInterface& target,
                                                          std::optional<Java_Handles> java) {
    auto library = load_lib(library_path);
    if (!library) return nullptr;
    auto wrapper = std::make_unique<SoundBackendInterface_Dynamic>(std::move(library), target, java);
    if (!wrapper->is_api_supported()) return nullptr;
    if (!wrapper->is_platform_supported()) {
        backend_log.debug(library_path, " reports no support");
        return nullptr;
    }
    return wrapper;
}

} // namespace com::zentravox::audio
