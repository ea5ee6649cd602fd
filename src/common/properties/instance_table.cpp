#include "base/build_settings.hpp"
#include "common/properties/property_rows.hpp"
#include "common/properties/property_tables.hpp"

namespace com::zentravox {

const VariablesPrototype& registeredCommandLineVariables(Role role) {
    static const VariablesPrototype client_table = make_table({});
    static const VariablesPrototype server_table = make_table({
        {DEFAULT_VOICE_PORT, "default_voice_port", vt_int, vf_stored, 9987},
        {VOICE_IP, "voice_ip", vt_string, vf_stored},
        {THREADS_VOICE_UDP, "threads_voice_udp", vt_uint64, vf_none, 5},
        {YAMLFILE, "yamlfile", vt_string, vf_none, "zvserver.yaml"},
        {HTTP_PROXY, "http_proxy", vt_string, vf_stored},
        {WEBRTC_SERVER_ENABLED, "webrtc_server_enabled", vt_bool, vf_stored, build_settings::web_clients},
    });
    return role == Role::server ? server_table : client_table;
}

const VariablesPrototype& registeredServerInstanceVariables() {
    static const VariablesPrototype table = make_table({
        {0, "serverinstance_database_version", vt_uint64, vf_stored},
        {1, "serverinstance_filetransfer_port", vt_uint64, vf_stored, 30033},
        {2, "serverinstance_server_entropy", vt_string, vf_stored},
        {3, "serverinstance_monthly_timestamp", vt_uint64, vf_stored},
        {4, "serverinstance_max_download_total_bandwidth", vt_uint64, vf_stored, unlimited_64},
        {5, "serverinstance_max_upload_total_bandwidth", vt_uint64, vf_stored, unlimited_64},
        {6, "serverinstance_guest_serverquery_group", vt_uint64, vf_stored, 1},
        {7, "serverinstance_serverquery_flood_commands", vt_uint64, vf_stored, 10},
        {8, "serverinstance_serverquery_flood_time", vt_uint64, vf_stored, 3},
        {9, "serverinstance_serverquery_ban_time", vt_uint64, vf_stored, 600},
        {10, "serverinstance_template_serveradmin_group", vt_uint64, vf_stored, 3},
        {11, "serverinstance_template_serverdefault_group", vt_uint64, vf_stored, 5},
        {12, "serverinstance_template_channeladmin_group", vt_uint64, vf_stored, 1},
        {13, "serverinstance_template_channeldefault_group", vt_uint64, vf_stored, 4},
        {14, "serverinstance_permissions_version", vt_uint64, vf_stored},
        {15, "serverinstance_pending_connections_per_ip", vt_uint64, vf_stored},
        {16, "serverinstance_serverquery_max_connections_per_ip", vt_uint64, vf_stored, 5},
        {17, "serverinstance_max_homebases", vt_int, vf_stored, -1},
    });
    return table;
}

} // namespace com::zentravox
