/*
 * Converts the fields of INIT steps between their wire form and the values used by the program,
 * and assembles outgoing steps. The readers rely on the sizes checked by init::is_valid() and on
 * the caller having matched the step.
 */
#include "common/packet/init_packet.hpp"

#include <algorithm>
#include <array>

#include "base/build_settings.hpp"

namespace com::zentravox {

namespace {

std::uint32_t version_on_wire() {
    const std::uint64_t version = build_settings::build_number;
    // The newest version lies 4323279600 seconds after the epoch, more than 32 bits can hold, so
    // it travels as 1.
    if (version == init::newest_version) return init::newest_version_on_wire;
    return static_cast<std::uint32_t>(version - init::version_epoch);
}

} // namespace

std::uint64_t IncomingINITPacket::getVersion() const {
    const auto version = Byte_Reader(payload()).big_endian<std::uint32_t>();
    return version == init::newest_version_on_wire ? init::newest_version : version + init::version_epoch;
}

Cipher_Set IncomingINITPacket::get_encryption_ciphers() const {
    using enum Protocol_Encryption_Cipher;
    Byte_Reader offer(step_data().subspan(init::cookie_size));
    // Without the marker the offer counts as AES-128 alone. With it, bits for other ciphers are
    // masked out, so the set can be empty.
    if (offer.byte() != init::cipher_offer_marker) return cipher_bit(AES_128);
    return offer.big_endian<Cipher_Set>() & (cipher_bit(AES_128) | cipher_bit(AES_256));
}

std::uint32_t IncomingINITPacket::puzzle_level() const {
    // The level follows x and n, at byte 128.
    return load_big_endian<std::uint32_t>(&getPuzzle()[2 * init::puzzle_number_size]);
}

OutgoingINITPacket::OutgoingINITPacket(Role role, Command step, Byte_View data)
    : OutgoingPacket(role, Packet_Type::INIT1, 0, true, sizeof(std::uint32_t) + 1 + data.size()) {
    // The magic fills the tag field at the start of the header, which the base constructor has
    // already sized.
    std::ranges::copy(init::magic, m_data.begin());
    set_number({init::packet_id, 0});
    Byte_Writer writer(m_data);
    if (role == Role::client) writer.big_endian(version_on_wire());
    writer.byte(static_cast<std::uint8_t>(step)).bytes(data);
    // Padding comes last because the writer appends; earlier zeros would push the step out of
    // place.
    pad_to_minimum();
}

OutgoingINITPacket OutgoingINITPacket::error(Command step, std::uint32_t code) {
    std::array<std::uint8_t, sizeof code> data;
    store_big_endian(data.data(), code);
    OutgoingINITPacket packet(Role::server, step, data);
    // The flag makes the receiver read the data as a code and not as the step's own data.
    packet.set_flag(Packet_Flag::init_error);
    return packet;
}

} // namespace com::zentravox
