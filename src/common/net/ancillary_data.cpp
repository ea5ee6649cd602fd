#include "common/net/ancillary_data.hpp"

#include <algorithm>
#include <cstring>

namespace com::zentravox {

namespace {

template <class Content>
Content content_of(const cmsghdr* header) {
    Content content;
    std::memcpy(&content, CMSG_DATA(header), sizeof content);
    return content;
}

} // namespace

template <class Content>
void Msg_Ancillary_Data::attach(msghdr& message, int level, int type, const Content& content) {
    m_storage = {};
    message.msg_control = m_storage.data();
    message.msg_controllen = CMSG_SPACE(sizeof content);
    cmsghdr* const header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = level;
    header->cmsg_type = type;
    header->cmsg_len = CMSG_LEN(sizeof content);
    std::memcpy(CMSG_DATA(header), &content, sizeof content);
}

void Msg_Ancillary_Data::set_ip_packet_info(msghdr& message, const Packet_Info& local) {
    if (local.is_v4) {
        // Naming the interface as well would force the reply out where the request came in, whatever the routes say.
        in_pktinfo info{};
        std::memcpy(&info.ipi_spec_dst, local.address.data(), sizeof info.ipi_spec_dst);
        attach(message, IPPROTO_IP, IP_PKTINFO, info);
    } else {
        in6_pktinfo info{.ipi6_ifindex = local.interface_index};
        std::ranges::copy(local.address, info.ipi6_addr.s6_addr);
        attach(message, IPPROTO_IPV6, IPV6_PKTINFO, info);
    }
}

void Msg_Ancillary_Data::receive_into(msghdr& message) {
    message.msg_control = m_storage.data();
    message.msg_controllen = m_storage.size();
}

std::optional<Packet_Info> Msg_Ancillary_Data::get_ip_packet_info(const msghdr& message) {
    const cmsghdr* const header = CMSG_FIRSTHDR(&message);
    if (!header) return std::nullopt;
    Packet_Info local;
    if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
        const auto info = content_of<in_pktinfo>(header);
        std::memcpy(local.address.data(), &info.ipi_spec_dst, sizeof info.ipi_spec_dst);
        local.interface_index = static_cast<std::uint32_t>(info.ipi_ifindex);
    } else if (header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_PKTINFO) {
        const auto info = content_of<in6_pktinfo>(header);
        std::ranges::copy(info.ipi6_addr.s6_addr, local.address.begin());
        local.interface_index = info.ipi6_ifindex;
        local.is_v4 = false;
    } else {
        return std::nullopt;
    }
    return local;
}

} // namespace com::zentravox
