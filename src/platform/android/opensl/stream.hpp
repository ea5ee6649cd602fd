#pragma once

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/android/opensl/output_properties.hpp"
#include "platform/android/opensl/sl_calls.hpp"
#include "soundbackends/common/host.hpp"

namespace com::zentravox::audio::opensl {

/// What both directions use of their backend, which outlives them.
struct Stream_Services {
    const soundbackend::Host& host;
    /// The host takes it exclusively. The callbacks only try it, shared, so they wait neither for it nor for each
    /// other.
    std::shared_mutex& processing_lock;
    SLEngineItf engine;
    Output_Properties properties;
};

/// One direction's pseudo device, through which one buffer of 16-bit mono sound circulates.
/// The host calls it under the processing lock.
class Stream {
public:
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    const std::string& id() const { return m_id; }
    bool is_open() const { return static_cast<bool>(m_object); }

    /// A failure is logged, and leaves the stream closed.
    virtual bool open() = 0;
    virtual void close() = 0;

    /// These two need an open stream, and answer with a backend's code.
    virtual int start(std::uint32_t context_id) = 0;
    virtual int stop() = 0;

protected:
    static constexpr SLuint32 queue_length = 2;
    static constexpr SLuint32 millihertz_per_hertz = 1000;

    Stream(const Stream_Services& services, const char* id)
        : m_services(services), m_id(id), m_buffer(services.properties.frames_per_buffer) {}
    ~Stream() = default;

    SLDataFormat_PCM pcm_format() const {
        return {.formatType = SL_DATAFORMAT_PCM,
                .numChannels = 1,
                .samplesPerSec = static_cast<SLuint32>(m_services.properties.sample_rate) * millihertz_per_hertz,
                .bitsPerSample = SL_PCMSAMPLEFORMAT_FIXED_16,
                .containerSize = SL_PCMSAMPLEFORMAT_FIXED_16,
                .channelMask = SL_SPEAKER_FRONT_CENTER,
                .endianness = SL_BYTEORDER_LITTLEENDIAN};
    }

    std::int32_t frames() const { return static_cast<std::int32_t>(m_buffer.size()); }
    SLresult enqueue() { return (*m_queue)->Enqueue(m_queue, m_buffer.data(), frames() * sizeof(std::int16_t)); }
    SLresult clear_queue() { return (*m_queue)->Clear(m_queue); }

    const Stream_Services m_services;
    const std::string m_id;
    std::vector<std::int16_t> m_buffer;
    std::uint32_t m_context_id = 0;
    SLAndroidSimpleBufferQueueItf m_queue = nullptr;
    Object m_object;
};

} // namespace com::zentravox::audio::opensl
