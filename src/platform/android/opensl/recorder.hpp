#pragma once

#include "platform/android/opensl/stream.hpp"

namespace com::zentravox::audio::opensl {

/// Records the default input, with the preset that leaves the voice as it is.
class Recorder final : public Stream {
public:
    explicit Recorder(const Stream_Services& services) : Stream(services, "zvx.opensles.dummy.capturedefault") {}
    ~Recorder() { m_object.reset(); }

    bool open() override;
    void close() override;
    int start(std::uint32_t context_id) override;
    int stop() override;

private:
    bool create_recorder();
    bool choose_preset();
    bool connect();

    SLresult set_state(SLuint32 state) { return (*m_record)->SetRecordState(m_record, state); }
    void clear_queue_or_warn();
    bool enqueue_or_log(const char* caller);
    static void on_buffer_filled(SLAndroidSimpleBufferQueueItf queue, void* self) noexcept;

    SLRecordItf m_record = nullptr;
};

} // namespace com::zentravox::audio::opensl
