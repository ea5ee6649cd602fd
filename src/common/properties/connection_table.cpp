#include <sys/socket.h>
#include <unistd.h>

#include "common/properties/property_rows.hpp"
#include "common/properties/property_tables.hpp"

namespace com::zentravox {
namespace {

bool can_open_ipv6_socket() {
    const int probe = ::socket(AF_INET6, SOCK_DGRAM, 0);
    if (probe < 0) return false;
    ::close(probe);
    return true;
}

/// Only the server knows how long a client has been connected, so only the server sends it.
int connected_time_flags(Role role) {
    return role == Role::server ? vf_public : vf_connection_info;
}

VariablesPrototype make_connection_table(Role role) {
    return make_table({
        {0, "connection_ping", vt_double, vf_public | vf_connection_info},
        {1, "connection_ping_deviation", vt_double, vf_public | vf_connection_info},
        {2, "connection_connected_time", vt_uint64, connected_time_flags(role)},
        {3, "connection_idle_time", vt_uint64, vf_connection_info},
        {4, "connection_client_ip", vt_string, vf_internal | vf_connection_info, default_address_text()},
        {5, "connection_client_port", vt_uint, vf_internal | vf_connection_info},
        {6, "connection_server_ip", vt_string, vf_internal | vf_connection_info, default_address_text()},
        {7, "connection_server_port", vt_uint, vf_internal | vf_connection_info},
        {8, "connection_packets_sent_speech", vt_uint64, vf_public | vf_connection_info},
        {9, "connection_packets_sent_keepalive", vt_uint64, vf_public | vf_connection_info},
        {10, "connection_packets_sent_control", vt_uint64, vf_public | vf_connection_info},
        {11, "connection_packets_sent_total", vt_uint64, vf_connection_info},
        {12, "connection_bytes_sent_speech", vt_uint64, vf_public | vf_connection_info},
        {13, "connection_bytes_sent_keepalive", vt_uint64, vf_public | vf_connection_info},
        {14, "connection_bytes_sent_control", vt_uint64, vf_public | vf_connection_info},
        {15, "connection_bytes_sent_total", vt_uint64, vf_connection_info},
        {16, "connection_packets_received_speech", vt_uint64, vf_public | vf_connection_info},
        {17, "connection_packets_received_keepalive", vt_uint64, vf_public | vf_connection_info},
        {18, "connection_packets_received_control", vt_uint64, vf_public | vf_connection_info},
        {19, "connection_packets_received_total", vt_uint64, vf_connection_info},
        {20, "connection_bytes_received_speech", vt_uint64, vf_public | vf_connection_info},
        {21, "connection_bytes_received_keepalive", vt_uint64, vf_public | vf_connection_info},
        {22, "connection_bytes_received_control", vt_uint64, vf_public | vf_connection_info},
        {23, "connection_bytes_received_total", vt_uint64, vf_connection_info},
        {24, "connection_packetloss_speech", vt_double, vf_connection_info},
        {25, "connection_packetloss_keepalive", vt_double, vf_connection_info},
        {26, "connection_packetloss_control", vt_double, vf_connection_info},
        {27, "connection_packetloss_total", vt_double, vf_connection_info},
        {28, "connection_server2client_packetloss_speech", vt_double,
         vf_public | vf_server_to_client | vf_connection_info},
        {29, "connection_server2client_packetloss_keepalive", vt_double,
         vf_public | vf_server_to_client | vf_connection_info},
        {30, "connection_server2client_packetloss_control", vt_double,
         vf_public | vf_server_to_client | vf_connection_info},
        {31, "connection_server2client_packetloss_total", vt_double,
         vf_public | vf_server_to_client | vf_connection_info},
        {32, "connection_client2server_packetloss_speech", vt_double, vf_extended | vf_connection_info},
        {33, "connection_client2server_packetloss_keepalive", vt_double, vf_extended | vf_connection_info},
        {34, "connection_client2server_packetloss_control", vt_double, vf_extended | vf_connection_info},
        {35, "connection_client2server_packetloss_total", vt_double, vf_extended | vf_connection_info},
        {36, "connection_bandwidth_sent_last_second_speech", vt_uint64, vf_public | vf_connection_info},
        {37, "connection_bandwidth_sent_last_second_keepalive", vt_uint64, vf_public | vf_connection_info},
        {38, "connection_bandwidth_sent_last_second_control", vt_uint64, vf_public | vf_connection_info},
        {39, "connection_bandwidth_sent_last_second_total", vt_uint64, vf_connection_info},
        {40, "connection_bandwidth_sent_last_minute_speech", vt_uint64, vf_public | vf_connection_info},
        {41, "connection_bandwidth_sent_last_minute_keepalive", vt_uint64, vf_public | vf_connection_info},
        {42, "connection_bandwidth_sent_last_minute_control", vt_uint64, vf_public | vf_connection_info},
        {43, "connection_bandwidth_sent_last_minute_total", vt_uint64, vf_connection_info},
        {44, "connection_bandwidth_received_last_second_speech", vt_uint64, vf_public | vf_connection_info},
        {45, "connection_bandwidth_received_last_second_keepalive", vt_uint64, vf_public | vf_connection_info},
        {46, "connection_bandwidth_received_last_second_control", vt_uint64, vf_public | vf_connection_info},
        {47, "connection_bandwidth_received_last_second_total", vt_uint64, vf_connection_info},
        {48, "connection_bandwidth_received_last_minute_speech", vt_uint64, vf_public | vf_connection_info},
        {49, "connection_bandwidth_received_last_minute_keepalive", vt_uint64, vf_public | vf_connection_info},
        {50, "connection_bandwidth_received_last_minute_control", vt_uint64, vf_public | vf_connection_info},
        {51, "connection_bandwidth_received_last_minute_total", vt_uint64, vf_connection_info},
        {52, "0", vt_int, vf_connection_info},
        {53, "1", vt_int, vf_connection_info},
        {54, "2", vt_int, vf_connection_info},
        {55, "3", vt_int, vf_connection_info},
        {56, "4", vt_int, vf_connection_info},
        {57, "5", vt_int, vf_connection_info},
        {58, "6", vt_int, vf_connection_info},
        {59, "7", vt_int, vf_connection_info},
        {60, "8", vt_int, vf_connection_info},
        {61, "9", vt_int, vf_connection_info},
        {62, "connection_filetransfer_bandwidth_sent", vt_uint64, vf_connection_info},
        {63, "connection_filetransfer_bandwidth_received", vt_uint64, vf_connection_info},
        {64, "connection_filetransfer_bytes_received_total", vt_uint64, vf_connection_info},
        {65, "connection_filetransfer_bytes_sent_total", vt_uint64, vf_connection_info},
    });
}

} // namespace

bool is_ipv6_available() {
    static const bool available = can_open_ipv6_socket();
    return available;
}

const char* default_address_text() {
    return is_ipv6_available() ? "0.0.0.0, ::" : "0.0.0.0";
}

const VariablesPrototype& registeredConnectionVariables(Role role) {
    static const VariablesPrototype client_table = make_connection_table(Role::client);
    static const VariablesPrototype server_table = make_connection_table(Role::server);
    return role == Role::server ? server_table : client_table;
}

} // namespace com::zentravox
