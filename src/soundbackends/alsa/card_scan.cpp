#include "soundbackends/alsa/card_scan.hpp"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <utility>

#include "base/c_handle.hpp"
#include "soundbackends/alsa/pcm_stream.hpp"

namespace com::zentravox::soundbackend::alsa {
namespace {

class Card_Scan {
public:
    Card_Scan(zvxsoundbackend_deviceType type, const Host& host) : m_stream(stream_of(type)), m_host(host) {}

    Device_Names run() {
        // On this frame, so that the scan needs no memory that could be refused.
        snd_ctl_card_info_alloca(&m_card_info);
        snd_pcm_info_alloca(&m_pcm_info);
        for (int card = -1; succeeded("snd_card_next", snd_card_next(&card)) && card >= 0;) scan_card(card);
        return std::move(m_devices);
    }

private:
    bool succeeded(const std::string& call, int result) const {
        if (result < 0) m_host.error(call + " failure: " + snd_strerror(result) + "\n");
        return result >= 0;
    }

    void scan_card(int card) {
        snd_ctl_t* opened = nullptr;
        if (!succeeded("snd_ctl_open", snd_ctl_open(&opened, ("hw:" + std::to_string(card)).c_str(), 0))) return;
        const C_Handle<snd_ctl_t, snd_ctl_close> control(opened);
        if (!succeeded("snd_ctl_card_info", snd_ctl_card_info(control.get(), m_card_info))) return;
        int device = -1;
        while (succeeded("snd_ctl_pcm_next_device", snd_ctl_pcm_next_device(control.get(), &device)) && device >= 0) {
            scan_device(control.get(), card, device);
        }
    }

    void scan_device(snd_ctl_t* control, int card, int device) {
        snd_pcm_info_set_device(m_pcm_info, static_cast<unsigned>(device));
        snd_pcm_info_set_subdevice(m_pcm_info, 0);
        snd_pcm_info_set_stream(m_pcm_info, m_stream);
        const int result = snd_ctl_pcm_info(control, m_pcm_info);
        const bool lacks_direction = result == -ENOENT;
        if (lacks_direction || !succeeded("snd_ctl_pcm_info", result)) return;
        const std::string id = "plughw:" + std::to_string(card) + "," + std::to_string(device);
        const std::string card_name = snd_ctl_card_info_get_name(m_card_info);
        m_devices.emplace(id, card_name + "(" + snd_pcm_info_get_name(m_pcm_info) + ") [" + id + "]");
    }

    const snd_pcm_stream_t m_stream;
    const Host& m_host;
    snd_ctl_card_info_t* m_card_info = nullptr;
    snd_pcm_info_t* m_pcm_info = nullptr;
    Device_Names m_devices;
};

} // namespace

Device_Names scan_cards(zvxsoundbackend_deviceType type, const Host& host) {
    return Card_Scan(type, host).run();
}

} // namespace com::zentravox::soundbackend::alsa
