#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <optional>

#include "common/packet/socket_data.hpp"

namespace com::zentravox {

/// Room for the one control message of a datagram that names a local address.
class Msg_Ancillary_Data {
public:
    /// Makes `message` leave from this address.
    void set_ip_packet_info(msghdr& message, const Packet_Info& local);

    /// Makes `message` learn where it arrived, for `get_ip_packet_info`.
    void receive_into(msghdr& message);
    static std::optional<Packet_Info> get_ip_packet_info(const msghdr& message);

private:
    template <class Content>
    void attach(msghdr& message, int level, int type, const Content& content);

    alignas(cmsghdr) std::array<std::byte, CMSG_SPACE(sizeof(in6_pktinfo))> m_storage;
};

} // namespace com::zentravox
