#pragma once

#include <AudioUnit/AudioUnit.h>

#include <string>
#include <type_traits>
#include <utility>

#include "audio/backend/i_sound_backend.hpp"
#include "base/c_handle.hpp"
#include "platform/macos/device_scan.hpp"
#include "platform/macos/reports.hpp"

namespace com::zentravox::audio {

/// One output unit, bound to one device in one direction, that exchanges 16-bit samples in cycles of 10 ms.
/// Its operations report their own failures.
class DeviceBase {
public:
    const std::string& id() const { return m_id; }
    const Device_Format& format() const { return m_format; }

protected:
    static constexpr AudioUnitElement output_element = 0;
    static constexpr AudioUnitElement input_element = 1;

    DeviceBase(const Host& host, Device_Type type, std::string id) : m_host(host), m_type(type), m_id(std::move(id)) {}
    ~DeviceBase() = default;

    /// Makes the unit and learns the format, without changing anything about the device.
    bool probe();

    /// The listener hears of every later change of the stream format, with the given context.
    bool open_audio_unit(AudioUnitPropertyListenerProc format_listener, void* context);

    /// No callback or listener runs after this.
    void dispose_unit() { m_unit.reset(); }

    AudioUnit unit() const { return m_unit.get(); }
    UInt32 buffer_frames() const { return m_buffer_frames; }
    std::size_t samples_in(std::size_t frames) const { return frames * m_format.channels; }

    template <class Value>
    OSStatus set_property(AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element,
                          const Value& value) {
        return AudioUnitSetProperty(unit(), property, scope, element, &value, sizeof value);
    }

    const Host& m_host;
    const Device_Type m_type;

private:
    static void dispose(AudioUnit unit);

    bool is_capture() const { return m_type == DEVICETYPE_CAPTURE; }
    AudioUnitElement element() const { return is_capture() ? input_element : output_element; }

    bool create_unit();
    bool enable_only_input();
    bool read_format();
    UInt32 count_input_channels() const;
    std::uint32_t read_output_speakers() const;
    void choose_speakers(std::uint32_t mask);
    OSStatus offer_client_format();
    bool set_client_format();
    void set_channel_layout();
    bool set_buffer_size();

    const std::string m_id; ///< A UID, a pseudo default ID, or empty.
    AudioDeviceID m_device = kAudioObjectUnknown;
    C_Handle<std::remove_pointer_t<AudioUnit>, dispose> m_unit;
    Device_Format m_format;
    UInt32 m_buffer_frames = 0;
};

/// Learns the format that a playback device would have if it were opened.
class EchoDeviceTest final : public DeviceBase {
public:
    EchoDeviceTest(const Host& host, std::string id) : DeviceBase(host, DEVICETYPE_PLAYBACK, std::move(id)) {}

    using DeviceBase::probe;
};

} // namespace com::zentravox::audio
