#include "soundbackends/directsound/render_device_context.hpp"

#include <algorithm>
#include <bit>

#include "soundbackends/directsound/locked_region.hpp"

namespace com::zentravox::soundbackend::directsound {
namespace {

constexpr DWORD preferred_rate = 48000;
constexpr DWORD fallback_rate = 44100;

constexpr DWORD usual_lead_blocks = 5;
constexpr DWORD emulated_lead_blocks = 10;

constexpr DWORD one_block = block_milliseconds;
constexpr DWORD two_blocks = 2 * block_milliseconds;

ComPtr<IDirectSound8> create_device(const std::string& device_id) {
    const GUID guid = parse_device_id(device_id);
    ComPtr<IDirectSound8> device;
    check(DirectSoundCreate8(&guid, device.GetAddressOf(), nullptr), ERR_DIRECTSOUNDCREATE8);
    return device;
}

DSCAPS capabilities_of(IDirectSound8& device) {
    DSCAPS capabilities{.dwSize = sizeof capabilities};
    check(device.GetCaps(&capabilities), ERR_GET_CAPS);
    return capabilities;
}

std::uint32_t speakers_of(IDirectSound8& device) {
    DWORD configuration = 0;
    check(device.GetSpeakerConfig(&configuration), ERR_GET_SPEAKER_CONFIG);
    return mask_of_speaker_configuration(configuration);
}

bool set_preferred_format(IDirectSoundBuffer& primary, std::uint32_t mask, bool use_48k) {
    const auto accepts = [&](const WAVEFORMATEX& format) { return SUCCEEDED(primary.SetFormat(&format)); };
    const int channels = std::popcount(mask);
    if (accepts(extensible_format(use_48k ? preferred_rate : fallback_rate, channels, mask).Format)) return true;
    if (!use_48k) return false;
    accepts(pcm_format(fallback_rate, channels, 16)); // It stays in force if the better one is refused.
    return accepts(pcm_format(preferred_rate, channels, 16));
}

} // namespace

Stream_Format probe_echo_format(const std::string& device_id) {
    const auto device = create_device(device_id);
    const bool use_48k = capabilities_of(*device.Get()).dwMaxSecondarySampleRate >= preferred_rate;
    const std::uint32_t mask = speakers_of(*device.Get());
    return {std::popcount(mask), 16, static_cast<int>(use_48k ? preferred_rate : fallback_rate), mask};
}

void RenderDeviceContext::open_buffer() {
    m_device = create_device(m_opening.device_id);
    const DSCAPS capabilities = capabilities_of(*m_device.Get());
    const bool is_emulated = capabilities.dwFlags & DSCAPS_EMULDRIVER;
    if (is_emulated) warn_of_emulation();
    m_lead_blocks = is_emulated ? emulated_lead_blocks : usual_lead_blocks;

    check(m_device->SetCooperativeLevel(m_window, DSSCL_PRIORITY), ERR_SETCOOPERATIVELEVEL);
    open_secondary_buffer(open_primary_buffer(capabilities.dwMinSecondarySampleRate <= preferred_rate &&
                                              capabilities.dwMaxSecondarySampleRate >= preferred_rate));
    m_block.resize(block_size());
    m_echo_queue.prepare(m_lead_blocks, block_size());
}

WAVEFORMATEXTENSIBLE RenderDeviceContext::open_primary_buffer(bool use_48k) {
    const DSBUFFERDESC description{.dwSize = sizeof description, .dwFlags = DSBCAPS_PRIMARYBUFFER};
    check(m_device->CreateSoundBuffer(&description, m_primary.GetAddressOf(), nullptr), ERR_CREATEPRIMARYBUFFER);

    std::uint32_t mask = speakers_of(*m_device.Get());
    if (!set_preferred_format(*m_primary.Get(), mask, use_48k)) warn("Could not set preferred format for playback");

    WAVEFORMATEXTENSIBLE actual{};
    check(m_primary->GetFormat(&actual.Format, sizeof actual, nullptr), ERR_GET_FORMAT_5);
    const int channels = actual.Format.nChannels;
    if (channels != std::popcount(mask)) {
        if (channels == 1) mask = SPEAKER_FRONT_CENTER;
        if (channels == 2) mask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    }
    return extensible_format(actual.Format.nSamplesPerSec, channels, mask);
}

void RenderDeviceContext::open_secondary_buffer(WAVEFORMATEXTENSIBLE format) {
    const DSBUFFERDESC description{.dwSize = sizeof description,
                                   .dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2,
                                   .dwBufferBytes = block_bytes(format.Format) * blocks_per_buffer,
                                   .lpwfxFormat = &format.Format};
    ComPtr<IDirectSoundBuffer> buffer;
    check(m_device->CreateSoundBuffer(&description, buffer.GetAddressOf(), nullptr), ERR_CREATEBUFFER);
    check(buffer->QueryInterface(IID_IDirectSoundBuffer8, IID_PPV_ARGS_Helper(m_buffer.GetAddressOf())),
          ERR_CREATEBUFFER);
    read_format(*m_buffer.Get(), ERR_GET_FORMAT_4);

    DSBCAPS capabilities{.dwSize = sizeof capabilities};
    check(m_buffer->GetCaps(&capabilities), ERR_GET_CAPS);
    m_buffer_bytes = capabilities.dwBufferBytes;
}

void RenderDeviceContext::start_buffer() {
    const auto silence = [](std::span<std::byte> part, DWORD) { std::ranges::fill(part, std::byte{0}); };
    check(with_locked_region(*m_buffer.Get(), 0, m_buffer_bytes, silence), ERR_UNLOCK);
    check(m_buffer->Play(0, 0, DSBPLAY_LOOPING), ERR_PLAYBACK_START);
}

void RenderDeviceContext::stop_buffer() {
    check(m_buffer->Stop(), ERR_PLAYBACK_STOP);
}

void RenderDeviceContext::release() {
    m_buffer.Reset();
    m_primary.Reset();
    m_device.Reset();
}

void RenderDeviceContext::int_processData() {
    for (;;) {
        const DWORD started = timeGetTime();
        DWORD write_cursor = read_write_cursor();
        warn_if_slow("outerLoop proc (2) time: ", started, two_blocks);
        if (!fill_to_lead(write_cursor) || !sleep(write_cursor)) return;
        warn_if_slow("outerLoop proc (3) time: ", started, two_blocks);
    }
}

bool RenderDeviceContext::fill_to_lead(DWORD& write_cursor) {
    DWORD previous_round = timeGetTime();
    while (m_last_block != (write_cursor / block_size() + m_lead_blocks) % blocks_per_buffer) {
        warn_if_slow("Loop proc time: ", previous_round, two_blocks);
        previous_round = timeGetTime();
        if (!play_next_block()) return false;

        const DWORD looked = timeGetTime();
        if (command_within(0)) return false;
        warn_if_slow("WaitForSingleObject slept for ", looked, one_block);
        write_cursor = read_write_cursor();
    }
    return true;
}

bool RenderDeviceContext::play_next_block() {
    m_last_block = (m_last_block + 1) % blocks_per_buffer;
    if (const auto processing = lock_dsp_unless_stopped()) {
        const DWORD asked = timeGetTime();
        const int frames =
            m_host.get_playback_data(m_opening.device_id, context_id(), m_block.data(), frames_per_block());
        std::fill(m_block.begin() + frames * m_format.Format.nBlockAlign, m_block.end(), std::byte{0});
        warn_if_slow("m_DS->m_Callbacks.getPlaybackData time ", asked, one_block);
    } else {
        return false;
    }
    with_locked_region(*m_buffer.Get(), m_last_block * block_size(), block_size(),
                       [&](std::span<std::byte> part, DWORD position) {
                           std::copy_n(m_block.begin() + position, part.size(), part.begin());
                       });
    m_echo_queue.push(m_block);
    return true;
}

bool RenderDeviceContext::sleep(DWORD write_cursor) {
    const DWORD duration = write_cursor % block_size() == 0 ? one_block : milliseconds_into_block(write_cursor);
    const DWORD started = timeGetTime();
    if (command_within(duration + 1)) return false;
    warn_if_slow("slept for ", started, duration + one_block);
    return true;
}

DWORD RenderDeviceContext::read_write_cursor() {
    DWORD play_cursor = 0;
    DWORD write_cursor = 0;
    check(m_buffer->GetCurrentPosition(&play_cursor, &write_cursor), ERR_GET_CURRENT_POSITION);
    return write_cursor;
}

void RenderDeviceContext::warn_if_slow(const char* step, DWORD started, DWORD limit) const {
    const DWORD taken = timeGetTime() - started;
    if (taken > limit) warn("RenderDeviceContext::int_processData " + (step + std::to_string(taken)) + " msecs");
}

} // namespace com::zentravox::soundbackend::directsound
