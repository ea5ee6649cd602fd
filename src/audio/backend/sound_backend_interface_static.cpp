#include <atomic>
#include <utility>

#include "audio/backend/logging.hpp"
#include "audio/backend/sound_backend_interface.hpp"

namespace com::zentravox::audio {
namespace {

/// Wraps a backend that is part of the library.
class SoundBackendInterface_Static final : public SoundBackendInterface {
public:
    using SoundBackendInterface::SoundBackendInterface;

    bool create(const Built_In_Factory& factory) {
        auto result = factory(m_callbacks);
        if (const int* code = std::get_if<int>(&result)) {
            backend_log.error("Could not create the built-in backend: error ", *code);
            return false;
        }
        m_backend = std::move(std::get<1>(result));
        if (!m_backend) return false;
        m_name = m_backend->name();
        m_is_named = true;
        return true;
    }

    bool initialize() override { return true; }
    bool is_initialized() const override { return true; }
    bool is_api_supported() const override { return true; }

    std::string get_error_string(int error) const override { return m_backend->get_error_string(error); }
    std::string_view name() const override { return m_is_named ? m_name : backend_log.name; }
    std::uint32_t prio() const override { return m_backend->prio(); }
    bool has_custom_default_handling() const override { return m_backend->has_custom_default_handling(); }
    bool has_custom_device_names() const override { return m_backend->has_custom_device_names(); }
    int lock_dsp() override { return m_backend->lock_dsp(); }
    int unlock_dsp() override { return m_backend->unlock_dsp(); }
    int wait_for_closed_devices() override { return m_backend->wait_for_closed_devices(); }

    Backend_Result<std::vector<Audio_Device_Info>> get_devices(std::int8_t type) override {
        return m_backend->get_devices(type);
    }
    Backend_Result<Audio_Device_Info> get_default_device(std::int8_t type) override {
        return log_error(m_backend->get_default_device(type));
    }
    Backend_Result<Device_Format> open_device(std::int8_t type, const std::string& id, std::uint32_t context) override {
        return m_backend->open_device(type, id, context);
    }
    int close_device(std::int8_t type, const std::string& id, std::uint32_t context) override {
        return log_error(m_backend->close_device(type, id, context));
    }
    int start_device(std::int8_t type, const std::string& id, std::uint32_t context) override {
        return log_error(m_backend->start_device(type, id, context));
    }
    int stop_device(std::int8_t type, const std::string& id, std::uint32_t context) override {
        return log_error(m_backend->stop_device(type, id, context));
    }
    Backend_Result<Device_Format> associate_aec_device(const std::string& capture_id, const std::string& playback_id,
                                                       std::uint32_t context) override {
        return log_error(m_backend->associate_aec_device(capture_id, playback_id, context));
    }

private:
    /// A backend may call back while it is being built or destroyed, when it cannot be asked for its name.
    std::string m_name;
    std::atomic<bool> m_is_named = false;
    std::unique_ptr<I_Sound_Backend> m_backend;
};

} // namespace

std::unique_ptr<SoundBackendInterface> create_sbi_static(const Built_In_Factory& factory,
                                                         SoundBackendNotifyInterface& target) {
    if (!factory) return nullptr;
    auto wrapper = std::make_unique<SoundBackendInterface_Static>(target);
    return wrapper->create(factory) ? std::move(wrapper) : nullptr;
}

} // namespace com::zentravox::audio
