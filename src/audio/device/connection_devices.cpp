#include "audio/device/connection_devices.hpp"

#include <zentravox/properties.h>

#include "audio/capture/capture_manager.hpp"
#include "audio/format/samples.hpp"
#include "audio/playback/manager/playback_manager.hpp"
#include "base/scope_exit.hpp"

namespace com::zentravox::audio {
namespace {

void report_no_input_hardware(I_Connection_Audio& connection) {
    connection.setClientSelfVariableAsInt(CLIENT_INPUT_HARDWARE, 0);
    connection.updateSelfClient(nullptr);
}

} // namespace

template <class Register>
Error Connection_Devices::open(I_Connection_Audio* connection, const Device_Ident& requested, Direction direction,
                               const Register& register_on) {
    const Device_Ident device = m_table.get_real(direction, requested);
    if (auto error = find_or_add(device, direction)) return error;
    const bool opens_now = !m_table.find(device)->isOpen(direction);
    if (opens_now) {
        if (auto error = m_opener.internal_open_device(device, direction)) return error;
    }

    // A registration that the connection had before is refused, and must survive the refusal.
    const bool was_registered = !manager_of(direction).get_current_device(connection).error;
    Scope_Exit undo([&] {
        if (!was_registered) close(connection, direction);
        if (opens_now) m_opener.internal_close_device(device, direction);
    });
    if (auto error = register_on(device, requested.device_id.empty())) return error;
    if (direction == MODE_CAPTURE || m_capture_manager.is_capturing(connection)) pair_for_echo(connection);
    if (opens_now) {
        if (auto error = m_opener.internal_start_device(device, direction)) return error;
    }
    undo.release();
    return Error::ok;
}

Error Connection_Devices::open_playback(Playback_Base*& playback, DecodeManager*& decode_manager,
                                        I_Connection_Audio* connection, const Device_Ident& requested) {
    Playback_Base* engine = nullptr;
    DecodeManager* decoders = nullptr;
    const auto register_on = [&](const Device_Ident& device, bool follows_default) {
        return m_playback_manager.register_device(engine, decoders, connection, device, follows_default);
    };
    if (auto error = open(connection, requested, MODE_PLAYBACK, register_on)) return error;
    playback = engine;
    decode_manager = decoders;
    return Error::ok;
}

Error Connection_Devices::open_capture(PreProcessBase*& pre_processor, Encode_Base*& encoder,
                                       I_Connection_Audio* connection, unsigned codec, unsigned quality,
                                       const Device_Ident& requested) {
    PreProcessBase* new_pre_processor = nullptr;
    Encode_Base* new_encoder = nullptr;
    const auto register_on = [&](const Device_Ident& device, bool follows_default) {
        const Device_Opening opening = m_table.opening(device, MODE_CAPTURE).value();
        return m_capture_manager.register_device(new_pre_processor, new_encoder, connection, codec, quality,
                                                 device.mode, device.device_id, opening.m_instance.m_frequency,
                                                 opening.capture_channels(), follows_default);
    };
    if (auto error = open(connection, requested, MODE_CAPTURE, register_on)) return error;
    pre_processor = new_pre_processor;
    encoder = new_encoder;
    return Error::ok;
}

Error Connection_Devices::find_or_add(const Device_Ident& device, Direction direction) {
    if (!m_table.has_mode(device.mode) || device.device_id.empty()) return Error::device_not_registered_known;
    const SoundDeviceManagerInfo* known = m_table.find(device);
    if (known && known->supported(direction)) return Error::ok;

    // An ID that was opened by name in one direction may be opened by name in the other.
    const I_Sound_Backend* backend = m_opener.backend_of(device.mode);
    const bool unlisted =
        !known || (known->m_hidden && !known->isDefault(MODE_PLAYBACK) && !known->isDefault(MODE_CAPTURE));
    if (!unlisted || !backend || !backend->has_custom_device_names()) {
        return known ? could_not_open(direction) : Error::device_not_registered_known;
    }
    m_table.add_device_to_mode(device.mode, {device.device_id, "Custom " + device.device_id}, direction,
                               Device_Table::Listing::hidden);
    return Error::ok;
}

void Connection_Devices::close(I_Connection_Audio* connection, Direction direction) {
    const Device_Ident device = manager_of(direction).unregister_device(connection);
    if (manager_of(direction).device_registered(device) || !m_table.find(device)) return;
    if (direction == MODE_PLAYBACK) end_echo_pairing(connection, device.mode);
    m_opener.internal_close_device(device, direction);
}

void Connection_Devices::restore_echo_pairings(const Device_Ident& device, Direction direction) {
    if (direction == MODE_PLAYBACK) {
        for (auto* connection : m_playback_manager.get_all_sch_for_device(device)) {
            if (m_capture_manager.is_capturing(connection)) pair_for_echo(connection);
        }
    } else if (auto* connection = m_capture_manager.get_capturing_sch(device.mode, device.device_id)) {
        pair_for_echo(connection);
    }
}

void Connection_Devices::pair_for_echo(I_Connection_Audio* connection) {
    if (!m_capture_manager.is_echo_cancelled(connection)) return;
    const Current_Device capture = m_capture_manager.get_current_device(connection);
    const Current_Device playback = m_playback_manager.get_current_device(connection);
    if (capture.error || playback.error || capture.device_ident.mode != playback.device_ident.mode) return;
    m_opener.internal_associate_aec_device(capture.device_ident, playback.device_ident.device_id);
}

void Connection_Devices::end_echo_pairing(I_Connection_Audio* connection, const std::string& playback_mode) {
    if (!m_capture_manager.is_capturing(connection)) return;
    const Device_Ident capture_device = m_capture_manager.get_current_device(connection).device_ident;
    if (capture_device.mode == playback_mode) m_opener.internal_associate_aec_device(capture_device, {});
}

void Connection_Devices::temp_disable_device(const Device_Ident& device, Direction direction) {
    if (direction == MODE_PLAYBACK) {
        for (auto* connection : m_playback_manager.set_temp_enabled_state(device, false)) {
            connection->tempDisablePlaybackDevice();
        }
    } else if (auto* connection = m_capture_manager.set_temp_enabled_state(device.mode, device.device_id, false)) {
        report_no_input_hardware(*connection);
    }
}

void Connection_Devices::temp_enable_device(const Device_Ident& device, Direction direction) {
    if (direction == MODE_PLAYBACK) {
        for (auto* connection : m_playback_manager.set_temp_enabled_state(device, true)) {
            connection->tempEnablePlaybackDevice();
        }
    } else if (auto* connection = m_capture_manager.set_temp_enabled_state(device.mode, device.device_id, true)) {
        connection->internalSetActive();
    }
}

void Connection_Devices::follow_default(const Device_Ident& device, const std::string& old_device_id,
                                        Direction direction) {
    if (direction == MODE_PLAYBACK) return m_playback_manager.switch_default_device(device);
    const auto opening = m_table.opening(device, MODE_CAPTURE);
    I_Connection_Audio* moved = nullptr;
    m_capture_manager.switch_default_device(device.mode, device.device_id, old_device_id, moved,
                                            opening ? opening->m_instance.m_frequency : internal_sample_rate,
                                            opening ? opening->capture_channels() : 1);
    if (!moved) return;
    report_no_input_hardware(*moved);
    // It was never disabled, so enabling the device would pass it over and leave it reported as without a microphone.
    if (opening && m_capture_manager.is_capturing(moved)) moved->internalSetActive();
}

void Connection_Devices::update_capture_format(const Device_Ident& device) {
    const Device_Opening opening = m_table.opening(device, MODE_CAPTURE).value();
    m_capture_manager.update_device(device.mode, device.device_id, opening.m_instance.m_frequency,
                                    opening.capture_channels());
}

I_Device_Manager& Connection_Devices::manager_of(Direction direction) const {
    if (direction == MODE_PLAYBACK) return m_playback_manager;
    return m_capture_manager;
}

} // namespace com::zentravox::audio
