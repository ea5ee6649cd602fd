#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/bytes.hpp"
#include "base/role.hpp"

// INIT packets: the exchange in clear by which a client earns a connection. After the header, whose tag field holds
// the magic:
//
//   client to server:  version (4)  step (1)  step data
//   server to client:               step (1)  step data, or an error code (4)

namespace com::zentravox {

enum class Init_Step : std::uint8_t {
    get_cookie = 0,
    set_cookie = 1,
    get_puzzle = 2,
    set_puzzle = 3,
    solve_puzzle = 4,
    set_harder_puzzle = 5,
    restart = 127,
    unknown = 255,
};

namespace init {

inline constexpr std::string_view magic = "ZVXINSDK";
inline constexpr std::uint16_t packet_id = 101;

/// A version travels as the seconds since this date, the start of 2013.
inline constexpr std::uint64_t version_epoch = 1356998400;

/// The version that is newer than any other, and how it travels.
inline constexpr std::uint64_t newest_version = 5680278000;
inline constexpr std::uint32_t newest_version_on_wire = 1;

inline constexpr std::size_t cookie_request_size = 16;
inline constexpr std::size_t cookie_size = 20;

/// What may follow a cookie: the marker, then the server's set of ciphers.
inline constexpr std::size_t cipher_offer_size = 3;
inline constexpr std::uint8_t cipher_offer_marker = 1;

/// A puzzle is x, n, the level (4), and 100 bytes that the client only returns.
inline constexpr std::size_t puzzle_number_size = 64;
inline constexpr std::size_t puzzle_size = 232;
inline constexpr std::size_t solved_puzzle_size = puzzle_size + puzzle_number_size;

constexpr std::size_t step_offset(Role sender) {
    return sender == Role::client ? 17 : 11;
}

/// The step of a datagram that is long enough to have one.
Init_Step step_of(Byte_View datagram, Role sender);

/// Whether a datagram has the magic, a step that this sender may send, and that step's size.
bool is_valid(Byte_View datagram, Role sender);

} // namespace init

} // namespace com::zentravox
