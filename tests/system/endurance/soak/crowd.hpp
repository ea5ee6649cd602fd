#pragma once

#include <filesystem>

/// The host of the client library: a few handlers that share fewer sound devices, and that any thread may pick up.
namespace com::zentravox::test::soak::crowd {

void start(const std::filesystem::path& files);

/// Stops the library under whatever the handlers are doing.
void stop();

/// Does one thing with one handler.
void act();

/// Records and plays 20 ms on every device.
void drive_devices();

/// Waits until every connected handler shows what its server has.
void check_mirrors();

/// Ends all connections and transfers, and closes the devices.
void rest();

} // namespace com::zentravox::test::soak::crowd
