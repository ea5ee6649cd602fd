#include <utility>

#include "platform/android/opensl/osles.hpp"
#include "soundbackends/common/plugin.hpp"

namespace com::zentravox::soundbackend {
namespace {

/// Hands the answer to the function, or returns the error.
template <class Value>
int use_answer(const audio::Backend_Result<Value>& result, const auto& function) {
    if (const int* error = std::get_if<int>(&result)) return *error;
    function(std::get<Value>(result));
    return ERR_OK;
}

class Plugin_Form final : public Backend {
public:
    explicit Plugin_Form(std::unique_ptr<audio::I_Sound_Backend> backend) : m_backend(std::move(backend)) {}

    void lock_dsp() override { m_backend->lock_dsp(); }
    void unlock_dsp() override { m_backend->unlock_dsp(); }
    int wait_for_closed_devices() override { return m_backend->wait_for_closed_devices(); }

    int enum_devices(int type, const Device_Visitor& visit) override {
        return use_answer(m_backend->get_devices(static_cast<std::int8_t>(type)), [&](const auto& devices) {
            for (const auto& device : devices) visit(device.id, device.name);
        });
    }

    int get_default_device(int type, zvxsoundbackend_deviceIdAndName& record) override {
        return use_answer(m_backend->get_default_device(static_cast<std::int8_t>(type)),
                          [&](const auto& device) { record = device_record(device.id, device.name); });
    }

    int open_device(const Opening& opening, Stream_Format& format) override {
        return use_answer(call(&audio::I_Sound_Backend::open_device, opening), [&](const auto& opened) {
            format = {opened.channels, opened.bitsPerSample, opened.samplesPerSecond, opened.channelMask};
        });
    }

    int close_device(const Opening& opening) override { return call(&audio::I_Sound_Backend::close_device, opening); }
    int start_device(const Opening& opening) override { return call(&audio::I_Sound_Backend::start_device, opening); }
    int stop_device(const Opening& opening) override { return call(&audio::I_Sound_Backend::stop_device, opening); }

    int associate_aec_device(const Opening&, const char*, std::optional<Echo_Association>&) override {
        return ERR_NOT_IMPLEMENTED;
    }

private:
    template <class Result>
    Result call(Result (audio::I_Sound_Backend::*operation)(std::int8_t, const std::string&, std::uint32_t),
                const Opening& opening) {
        return (*m_backend.*operation)(opening.type, opening.device_id, opening.context_id);
    }

    const std::unique_ptr<audio::I_Sound_Backend> m_backend;
};

} // namespace

const Plugin& this_plugin() {
    static constexpr Plugin plugin{
        .info = audio::osles_info, .error_names = audio::osles_error_names, .is_supported = [] { return true; }};
    return plugin;
}

} // namespace com::zentravox::soundbackend

int zvxsoundbackend_initialize(void** handle, const zvxsoundbackend_globalCallbacks* callbacks, void* javaVm,
                               void* context) try {
    using namespace com::zentravox;
    if (handle) *handle = nullptr;
    if (!handle || !callbacks) return ERR_INVALID_PARAM;
    auto result = audio::create_osles_backend(*callbacks, static_cast<JavaVM*>(javaVm), static_cast<jobject>(context));
    if (const int* error = std::get_if<int>(&result)) return *error;
    *handle = static_cast<soundbackend::Backend*>(new soundbackend::Plugin_Form(std::move(std::get<1>(result))));
    return ERR_OK;
} catch (...) {
    return ERR_INIT_IMPL;
}
