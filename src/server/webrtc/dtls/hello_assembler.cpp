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

Byte_Writer& write_u24(Byte_Writer& writer, std::size_t value) {
    return writer.byte(static_cast<std::uint8_t>(value >> 16)).big_endian(static_cast<std::uint16_t>(value));
}

/// What the first piece of a hello tells of the whole, before anything is kept of it.
enum class Beginning {
    cut_short,  ///< The piece ends before the cookie does.
    refused,    ///< No version that we speak, a malformed session, or a record number that mbedtls cannot answer in.
    cookieless, ///< No cookie, or one that mbedtls would not take from this peer.
    shown,      ///< A valid cookie: the peer receives at its address.
};

/// DTLS numbers its versions downwards from 254.255 for 1.0; mbedtls speaks 1.2 and nothing older.
constexpr std::array<std::uint8_t, 2> dtls_1_2{0xfe, 0xfd};
constexpr std::size_t random_size = 32;
constexpr std::size_t largest_session_id = 32;
constexpr std::uint8_t hello_verify_request = 3;

/// mbedtls answers in the record number of the hello and counts on from it, which it cannot from the last one.
bool has_last_record_number(Byte_View record_header) {
    constexpr std::size_t record_number_at = 5;
    return std::ranges::all_of(record_header.subspan(record_number_at), [](std::uint8_t byte) { return byte == 0xff; });
}

Beginning read_beginning(Byte_View record_header, Byte_View body, const ZV_Endpoint_Both& peer, Dtls_Cookies& cookies) {
    Byte_Reader hello(body);
    const auto version = hello.array<2>();
    hello.skip(random_size);
    const std::size_t session_id_size = hello.byte();
    hello.skip(session_id_size);
    const Byte_View cookie = hello.take(hello.byte());
    if (!hello.ok()) return Beginning::cut_short;
    if (version[0] != dtls_1_2[0] || version[1] > dtls_1_2[1] || session_id_size > largest_session_id ||
        has_last_record_number(record_header))
        return Beginning::refused;
    return cookies.is_valid(cookie, peer) ? Beginning::shown : Beginning::cookieless;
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

    /// What mbedtls sends for a whole hello of this record whose cookie it does not take: in the hello's record
    /// number and message number, so that a repeated hello is answered anew, and with the version it would agree on.
    Packet verify_request(Byte_View cookie) const {
        constexpr std::size_t version_and_cookie_length = 3;
        const std::size_t size = version_and_cookie_length + cookie.size();
        const Byte_View epoch_and_sequence = record_header.subspan(3);
        Packet record;
        Byte_Writer writer(record);
        writer.byte(record_header[0]).bytes(dtls_1_2).bytes(epoch_and_sequence);
        writer.big_endian(static_cast<std::uint16_t>(handshake_header_size + size));
        write_u24(writer.byte(hello_verify_request), size).big_endian(message_number);
        write_u24(write_u24(writer, 0), size).bytes(dtls_1_2).byte(static_cast<std::uint8_t>(cookie.size()));
        writer.bytes(cookie);
        return record;
    }
};

Hello_Assembler::Outcome Hello_Assembler::add(const ZV_Endpoint_Both& peer, Byte_View datagram, Clock::time_point now,
                                              bool is_known) {
    Outcome outcome;
    Byte_Reader records(datagram);
    while (!outcome.hello && !outcome.verify_request) {
        const auto fragment = Fragment::read(records);
        if (!fragment) break;
        outcome.is_fragment = true;
        add(peer, *fragment, now, is_known, outcome);
    }
    return outcome;
}

void Hello_Assembler::add(const ZV_Endpoint_Both& peer, const Fragment& fragment, Clock::time_point now, bool is_known,
                          Outcome& outcome) {
    const std::size_t end = fragment.offset + fragment.bytes.size();
    if (fragment.message_size > largest_hello || end > fragment.message_size) return;

    std::erase_if(m_assemblies, [&](const Assembly& assembly) {
        const bool same_message =
            assembly.message_number == fragment.message_number && assembly.body.size() == fragment.message_size;
        const auto waits = assembly.has_shown_beginning ? patience_when_shown : patience;
        return now - assembly.begun > waits || (assembly.peer == peer && !same_message);
    });
    auto assembly = std::ranges::find(m_assemblies, peer, &Assembly::peer);

    bool is_shown = is_known;
    if (!is_known && fragment.offset == 0) {
        const Beginning beginning = read_beginning(fragment.record_header, fragment.bytes, peer, m_cookies);
        if (beginning == Beginning::refused || beginning == Beginning::cookieless) {
            // The sender may be anybody. One that is not will send its hello again, as a new message.
            if (assembly != m_assemblies.end()) m_assemblies.erase(assembly);
            if (beginning == Beginning::cookieless)
                outcome.verify_request = fragment.verify_request(m_cookies.write(peer));
            return;
        }
        is_shown = beginning == Beginning::shown;
    }

    if (assembly == m_assemblies.end()) {
        // Only a beginning whose sender is shown takes the place of another. A later piece whose beginning has given
        // way can never complete: were it to take a place, the next hello would lose its beginning in turn, and so on
        // through all the hellos of a crowd.
        const bool may_push = is_shown && fragment.offset == 0;
        std::string address = address_key(peer);
        if (!make_room(address, may_push)) return;
        assembly = m_assemblies.insert(
            m_assemblies.end(), {peer, std::move(address), now, fragment.message_number, Bytes(fragment.message_size)});
    }
    assembly->is_shown = assembly->is_shown || is_shown;
    assembly->has_shown_beginning = assembly->has_shown_beginning || (is_shown && fragment.offset == 0);

    std::ranges::copy(fragment.bytes, assembly->body.data() + fragment.offset);
    for (std::size_t position = fragment.offset; position < end; ++position) assembly->received.set(position);
    if (assembly->received.count() < fragment.message_size) return;

    outcome.hello = fragment.as_whole(assembly->body);
    m_assemblies.erase(assembly);
}

bool Hello_Assembler::make_room(const std::string& address, bool may_push) {
    if (m_assemblies.size() < capacity) return true;
    if (!may_push) return false;
    // The oldest first, so that of several hellos that may give way, the one that has waited longest does.
    const auto unshown = std::ranges::find(m_assemblies, false, &Assembly::is_shown);
    if (unshown != m_assemblies.end()) {
        m_assemblies.erase(unshown);
        return true;
    }

    std::unordered_map<std::string_view, std::size_t> counts;
    for (const Assembly& assembly : m_assemblies) ++counts[assembly.address];
    const std::size_t own = counts[address];
    std::size_t most = 0;
    for (const auto& [other, count] : counts) {
        if (other != address) most = std::max(most, count);
    }
    const bool is_own_turn = most <= own;
    m_assemblies.erase(std::ranges::find_if(m_assemblies, [&](const Assembly& assembly) {
        if (is_own_turn) return assembly.address == address;
        return assembly.address != address && counts[assembly.address] == most;
    }));
    return true;
}

bool is_client_hello(Byte_View datagram) {
    constexpr std::size_t smallest = 150;
    Byte_Reader reader(datagram);
    return datagram.size() >= smallest && read_hello_record(reader) && reader.at_end();
}

Byte_View hello_cookie(Byte_View hello) {
    Byte_Reader record(hello);
    const auto message = read_hello_record(record);
    if (!message) return {};
    constexpr std::size_t version_size = 2;
    Byte_Reader body(message->message);
    body.skip(handshake_header_size - 1 + version_size + random_size);
    body.skip(body.byte());
    const Byte_View cookie = body.take(body.byte());
    return body.ok() ? cookie : Byte_View{};
}

} // namespace com::zentravox::server::webrtc
