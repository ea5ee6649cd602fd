#include "audio/device/device_opener.hpp"

#include <utility>

#include "audio/backend/logging.hpp"
#include "audio/capture/capture_manager.hpp"
#include "audio/device/capture_state.hpp"
#include "audio/device/playback_state.hpp"
#include "audio/dsp/block_format.hpp"
#include "audio/playback/manager/playback_manager.hpp"
#include "base/scope_exit.hpp"

namespace com::zentravox::audio {
namespace {

constexpr std::uint32_t default_mask(int channels) {
    constexpr std::uint32_t quad = stereo_mask | SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT;
    constexpr std::uint32_t five_one = quad | SPEAKER_FRONT_CENTER | SPEAKER_LOW_FREQUENCY;
    switch (channels) {
        case 1: return mono_mask;
        case 2: return stereo_mask;
        case 4: return quad;
        case 6: return five_one;
        case 8: return five_one | SPEAKER_SIDE_LEFT | SPEAKER_SIDE_RIGHT;
        default: return 0;
    }
}

std::string problem_opening(const Device_Ident& device, Direction direction) {
    return concat("Problem opening device ", device.device_id, " for ", name_of(direction));
}

/// Makes sure that the mask has a speaker for each channel, by replacing it where the count has a usual layout.
Error settle_channel_mask(const Device_Ident& device, Direction direction, Device_Format& format) {
    const int channels = format.channels;
    if (SpeakerChannelInfo::channelsInMask(format.channelMask) == channels) {
        if (channels != 0) return Error::ok;
        device_log.error(problem_opening(device, direction), ". channels == 0");
        return Error::invalid_channel_count;
    }
    const auto mismatch = concat(problem_opening(device, direction), " channel mask and channel count mismatch. ");
    if (default_mask(channels) == 0) {
        device_log.error(mismatch, format.channelMask, " vs ", channels);
        return Error::channelmask_set_bits_count_speakers_is_not_the_same_as_channel_count;
    }
    device_log.warning(mismatch, ' ', format.channelMask, " vs ", channels, ". Fixed by setting default for ", channels,
                       " channel(s)");
    format.channelMask = default_mask(channels);
    return Error::ok;
}

bool is_usable(int channels, int rate, int bit_depth) {
    return channels > 0 && channels <= max_channels && is_processable_rate(static_cast<std::uint32_t>(rate)) &&
           SoundBufferConverter::supports_bit_depth(bit_depth);
}

Error error_of_refusal(int backend_error, Direction direction) {
    if (backend_error == ERR_DEVICE_BUSY) return Error::sound_device_was_busy;
    return backend_error == ERR_PERMISSION_DENIED ? Error::permission_error : could_not_open(direction);
}

} // namespace

void Device_Opener::add_backend(std::unique_ptr<I_Sound_Backend> backend) {
    const std::string name(backend->name());
    m_backends.emplace(name, std::move(backend));
}

I_Sound_Backend* Device_Opener::backend_of(std::string_view mode) const {
    const auto entry = m_backends.find(mode);
    return entry == m_backends.end() ? nullptr : entry->second.get();
}

Device_Opener::Backends Device_Opener::release_backends() {
    for (const Device_Ident& device : m_table.all_devices()) {
        for (const Direction direction : both_directions) internal_close_device(device, direction);
    }
    return std::exchange(m_backends, {});
}

Error Device_Opener::internal_open_device(const Device_Ident& device, Direction direction) {
    I_Sound_Backend* const backend = backend_of(device.mode);
    if (!backend) return could_not_open(direction);
    const std::uint32_t context_id = get_next_context_id();
    Scope_Exit give_id_back([&] { release_context_id(context_id); });

    const auto opened = backend->open_device(device_type_of(direction), device.device_id, context_id);
    if (const int* refusal = std::get_if<int>(&opened)) return error_of_refusal(*refusal, direction);
    Scope_Exit close([&] { backend->close_device(device_type_of(direction), device.device_id, context_id); });

    if (auto error = adopt(device, direction, context_id, std::get<Device_Format>(opened))) return error;
    close.release();
    give_id_back.release();
    return Error::ok;
}

Error Device_Opener::adopt(const Device_Ident& device, Direction direction, std::uint32_t context_id,
                           Device_Format format) {
    if (auto error = settle_channel_mask(device, direction, format)) return error;
    auto opening = make_opening(device, direction,
                                {context_id, format.samplesPerSecond, format.channelMask, format.bitsPerSample});
    if (!opening) return could_not_open(direction);
    m_table.set_opening(device, direction, std::move(opening));
    return Error::ok;
}

Error Device_Opener::internal_start_device(const Device_Ident& device, Direction direction) {
    const std::uint32_t context_id = m_table.opening(device, direction).value().m_instance.m_context_id;
    const int result = backend_of(device.mode)->start_device(device_type_of(direction), device.device_id, context_id);
    return result == ERR_OK ? Error::ok : could_not_open(direction);
}

bool Device_Opener::internal_close_device(const Device_Ident& device, Direction direction) {
    I_Sound_Backend* const backend = backend_of(device.mode);
    const auto opening = m_table.opening(device, direction);
    if (!backend || !opening) return false;
    const std::uint32_t context_id = opening->m_instance.m_context_id;
    backend->stop_device(device_type_of(direction), device.device_id, context_id);
    m_table.set_opening(device, direction, std::nullopt);
    backend->close_device(device_type_of(direction), device.device_id, context_id);
    release_context_id(context_id);
    return true;
}

Error Device_Opener::internal_associate_aec_device(const Device_Ident& capture_device,
                                                   const std::string& playback_device_id) {
    if (capture_device.mode == custom_mode) return Error::ok;
    const auto opening = m_table.opening(capture_device, MODE_CAPTURE);
    if (!opening) return Error::no_capture_device_available;
    const auto result =
        backend_of(capture_device.mode)
            ->associate_aec_device(capture_device.device_id, playback_device_id, opening->m_instance.m_context_id);

    // A backend without echo references succeeds and reports no format.
    const auto* echo = std::get_if<Device_Format>(&result);
    const bool paired =
        echo && !playback_device_id.empty() && is_usable(echo->channels, echo->samplesPerSecond, echo->bitsPerSample);
    m_table.setEchoState(capture_device, paired ? std::make_shared<Echo_State>(*echo) : nullptr);
    return echo ? Error::ok : Error::undefined_error;
}

std::optional<Device_Opening> Device_Opener::make_opening(const Device_Ident& device, Direction direction,
                                                          const ModeInfoInstance& instance) const {
    if (!is_usable(instance.channels(), instance.m_frequency, instance.m_bit_depth)) {
        device_log.error(problem_opening(device, direction), ". Unsupported format: ", instance.channels(),
                         " channel(s), ", instance.m_bit_depth, " bits, ", instance.m_frequency, " Hz");
        return std::nullopt;
    }
    if (direction == MODE_CAPTURE) {
        const auto enqueue = [&manager = m_capture_manager, device](std::unique_ptr<Capture_Process_Sound_Info> block) {
            block->mode = device.mode;
            block->device_id = device.device_id;
            manager.enqueue_process_sound(std::move(block));
        };
        return Device_Opening{.m_instance = instance,
                              .m_capture_state = std::make_shared<Capture_State>(instance, enqueue)};
    }
    auto state = Playback_State::create(
        instance, [&manager = m_playback_manager, device](const SpeakerChannelInfo& layout, std::int16_t* samples,
                                                          int frames, std::uint32_t& fill_mask) {
            return manager.fill_sound_buffer(device, layout, samples, frames, fill_mask);
        });
    if (!state) return std::nullopt;
    return Device_Opening{.m_instance = instance, .m_playback_state = std::move(state)};
}

std::uint32_t Device_Opener::get_next_context_id() {
    while (!m_used_context_ids.insert(m_next_context_id).second) ++m_next_context_id;
    return m_next_context_id++;
}

} // namespace com::zentravox::audio
