#include "server/webrtc/dtls/hello_assembler.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "common/net/address_key.hpp"

// A record:             type (1)  version (2)  epoch (2)  sequence number (6)  length (2)  content
// A handshake message:  type (1)  length (3)  message number (2)  fragment offset (3)  fragment length (3)  fragment

namespace com::zentravox::server::webrtc {
namespace {

/// A handshake record of epoch 0, labelled DTLS 1.0 as every first flight is.
constexpr std::array<std::uint8_t, 5> hello_record_start{22, 0xfe, 0xff, 0, 0};
constexpr std::size_t size_before_length = 11;
constexpr std::size_t handshake_header_size = 12;
constexpr std::uint8_t client_hello = 1;

struct Hello_Record {
    Byte_View header;  ///< Without the length.
    Byte_View message; ///< Without the type.
};

std::optional<Hello_Record> read_hello_record(Byte_Reader& datagram) {
    const Byte_View header = datagram.take(size_before_length);
    Byte_Reader content(datagram.take(datagram.big_endian<std::uint16_t>()));
    if (!datagram.ok() || content.byte() != client_hello) return std::nullopt;
    if (!std::ranges::equal(header.first(hello_record_start.size()), hello_record_start)) return std::nullopt;
    return Hello_Record{header, content.take_rest()};
}

std::size_t read_u24(Byte_Reader& reader) {
    const std::size_t high = reader.byte();
    return high << 16 | reader.big_endian<std::uint16_t>();
}

} // namespace

struct Hello_Assembler::Fragment {
    Byte_View record_header;
    std::size_t message_size;
    std::uint16_t message_number;
    std::size_t offset;
    Byte_View bytes;

    /// Nothing for any other record, and for a hello that is whole already.
    static std::optional<Fragment> read(Byte_Reader& datagram) {
        const auto record = read_hello_record(datagram);
        if (!record) return std::nullopt;
        Byte_Reader message(record->message);
        const Fragment fragment{record->header, read_u24(message), message.big_endian<std::uint16_t>(),
                                read_u24(message), message.take(read_u24(message))};
        if (!message.ok() || fragment.bytes.size() >= fragment.message_size) return std::nullopt;
        return fragment;
    }

    /// The record that would have come in place of this one, had the message not been split.
    Packet as_whole(Byte_View body) const {
        const auto size = static_cast<std::uint16_t>(body.size());
        Packet record;
        Byte_Writer writer(record);
        writer.bytes(record_header).big_endian(static_cast<std::uint16_t>(handshake_header_size + size));
        writer.byte(client_hello).byte(0).big_endian(size).big_endian(message_number);
        writer.byte(0).big_endian<std::uint16_t>(0).byte(0).big_endian(size).bytes(body);
        return record;
    }
};

Hello_Assembler::Outcome Hello_Assembler::add(const ZV_Endpoint_Both& peer, Byte_View datagram, Clock::time_point now) {
    Outcome outcome;
    Byte_Reader records(datagram);
    while (!outcome.hello) {
        const auto fragment = Fragment::read(records);
        if (!fragment) break;
        outcome = {true, add(peer, *fragment, now)};
    }
    return outcome;
}

std::optional<Packet> Hello_Assembler::add(const ZV_Endpoint_Both& peer, const Fragment& fragment,
                                           Clock::time_point now) {
    const std::size_t end = fragment.offset + fragment.bytes.size();
    if (fragment.message_size > largest_hello || end > fragment.message_size) return std::nullopt;

    std::erase_if(m_assemblies, [&](const Assembly& assembly) {
        const bool same_message =
            assembly.message_number == fragment.message_number && assembly.body.size() == fragment.message_size;
        return now - assembly.begun > patience || (assembly.peer == peer && !same_message);
    });
    auto assembly = std::ranges::find(m_assemblies, peer, &Assembly::peer);
    if (assembly == m_assemblies.end()) {
        // A later piece whose beginning has given way can never complete: were it to take a place, the next hello
        // would lose its beginning in turn, and so on through all the hellos of a crowd.
        if (m_assemblies.size() == capacity && fragment.offset != 0) return std::nullopt;
        std::string address = address_key(peer);
        make_room(address);
        assembly = m_assemblies.insert(
            m_assemblies.end(), {peer, std::move(address), now, fragment.message_number, Bytes(fragment.message_size)});
    }

    std::ranges::copy(fragment.bytes, assembly->body.data() + fragment.offset);
    for (std::size_t position = fragment.offset; position < end; ++position) assembly->received.set(position);
    if (assembly->received.count() < fragment.message_size) return std::nullopt;

    Packet hello = fragment.as_whole(assembly->body);
    m_assemblies.erase(assembly);
    return hello;
}

void Hello_Assembler::make_room(const std::string& address) {
    if (m_assemblies.size() < capacity) return;
    std::unordered_map<std::string_view, std::size_t> counts;
    for (const Assembly& assembly : m_assemblies) ++counts[assembly.address];
    const std::size_t own = counts[address];
    std::size_t most = 0;
    for (const auto& [other, count] : counts) {
        if (other != address) most = std::max(most, count);
    }
    const bool is_own_turn = most <= own;
    // The oldest first, so that of several addresses with as many, the one that has waited longest gives way.
    m_assemblies.erase(std::ranges::find_if(m_assemblies, [&](const Assembly& assembly) {
        if (is_own_turn) return assembly.address == address;
        return assembly.address != address && counts[assembly.address] == most;
    }));
}

bool is_client_hello(Byte_View datagram) {
    constexpr std::size_t smallest = 150;
    Byte_Reader reader(datagram);
    return datagram.size() >= smallest && read_hello_record(reader) && reader.at_end();
}

} // namespace com::zentravox::server::webrtc
