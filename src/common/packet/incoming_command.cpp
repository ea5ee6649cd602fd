/*
 * Rebuilds a whole command from received packets and unpacks QuickLZ data. join() appends the
 * payloads of the later fragments to the first packet, whose flags then speak for the whole;
 * decompress() handles a lone packet and decompress_joined() a joined one, with different limits.
 * Both go through expand(), which replaces the data only on success. IncomingQueryPacket builds a
 * command packet from plain text instead.
 */
#include "common/packet/incoming_command.hpp"

#include <algorithm>

#include "log/log.hpp"

namespace com::zentravox {

namespace {

constexpr std::size_t single_packet_limit = 256 * 1024;

} // namespace

std::optional<IncomingResendingPacket> IncomingResendingPacket::join(std::vector<IncomingResendingPacket> fragments,
                                                                     std::string_view& complaint) {
    ZVX_ASSERT(!fragments.empty(), "InPacket");
    IncomingResendingPacket whole = std::move(fragments.front());
    if (fragments.size() == 1) {
        whole.decompress();
        return whole;
    }
    // Joined data may exceed the size limit of a datagram, which isValidPacket() applies to
    // packets that are not READABLE.
    whole.m_State = State::READABLE;
    // Lets number_after() step past the fragments: three of them from number 10 lead to 13.
    whole.m_fragment_count = fragments.size();
    for (const auto& fragment : std::span(fragments).subspan(1)) Byte_Writer(whole.m_data).bytes(fragment.payload());

    if (whole.has_flag(Packet_Flag::compressed) && !whole.decompress_joined(complaint)) return std::nullopt;
    if (!whole.isValidPacket()) {
        complaint = "received Packet is invalid, discarding packet";
        return std::nullopt;
    }
    return whole;
}

// The flag stays set in the header afterwards, so a second call would take the plain text for a
// compressed block.
void IncomingResendingPacket::decompress() {
    if (!has_flag(Packet_Flag::compressed)) return;
    const auto block = qlz_read_header(payload());
    const bool acceptable =
        block && block->size_compressed == payload().size() && block->size_decompressed <= single_packet_limit;
    if (!acceptable || !expand(*block)) m_data.resize(getHeaderSize());
}

bool IncomingResendingPacket::decompress_joined(std::string_view& complaint) {
    const auto block = qlz_read_header(payload());
    // Refused without a complaint, unlike the failures below.
    if (!block || block->size_compressed != payload().size()) return false;
    if (block->size_decompressed > largest_joined(role())) {
        complaint = "Command Packet size limit exceeded, discarding packet";
        return false;
    }
    if (!expand(*block)) {
        complaint = "Command Packet size decompression size mismatch, discarding packet";
        return false;
    }
    return true;
}

bool IncomingResendingPacket::expand(const Qlz_Header& block) {
    // A few bytes must not make us clear megabytes just by claiming them.
    if (block.size_decompressed > block.size_compressed * qlz_best_ratio) return false;
    // The source is a view of m_data, so the result needs a buffer of its own.
    Bytes expanded(getHeaderSize() + block.size_decompressed);
    std::copy_n(m_data.begin(), getHeaderSize(), expanded.begin());
    if (!qlz_decompress(payload(), Byte_Span(expanded).subspan(getHeaderSize()))) return false;
    m_data = std::move(expanded);
    return true;
}

void IncomingCommandPacket::setClientID(std::uint16_t client_id) {
    if (role() == Role::server) store_big_endian(&m_data[wire::client_id_offset], client_id);
}

IncomingQueryPacket::IncomingQueryPacket(Role role, std::string_view text, int socket_id, const ZV_Endpoint_Both& peer,
                                         std::uint16_t client_id)
    : IncomingCommandPacket(role, Bytes(wire::header_size(peer_of(role))), {.peer = peer, .socket_id = socket_id}) {
    constexpr std::uint8_t all_flags = 0xf0;
    // The header ends with the type byte, so this has to come before the text is appended.
    m_data.back() = all_flags | static_cast<std::uint8_t>(Packet_Type::COMMAND);
    setClientID(client_id);
    Byte_Writer(m_data).bytes(bytes_of(text));
}

} // namespace com::zentravox
