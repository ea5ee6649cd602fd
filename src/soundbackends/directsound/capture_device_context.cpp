#include "soundbackends/directsound/capture_device_context.hpp"

#include <algorithm>

#include "soundbackends/directsound/locked_region.hpp"

namespace com::zentravox::soundbackend::directsound {
namespace {

/// The best format of 48 kHz that the device reports or, without one, every format that is worth a try.
std::vector<WAVEFORMATEX> candidate_formats(DWORD reported_formats) {
    constexpr struct {
        DWORD flag;
        int channels;
        int bits;
    } preferred[]{
        {WAVE_FORMAT_48S16, 2, 16}, {WAVE_FORMAT_48M16, 1, 16}, {WAVE_FORMAT_48S08, 2, 8}, {WAVE_FORMAT_48M08, 1, 8}};
    for (const auto& [flag, channels, bits] : preferred) {
        if (reported_formats & flag) return {pcm_format(48000, channels, bits)};
    }
    std::vector<WAVEFORMATEX> formats;
    for (const DWORD rate : {48000, 44100, 22050, 11025}) {
        for (const int channels : {1, 2}) {
            for (const int bits : {16, 8}) formats.push_back(pcm_format(rate, channels, bits));
        }
    }
    return formats;
}

} // namespace

std::uint32_t CaptureDeviceContext::associate(const std::string& playback_device_id, int channels) {
    const std::lock_guard lock(m_echo_mutex);
    m_echo_device_id = playback_device_id;
    m_echo_channels = channels;
    return ++m_echo_context_id;
}

void CaptureDeviceContext::end_association() {
    const std::lock_guard lock(m_echo_mutex);
    m_echo_device_id.clear();
}

void CaptureDeviceContext::open_buffer() {
    const GUID guid = parse_device_id(m_opening.device_id);
    check(DirectSoundCaptureCreate8(&guid, m_device.GetAddressOf(), nullptr), ERR_DIRECTSOUNDCAPTURECREATE8);
    DSCCAPS capabilities{.dwSize = sizeof capabilities};
    check(m_device->GetCaps(&capabilities), ERR_GET_CAPS);

    const auto buffer = create_buffer(capabilities.dwFormats);
    if (capabilities.dwFlags & DSCCAPS_EMULDRIVER) warn_of_emulation();
    check(buffer->QueryInterface(IID_IDirectSoundCaptureBuffer8, IID_PPV_ARGS_Helper(m_buffer.GetAddressOf())),
          ERR_CREATECAPTUREBUFFER_INTF);
    read_format(*m_buffer.Get(), ERR_GET_FORMAT_2);

    DSCBCAPS buffer_capabilities{.dwSize = sizeof buffer_capabilities};
    check(m_buffer->GetCaps(&buffer_capabilities), ERR_GET_CAPS);
    m_block.resize(block_size());
}

ComPtr<IDirectSoundCaptureBuffer> CaptureDeviceContext::create_buffer(DWORD reported_formats) {
    HRESULT result = DSERR_BADFORMAT;
    for (WAVEFORMATEX& format : candidate_formats(reported_formats)) {
        const DSCBUFFERDESC description{.dwSize = sizeof description,
                                        .dwBufferBytes = block_bytes(format) * blocks_per_buffer,
                                        .lpwfxFormat = &format};
        ComPtr<IDirectSoundCaptureBuffer> buffer;
        result = m_device->CreateCaptureBuffer(&description, buffer.GetAddressOf(), nullptr);
        if (SUCCEEDED(result)) return buffer;
        if (result == DSERR_ALLOCATED) throw Failure{ERR_DEVICE_BUSY};
    }
    throw Failure{ERR_CREATECAPTUREBUFFER, result};
}

void CaptureDeviceContext::start_buffer() {
    check(m_buffer->Start(DSCBSTART_LOOPING), ERR_CAPTURE_START);
}

void CaptureDeviceContext::stop_buffer() {
    check(m_buffer->Stop(), ERR_CAPTURE_STOP);
}

void CaptureDeviceContext::release() {
    m_buffer.Reset();
    m_device.Reset();
}

void CaptureDeviceContext::int_processData() {
    constexpr DWORD longest_backlog = blocks_per_buffer / 2;
    if (command_within(block_milliseconds + 1)) return;
    for (;;) {
        DWORD capture_cursor = 0;
        DWORD read_cursor = 0;
        check(m_buffer->GetCurrentPosition(&capture_cursor, &read_cursor), ERR_GET_CURRENT_POSITION);
        const DWORD read_block = read_cursor / block_size() % blocks_per_buffer;
        const DWORD backlog = (read_block + blocks_per_buffer - m_last_block) % blocks_per_buffer;
        if (backlog > longest_backlog) m_last_block = read_block;

        const bool go_on = m_last_block == read_block ? !command_within(milliseconds_into_block(read_cursor) + 1)
                                                      : deliver_next_block();
        if (!go_on) return;
    }
}

bool CaptureDeviceContext::deliver_next_block() {
    with_locked_region(
        *m_buffer.Get(), m_last_block * block_size(), block_size(),
        [&](std::span<std::byte> part, DWORD position) { std::ranges::copy(part, m_block.begin() + position); });
    m_last_block = (m_last_block + 1) % blocks_per_buffer;

    const auto processing = lock_dsp_unless_stopped();
    if (!processing) return false;
    m_host.process_capture_data(m_opening.device_id, {context_id(), m_block.data(), frames_per_block()}, take_echo());
    return true;
}

zvxsoundbackend_captureParams CaptureDeviceContext::take_echo() {
    const std::lock_guard lock(m_echo_mutex);
    const auto entry = m_open_playback.find(m_echo_device_id);
    if (entry == m_open_playback.end()) return {};
    RenderDeviceContext& playback = *entry->second;
    if (!playback.echo_queue().take(m_echo_block) || playback.format().channels != m_echo_channels) return {};
    return {m_echo_context_id, m_echo_block.data(), playback.frames_per_block()};
}

} // namespace com::zentravox::soundbackend::directsound
