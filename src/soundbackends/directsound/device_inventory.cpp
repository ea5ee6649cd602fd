#include "soundbackends/directsound/device_inventory.hpp"

#include <mmddk.h>

#include <cwchar>
#include <utility>

#include "soundbackends/directsound/text.hpp"

namespace com::zentravox::soundbackend::directsound {
namespace {

std::size_t index_of(zvxsoundbackend_deviceType type) {
    return type == DEVICETYPE_PLAYBACK ? 0 : 1;
}

/// Empty where the direction has no device, and nothing on failure.
std::optional<std::string> resolve_default(const GUID& role) {
    GUID device{};
    const HRESULT result = GetDeviceID(&role, &device);
    if (result == DSERR_NODRIVER) return "";
    if (FAILED(result)) return std::nullopt;
    return guidToString(device);
}

BOOL CALLBACK add_device(GUID* guid, const wchar_t* description, const wchar_t*, void* list) noexcept {
    // The entry without a GUID is the primary device, another name for one of the rest.
    if (!guid || !description) return TRUE;
    std::array<char, 256> name{};
    if (utf16ToUtf8(description, -1, name.data(), name.size()) > 0) {
        static_cast<Device_List*>(list)->names.try_emplace(guidToString(*guid), name.data());
    }
    return TRUE;
}

template <class Enumerate>
std::optional<Device_List> list_devices(const Enumerate& enumerate, const std::string& default_id) {
    Device_List list;
    if (FAILED(enumerate(add_device, &list))) return std::nullopt;
    if (list.names.contains(default_id)) list.default_id = default_id;
    return list;
}

template <class Handle, class Capabilities>
std::pair<DWORD, std::wstring> ask_wave_mapper(MMRESULT(WINAPI* send)(Handle, UINT, DWORD_PTR, DWORD_PTR),
                                               MMRESULT(WINAPI* describe)(UINT_PTR, Capabilities*, UINT)) {
    DWORD index = WAVE_MAPPER;
    DWORD flags = 0;
    send(reinterpret_cast<Handle>(UINT_PTR{WAVE_MAPPER}), DRVM_MAPPER_CONSOLEVOICECOM_GET,
         reinterpret_cast<DWORD_PTR>(&index), reinterpret_cast<DWORD_PTR>(&flags));
    Capabilities capabilities{};
    describe(index, &capabilities, sizeof capabilities);
    return {index, {capabilities.szPname, wcsnlen(capabilities.szPname, MAXPNAMELEN)}};
}

} // namespace

Device_Inventory::Device_Inventory(const Host& host, bool is_vista_or_later)
    : m_host(host), m_is_vista_or_later(is_vista_or_later) {
    refresh();
}

Device_List Device_Inventory::devices(zvxsoundbackend_deviceType type) const {
    const std::lock_guard lock(m_mutex);
    return m_lists[index_of(type)];
}

void Device_Inventory::check() {
    const auto before = refresh();
    if (!before) return;
    for (const auto type : {DEVICETYPE_PLAYBACK, DEVICETYPE_CAPTURE}) {
        announce(type, (*before)[index_of(type)], devices(type));
    }
}

std::optional<Device_Inventory::Signs> Device_Inventory::read_signs() const {
    Signs signs{.counts = {waveOutGetNumDevs(), waveInGetNumDevs()}};
    if (!m_is_vista_or_later) {
        signs.voice_devices = {ask_wave_mapper(waveOutMessage, waveOutGetDevCapsW),
                               ask_wave_mapper(waveInMessage, waveInGetDevCapsW)};
        // On these systems the defaults follow the wave mapper.
        if (m_signs && m_signs->counts == signs.counts && m_signs->voice_devices == signs.voice_devices) return m_signs;
    }
    const auto playback = resolve_default(DSDEVID_DefaultVoicePlayback);
    const auto capture = resolve_default(DSDEVID_DefaultVoiceCapture);
    if (!playback || !capture) return std::nullopt;
    signs.default_ids = {*playback, *capture};
    return signs;
}

std::optional<Device_Inventory::Per_Direction<Device_List>> Device_Inventory::refresh() {
    const auto signs = read_signs();
    if (!signs || signs == m_signs) return std::nullopt;
    auto playback = list_devices(DirectSoundEnumerateW, signs->default_ids[index_of(DEVICETYPE_PLAYBACK)]);
    auto capture = list_devices(DirectSoundCaptureEnumerateW, signs->default_ids[index_of(DEVICETYPE_CAPTURE)]);
    if (!playback || !capture) return std::nullopt;
    m_signs = signs;
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_lists, {std::move(*playback), std::move(*capture)});
}

void Device_Inventory::announce(zvxsoundbackend_deviceType type, const Device_List& before,
                                const Device_List& after) const {
    for (const auto& [id, name] : after.names) {
        if (!before.names.contains(id)) m_host.announce_added(type, id);
    }
    if (!after.default_id.empty() && after.default_id != before.default_id) {
        m_host.notify(NOTIFY_DEFAULTDEVICECHANGED, after.default_id, type);
    }
    for (const auto& [id, name] : before.names) {
        if (!after.names.contains(id)) m_host.announce_removed(type, id);
    }
}

} // namespace com::zentravox::soundbackend::directsound
