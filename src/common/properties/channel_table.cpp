#include <zentravox/types.h>

#include "common/properties/property_rows.hpp"
#include "common/properties/property_tables.hpp"

namespace com::zentravox {

const VariablesPrototype& registeredChannelVariables() {
    static const VariablesPrototype table = make_table({
        {0, "channel_name", vt_string, vf_stored | vf_public},
        {1, "channel_topic", vt_string, vf_stored | vf_public},
        {2, "channel_description", vt_string, vf_stored | vf_on_request},
        {3, "channel_password", vt_string, vf_stored | vf_write_only},
        {4, "channel_codec", vt_uint, vf_stored | vf_public, CODEC_OPUS_VOICE},
        {5, "channel_codec_quality", vt_uint, vf_stored | vf_public, 5},
        {6, "channel_maxclients", vt_int, vf_stored | vf_public, -1},
        {7, "channel_maxfamilyclients", vt_int, vf_stored | vf_public, -1},
        {8, "channel_order", vt_uint64, vf_stored | vf_public},
        {9, "channel_flag_permanent", vt_bool, vf_stored | vf_public},
        {10, "channel_flag_semi_permanent", vt_bool, vf_stored | vf_public},
        {11, "channel_flag_default", vt_bool, vf_stored | vf_public},
        {12, "channel_flag_password", vt_bool, vf_stored | vf_public},
        {13, "channel_codec_latency_factor", vt_uint, vf_stored | vf_public, 1},
        {14, "channel_codec_is_unencrypted", vt_bool, vf_stored | vf_public, true},
        {15, "channel_security_salt", vt_string, vf_stored | vf_write_only},
        {16, "channel_delete_delay", vt_int, vf_public},
        {17, "channel_unique_identifier", vt_string, vf_stored | vf_public},
        {18, "3", vt_int, vf_none},
        {19, "4", vt_int, vf_none},
        {20, "5", vt_int, vf_none},
        {21, "6", vt_int, vf_none},
        {22, "7", vt_int, vf_none},
        {23, "channel_flag_maxclients_unlimited", vt_bool, vf_stored | vf_public, true},
        {24, "channel_flag_maxfamilyclients_unlimited", vt_bool, vf_stored | vf_public, true},
        {25, "channel_flag_maxfamilyclients_inherited", vt_bool, vf_stored | vf_public},
        {26, "channel_flag_are_subscribed", vt_bool, vf_internal},
        {27, "channel_filepath", vt_string, vf_stored},
        {28, "channel_needed_talk_power", vt_int, vf_public},
        {29, "channel_forced_silence", vt_bool, vf_public},
        {30, "channel_name_phonetic", vt_string, vf_stored | vf_public},
        {31, "channel_icon_id", vt_uint64, vf_public},
        {32, "channel_banner_gfx_url", vt_string, vf_stored | vf_public},
        {33, "channel_banner_mode", vt_int, vf_stored | vf_public},
        {34, "channel_permission_hints", vt_int, vf_none, -1},
        {35, "channel_storage_quota", vt_uint, vf_stored | vf_public, unlimited_32},
    });
    return table;
}

} // namespace com::zentravox
