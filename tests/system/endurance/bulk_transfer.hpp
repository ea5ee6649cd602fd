#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "system/rig/server.hpp"
#include "system/rig/user.hpp"

namespace com::zentravox::test {

/// Printable and random, so that compression leaves most of it.
std::string incompressible_text(std::size_t size, unsigned seed);

/// A bulk of command data that a server's host sends to a client, while the client talks.
struct Bulk_Transfer {
    std::size_t part_size;                         ///< Of each part: one meta data, set and flushed.
    int parts = 1;                                 ///< Queued at once, one behind the other.
    std::chrono::milliseconds between_texts{1000}; ///< The client's, to the server, while the data is under way.
    std::chrono::seconds patience{60};             ///< The most that the data may take.
};

struct Bulk_Outcome {
    std::chrono::duration<double> took{}; ///< Until the client had all of it, or until the waiting ended.
    bool arrived = false;
    bool stayed_connected = true;
    int texts = 0;                                ///< Those that the client sent.
    std::vector<std::string> taken;               ///< The texts in the order in which the server's host heard them.
    std::chrono::duration<double> longest_wait{}; ///< Of a text, from its sending until the server's host heard it.

    static std::string text(int number) { return "text " + std::to_string(number); }
};

/// Returns when the client has all the data, has lost its connection, or the patience has run out; and after that
/// when the server's host has heard each text, or 10 s have passed.
Bulk_Outcome transfer_bulk(const Server& server, const User& user, const Bulk_Transfer& transfer);

} // namespace com::zentravox::test
