#include "platform/macos/device_base.hpp"

#include "audio/format/speaker_channel_info.hpp"
#include "platform/macos/channel_format.hpp"
#include "platform/macos/object_properties.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::audio {
namespace {

constexpr int bits_per_sample = 16;
constexpr int cycles_per_second = 100;

/// A device's streams can multiply between the question for their size and that for themselves.
constexpr UInt32 configuration_headroom = 4;

} // namespace

bool DeviceBase::probe() {
    return succeeded(m_host, "Couldn't get audio device id for uid: ", resolve_device_id(m_type, m_id, m_device)) &&
           create_unit() && (!is_capture() || enable_only_input()) &&
           succeeded(m_host, "AudioUnitSetProperty(kAudioOutputUnitProperty_CurrentDevice)",
                     set_property(kAudioOutputUnitProperty_CurrentDevice, kAudioUnitScope_Global, 0, m_device)) &&
           read_format();
}

bool DeviceBase::open_audio_unit(AudioUnitPropertyListenerProc format_listener, void* context) {
    if (!probe() || !set_client_format()) return false;
    m_host.message(MESSAGELEVEL_INFO, concat("Opened ", is_capture() ? "capture" : "playback", " device with ",
                                             m_format.channels, " channels at ", m_format.samplesPerSecond, " Hz"));
    if (!is_capture()) set_channel_layout();
    const OSStatus status =
        AudioUnitAddPropertyListener(unit(), kAudioUnitProperty_StreamFormat, format_listener, context);
    if (status != noErr) log_status(m_host, "AudioUnitAddPropertyListener", status);
    return set_buffer_size();
}

void DeviceBase::dispose(AudioUnit unit) {
    AudioUnitUninitialize(unit);
    AudioComponentInstanceDispose(unit);
}

bool DeviceBase::create_unit() {
    const AudioComponentDescription hal{kAudioUnitType_Output, kAudioUnitSubType_HALOutput,
                                        kAudioUnitManufacturer_Apple};
    const AudioComponent component = AudioComponentFindNext(nullptr, &hal);
    if (!component) {
        m_host.error("AudioComponentFindNext");
        return false;
    }
    AudioUnit created = nullptr;
    if (!succeeded(m_host, "AudioComponentInstanceNew", AudioComponentInstanceNew(component, &created))) return false;
    m_unit.reset(created);
    return succeeded(m_host, "AudioUnitInitialize", AudioUnitInitialize(unit()));
}

bool DeviceBase::enable_only_input() {
    constexpr UInt32 on = 1, off = 0;
    return succeeded(m_host, "AudioUnitSetProperty(kAudioOutputUnitProperty_EnableIO, kAudioUnitScope_Input)",
                     set_property(kAudioOutputUnitProperty_EnableIO, kAudioUnitScope_Input, input_element, on)) &&
           succeeded(m_host, "AudioUnitSetProperty(kAudioOutputUnitProperty_EnableIO, kAudioUnitScope_Output)",
                     set_property(kAudioOutputUnitProperty_EnableIO, kAudioUnitScope_Output, output_element, off));
}

bool DeviceBase::read_format() {
    AudioStreamBasicDescription stream{};
    UInt32 size = sizeof stream;
    const AudioUnitScope device_side = is_capture() ? kAudioUnitScope_Input : kAudioUnitScope_Output;
    const OSStatus status =
        AudioUnitGetProperty(unit(), kAudioUnitProperty_StreamFormat, device_side, element(), &stream, &size);
    if (!succeeded(m_host, "AudioUnitGetProperty(kAudioUnitScope_(In|Out)put)", status)) return false;

    if (is_capture()) {
        choose_speakers(count_input_channels() > 1 ? stereo_mask : mono_mask);
    } else {
        choose_speakers(read_output_speakers());
    }
    if (m_format.channels == 0) return false;

    if ((stream.mFormatFlags & (kAudioFormatFlagIsFloat | kAudioFormatFlagIsSignedInteger)) == 0) {
        m_host.error("invalid formatFlags");
        return false;
    }
    m_format.bitsPerSample = bits_per_sample;
    m_format.samplesPerSecond = static_cast<std::int32_t>(stream.mSampleRate);
    return true;
}

UInt32 DeviceBase::count_input_channels() const {
    const Object_Property property(m_device, kAudioDevicePropertyStreamConfiguration, kAudioObjectPropertyScopeInput);
    UInt32 size = 0;
    std::vector<std::byte> configuration;
    const bool read =
        succeeded(m_host, "get size AudioObjectGetPropertyDataSize(kAudioDevicePropertyStreamConfiguration)",
                  property.get_size(size)) &&
        succeeded(m_host, "AudioObjectGetPropertyData(kAudioDevicePropertyStreamConfiguration)",
                  property.get_array(configuration_headroom * size, configuration));
    return read ? count_channels(configuration) : 0;
}

std::uint32_t DeviceBase::read_output_speakers() const {
    const Object_Property property(m_device, kAudioDevicePropertyPreferredChannelLayout,
                                   kAudioObjectPropertyScopeOutput);
    UInt32 size = 0;
    std::vector<std::byte> layout;
    const bool read = succeeded(m_host, "AudioObjectGetPropertyDataSize(kAudioDevicePropertyPreferredChannelLayout)",
                                property.get_size(size)) &&
                      succeeded(m_host, "AudioObjectGetPropertyData(kAudioDevicePropertyPreferredChannelLayout)",
                                property.get_array(size, layout));
    if (!read) return 0;
    const std::uint32_t mask = initChannelFormat(m_host, layout);
    if (mask == 0) log_status(m_host, "initChannelFormat did not return usable channels", noErr);
    return mask;
}

void DeviceBase::choose_speakers(std::uint32_t mask) {
    m_format.channelMask = mask;
    m_format.channels = SpeakerChannelInfo::channelsInMask(mask);
}

OSStatus DeviceBase::offer_client_format() {
    const auto channels = static_cast<UInt32>(m_format.channels);
    const UInt32 frame_size = channels * sizeof(std::int16_t);
    const AudioStreamBasicDescription stream{.mSampleRate = static_cast<Float64>(m_format.samplesPerSecond),
                                             .mFormatID = kAudioFormatLinearPCM,
                                             .mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked,
                                             .mBytesPerPacket = frame_size,
                                             .mFramesPerPacket = 1,
                                             .mBytesPerFrame = frame_size,
                                             .mChannelsPerFrame = channels,
                                             .mBitsPerChannel = bits_per_sample};
    const AudioUnitScope our_side = is_capture() ? kAudioUnitScope_Output : kAudioUnitScope_Input;
    return set_property(kAudioUnitProperty_StreamFormat, our_side, element(), stream);
}

bool DeviceBase::set_client_format() {
    OSStatus status = offer_client_format();
    if (status != noErr && is_capture() && m_format.channelMask == stereo_mask) {
        choose_speakers(mono_mask);
        status = offer_client_format();
    }
    return succeeded(m_host, "AudioUnitSetProperty(kAudioUnitProperty_StreamFormat)", status);
}

void DeviceBase::set_channel_layout() {
    const OSStatus status = set_property(kAudioUnitProperty_AudioChannelLayout, kAudioUnitScope_Input, output_element,
                                         layout_of_speakers(m_format.channelMask));
    if (status == noErr) return;
    log_status(m_host, "AudioUnitSetProperty(kAudioUnitProperty_AudioChannelLayout) for in", status,
               MESSAGELEVEL_WARNING);
}

bool DeviceBase::set_buffer_size() {
    const Object_Property limits(m_device, kAudioDevicePropertyBufferFrameSizeRange, kAudioObjectPropertyScopeOutput);
    if (AudioValueRange range{}; limits.get(range) == noErr) {
        m_host.message(MESSAGELEVEL_DEBUG, concat("BufferFrameSizeRange = ", range.mMinimum, ",  ", range.mMaximum));
    }
    // Only a wish: what counts is the size that the device then reports.
    const Object_Property size(m_device, kAudioDevicePropertyBufferFrameSize, kAudioObjectPropertyScopeOutput);
    size.set(static_cast<UInt32>(m_format.samplesPerSecond / cycles_per_second));
    return succeeded(m_host, "AudioDeviceGetProperty(kAudioDevicePropertyBufferFrameSize", size.get(m_buffer_frames));
}

} // namespace com::zentravox::audio
