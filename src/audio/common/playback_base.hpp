#pragma once

#include <zentravox/types.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "audio/common/decode_base.hpp"
#include "audio/common/device_manager_interface.hpp"
#include "audio/common/talker_key.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::audio {

class I_Connection_Audio;
class SpeakerChannelInfo;

/// A talker who has just begun, as the decoder manager hands it to a playback engine.
struct New_Sender {
    Talker_Key key;
    std::shared_ptr<DecodeBase> decoder;
    float volume_db = 0;
    bool priority_speaker = false;
    int buffer_ms = 0; ///< How much voice should be waiting before playing starts.
};

/// A playback engine, as the decoders and the connections see it. Every operation names its connection by ID.
///
/// An engine without a sound device, such as the server's, only takes talkers: by default an engine accepts and
/// ignores settings, and implements nothing else.
class Playback_Base {
public:
    using Connection_ID = std::uint64_t;
    using Wave_Handle = std::uint64_t;

    virtual ~Playback_Base() = default;

    /// True if the engine will pull from the sender's decoder, until it has had the decoder manager remove it.
    virtual bool add_sender(Connection_ID, New_Sender sender) = 0;

    virtual Error handle_client_left_visibility(Connection_ID, int /*client_id*/) { return Error::ok; }

    virtual Error get_config_value_as_float(Connection_ID, std::string_view /*key*/, float&) { return Error::ok; }
    virtual Error set_config_value(Connection_ID, std::string_view /*key*/, std::string_view) { return Error::ok; }

    /// Has a setting that all connections share worked out anew for a device.
    virtual void update_device_config_value(const Device_Ident&, std::string_view /*key*/) {}

    virtual Error set_client_priority_speaker(Connection_ID, std::uint16_t /*client_id*/, bool) { return Error::ok; }
    virtual Error set_client_volume_modifier(Connection_ID, std::uint16_t, float /*db*/) { return Error::ok; }
    virtual Error set_priority_speaker_dimm_factor(Connection_ID, float /*db*/) { return Error::ok; }

    virtual Error play_wave_file(Connection_ID, const char* /*path*/) { return unsupported(); }
    virtual Error play_wave_file_handle(Connection_ID, const char*, bool /*loop*/, Wave_Handle*) {
        return unsupported();
    }
    virtual Error pause_wave_file_handle(Connection_ID, Wave_Handle, bool /*pause*/) { return unsupported(); }
    virtual Error close_wave_file_handle(Connection_ID, Wave_Handle) { return unsupported(); }

    virtual Error register_server_connection_handler(I_Connection_Audio*) { return unsupported(); }
    virtual Error unregister_server_connection_handler(Connection_ID) { return unsupported(); }

    /// Ends the connection's talkers and waves, and refuses new talkers until temp_enable().
    virtual Error temp_disable(Connection_ID) { return unsupported(); }
    virtual Error temp_enable(Connection_ID) { return unsupported(); }

    virtual Error toggle_echo_reduction_ducking(Connection_ID, bool /*on*/) { return unsupported(); }

    /// Renders one period of a connection, and sets a bit of the fill mask for each channel that it wrote.
    virtual Error fill_sound_buffer(Connection_ID, std::int16_t* /*samples*/, int /*frames*/, const SpeakerChannelInfo&,
                                    std::uint32_t& /*fill_mask*/) {
        return unsupported();
    }

    /// True when nothing is left that a graceful shutdown would wait for.
    virtual bool is_shutdown_complete(Connection_ID) { return true; }

    virtual Error update_3D_attributes(Connection_ID, std::uint16_t /*client_id*/, const ZVX_VECTOR&) {
        return unsupported();
    }
    virtual Error set_3D_wave_attributes(Connection_ID, Wave_Handle, const ZVX_VECTOR*) { return unsupported(); }
    virtual Error set_3D_listener_attributes(Connection_ID, const ZVX_VECTOR* /*position*/,
                                             const ZVX_VECTOR* /*forward*/, const ZVX_VECTOR* /*up*/) {
        return unsupported();
    }
    virtual Error set_3D_settings(Connection_ID, float /*distance_factor*/, float /*rolloff_scale*/) {
        return unsupported();
    }

private:
    static Error unsupported() { return Error::not_implemented; }
};

} // namespace com::zentravox::audio
