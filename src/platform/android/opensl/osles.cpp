#include "platform/android/opensl/osles.hpp"

#include <utility>

#include "platform/android/opensl/player.hpp"
#include "platform/android/opensl/recorder.hpp"

namespace com::zentravox::audio {
namespace {

using namespace opensl;

constexpr int bits_per_sample = 16;

struct Engine {
    Object object;
    SLEngineItf interface = nullptr;

    bool create() {
        const auto create_engine = [](SLObjectItf* made) {
            return slCreateEngine(made, 0, nullptr, 0, nullptr, nullptr);
        };
        const bool created =
            succeeded(object.create(create_engine), "Couldn't create OpenSL ES engine.\n") &&
            succeeded(object.realize(), "Couldn't realize OpenSL ES engine.\n") &&
            succeeded(object.get_interface(SL_IID_ENGINE, interface), "Couldn't get OpenSL ES engine interface.\n");
        if (created) log(ANDROID_LOG_INFO, "Created OpenSL ES Engine.\n");
        return created;
    }
};

/// It has one pseudo device in each direction, which every ID stands for.
class OSLES final : public I_Sound_Backend {
public:
    OSLES(const zvxsoundbackend_globalCallbacks& callbacks, Engine engine, Output_Properties properties)
        : m_host(callbacks),
          m_engine(std::move(engine)),
          m_services{m_host, m_processing_lock, m_engine.interface, properties} {}

    ~OSLES() override {
        close(m_recorder);
        close(m_player);
    }

    std::string get_error_string(int error) const override {
        return soundbackend::error_name(error, osles_error_names);
    }
    std::string_view name() const override { return osles_info.name; }
    std::uint32_t prio() const override { return osles_info.prio; }
    bool has_custom_default_handling() const override { return osles_info.hasCustomDefaultHandling; }
    bool has_custom_device_names() const override { return osles_info.hasCustomDeviceNames; }
    int wait_for_closed_devices() override { return ERR_OK; }

    int lock_dsp() override {
        m_processing_lock.lock();
        return ERR_OK;
    }

    int unlock_dsp() override {
        m_processing_lock.unlock();
        return ERR_OK;
    }

    Backend_Result<std::vector<Audio_Device_Info>> get_devices(std::int8_t type) override {
        log(ANDROID_LOG_DEBUG, "OSLES::get_devices\n");
        const Stream* const stream = stream_of(type);
        if (!stream) return ERR_UNKNOWN_DEVICETYPE;
        return std::vector{Audio_Device_Info{stream->id(), stream->id()}};
    }

    Backend_Result<Audio_Device_Info> get_default_device(std::int8_t type) override {
        log(ANDROID_LOG_DEBUG, "OSLES::get_default_device\n");
        const Stream* const stream = stream_of(type);
        if (!stream) return ERR_UNKNOWN_DEVICETYPE;
        return Audio_Device_Info{stream->id(), stream->id()};
    }

    Backend_Result<Device_Format> open_device(std::int8_t type, const std::string&, std::uint32_t) override {
        Stream* const stream = stream_of(type);
        if (!stream) return ERR_UNKNOWN_DEVICETYPE;
        log(ANDROID_LOG_DEBUG, "OSLES::openDevice\n");
        if (stream->is_open()) return ERR_DEVICE_ALREADY_OPEN;
        const bool opened = stream->open();
        log(ANDROID_LOG_INFO, opened ? "Device opened.\n" : "Couldn't open device.\n");
        if (!opened) return ERR_DEVICE_NOT_OPEN;
        return Device_Format{1, bits_per_sample, m_services.properties.sample_rate, SPEAKER_MONO};
    }

    int close_device(std::int8_t type, const std::string&, std::uint32_t) override {
        Stream* const stream = stream_of(type);
        if (!stream) return ERR_UNKNOWN_DEVICETYPE;
        close(*stream);
        return ERR_OK;
    }

    int start_device(std::int8_t type, const std::string&, std::uint32_t context_id) override {
        Stream* const stream = stream_of(type);
        if (!stream) return ERR_UNKNOWN_DEVICETYPE;
        log(ANDROID_LOG_DEBUG, "OSLES::startDevice\n");
        return stream->is_open() ? stream->start(context_id) : ERR_DEVICE_NOT_OPEN;
    }

    int stop_device(std::int8_t type, const std::string&, std::uint32_t) override {
        Stream* const stream = stream_of(type);
        if (!stream) return ERR_UNKNOWN_DEVICETYPE;
        __android_log_print(ANDROID_LOG_DEBUG, log_tag, "OSLES::stopDevice %s\n",
                            type == DEVICETYPE_PLAYBACK ? "(render)" : "(capture)");
        return stream->is_open() ? stream->stop() : ERR_DEVICE_NOT_OPEN;
    }

    Backend_Result<Device_Format> associate_aec_device(const std::string&, const std::string&, std::uint32_t) override {
        return ERR_NOT_IMPLEMENTED;
    }

private:
    Stream* stream_of(std::int8_t type) {
        if (type == DEVICETYPE_PLAYBACK) return &m_player;
        return type == DEVICETYPE_CAPTURE ? &m_recorder : nullptr;
    }

    static void close(Stream& stream) {
        log(ANDROID_LOG_DEBUG, "OSLES::closeDevice\n");
        stream.close();
        log(ANDROID_LOG_DEBUG, "Device closed.");
    }

    const soundbackend::Host m_host;
    std::shared_mutex m_processing_lock;
    const Engine m_engine;
    const Stream_Services m_services;
    Player m_player{m_services};
    Recorder m_recorder{m_services};
};

} // namespace

Backend_Result<std::unique_ptr<I_Sound_Backend>> create_osles_backend(const zvxsoundbackend_globalCallbacks& callbacks,
                                                                      JavaVM* vm, jobject context) {
    Engine engine;
    const bool has_engine = engine.create();
    const Output_Properties properties = query_output_properties(vm, context);
    if (!has_engine) return ERR_INIT_IMPL;
    return std::make_unique<OSLES>(callbacks, std::move(engine), properties);
}

} // namespace com::zentravox::audio
