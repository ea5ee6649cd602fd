#pragma once

#include <cstdint>
#include <filesystem>

/// The host of the server library. It keeps three virtual servers running. The first lasts, so that whatever it
/// hoards will show; the others are restarted.
namespace com::zentravox::test::soak::host {

void start(const std::filesystem::path& files);

/// Stops the library, and checks that every client and every talk spurt was reported to have ended.
void stop();

/// Does one thing to one server.
void act();

/// Removes all clients and all channels that can be removed.
void clear();

unsigned some_port();

/// The running server that has this unique identifier, or 0.
std::uint64_t server_known_as(const std::string& identifier);

} // namespace com::zentravox::test::soak::host
