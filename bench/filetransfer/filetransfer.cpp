// How well a speed limit holds at each level, and how fast a transfer is without one. All through the public
// interfaces, over the loopback interface and by the wall clock.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

#include "support/report.hpp"
#include "support/tcp_peer.hpp"
#include "system/rig/file_serving_system.hpp"

namespace {

namespace fs = std::filesystem;
using namespace com::zentravox;
using namespace std::chrono_literals;
using test::must;
using System = test::File_Serving_System;
using Stopwatch = std::chrono::steady_clock;

constexpr std::uint64_t megabyte = 1'000'000;
// The limits set through all five levels use this one value, and the reports compare the measured
// speeds with it.
constexpr std::uint64_t limit = megabyte;
constexpr std::uint64_t no_limit = UINT64_MAX;
// At the limit of 1 MB/s the whole file would take 256 s, so a limited transfer is still far from
// its end when steady_speed has finished measuring after about 5 s.
constexpr std::uint64_t file_size = 256 * megabyte;
constexpr std::size_t piece_size = 16384;

enum class Direction { upload, download };

double seconds_since(Stopwatch::time_point start) {
    return std::chrono::duration<double>(Stopwatch::now() - start).count();
}

std::string as_speed(double bytes_per_second) {
    return bench::quantity(bytes_per_second / megabyte, "MB/s");
}

/// One transfer of a large file, between a user's folder and that of a channel.
struct Transfer {
    // Source and target swap folders with the direction, but both are called "file", the name that
    // begin passes on.
    Transfer(Direction way, const fs::path& local, const fs::path& remote)
        : direction(way),
          source((way == Direction::upload ? local : remote) / "file"),
          target((way == Direction::upload ? remote : local) / "file") {
        // resize_file needs a file that exists, so an empty one is written first. The bytes it is
        // extended by read as zeros.
        test::write_file(source, "");
        fs::resize_file(source, file_size);
    }

    std::uint16_t begin(const System& system, const test::User& user) const {
        return system.begin(direction == Direction::upload ? zvxclient_sendFile : zvxclient_requestFile, user, "/file");
    }

    /// As the file grows at the receiver, once all buffers have filled.
    double steady_speed() const {
        // The target has to exist by the end of this pause, since fs::file_size throws on a
        // missing file. The pause also keeps the first burst out of the figure.
        std::this_thread::sleep_for(2s);
        const auto start = Stopwatch::now();
        const std::uint64_t before = fs::file_size(target);
        std::this_thread::sleep_for(3s);
        // Only the growth since the second reading counts, divided by the time that really passed
        // and not by the nominal 3 s: 3,000,000 bytes more after 3.0 s give 1,000,000 B/s.
        return static_cast<double>(fs::file_size(target) - before) / seconds_since(start);
    }

    Direction direction;
    fs::path source;
    fs::path target;
};

/// @param set_limit  Gets the handler's ID and the transfer's.
double limited_by_client(Direction direction, const std::function<unsigned(std::uint64_t, std::uint16_t)>& set_limit) {
    const System system;
    const Transfer transfer(direction, system.local, system.remote);
    // The transfer begins while the arguments are evaluated, so the limit is set on one that
    // already has an ID. What it moves before that falls into the pause of steady_speed.
    must(set_limit(system.ann.handler(), transfer.begin(system, system.ann)));
    return transfer.steady_speed();
}

double limited_by_transfer(Direction direction) {
    return limited_by_client(
        direction, [](std::uint64_t, std::uint16_t id) { return zvxclient_setTransferSpeedLimit(id, limit); });
}

double limited_by_handler(Direction direction) {
    const auto set = direction == Direction::upload ? zvxclient_setServerConnectionHandlerSpeedLimitUp
                                                    : zvxclient_setServerConnectionHandlerSpeedLimitDown;
    return limited_by_client(direction, [&](std::uint64_t handler, std::uint16_t) { return set(handler, limit); });
}

double limited_by_client_library(Direction direction) {
    const auto set =
        direction == Direction::upload ? zvxclient_setInstanceSpeedLimitUp : zvxclient_setInstanceSpeedLimitDown;
    return limited_by_client(direction, [&](std::uint64_t, std::uint16_t) { return set(limit); });
}

/// A virtual server takes its limits only when it starts.
std::uint64_t create_limited_server(unsigned port, VirtualServerProperty property) {
    ZVXVirtualServerCreationParams* params = nullptr;
    ZVXPropertySet* properties = nullptr;
    must(zvxserver_makeVirtualServerCreationParams(&params));
    must(zvxserver_setVirtualServerCreationParams(params, port, "127.0.0.1", "", 1, 0, 0));
    // The property set is obtained from the creation parameters, so the limit has to go in before
    // the server is created from them, and before they are freed.
    must(zvxserver_getVirtualServerCreationParamsVariables(params, &properties));
    must(zvxserver_setVariableAsUInt64(properties, property, limit));
    const std::uint64_t id = test::from_server(zvxserver_createVirtualServer2, params, 0);
    zvxserver_freeMemory(params);
    return id;
}

double limited_by_virtual_server(Direction direction) {
    const System system;
    const unsigned port = test::free_udp_port();
    const std::uint64_t server =
        create_limited_server(port, direction == Direction::upload ? VIRTUALSERVER_MAX_UPLOAD_TOTAL_BANDWIDTH
                                                                   : VIRTUALSERVER_MAX_DOWNLOAD_TOTAL_BANDWIDTH);
    const test::User bob("Bob");
    must(zvxclient_startConnection(bob.handler(), bob.identity().c_str(), "127.0.0.1", port, "Bob", nullptr, "", ""));
    // The channel that Bob lands in names the server's folder for the file, so the connection must
    // be established before the Transfer below is built.
    bob.await("onConnectStatusChangeEvent", {STATUS_CONNECTION_ESTABLISHED});

    const Transfer transfer(direction, system.local, system.folder_of(server, bob.channel()));
    // The ID is not needed here, because the limit was in place before the transfer began.
    transfer.begin(system, bob);
    return transfer.steady_speed();
}

double limited_by_server_library(Direction direction) {
    // The upload limit comes first in the pair. The other direction stays at no_limit, so just the
    // one under test is held back.
    const System system(
        {}, direction == Direction::upload ? System::Limits{limit, no_limit} : System::Limits{no_limit, limit});
    const Transfer transfer(direction, system.local, system.remote);
    transfer.begin(system, system.ann);
    return transfer.steady_speed();
}

void copy_plainly(const Transfer& transfer) {
    // Listening starts before the sender thread does, so that there is a port to connect to. The
    // thread uses the listener and is declared after it, so it is joined before the listener goes
    // away.
    const auto listener = test::Tcp_Peer::listening();
    const std::jthread sender([&] {
        const auto peer = test::Tcp_Peer::connect_to(listener.port());
        std::ifstream file(transfer.source, std::ios::binary);
        std::string piece(piece_size, '\0');
        // gcount gives what was really read, so a short last piece would be sent at its true
        // length. The 256,000,000 bytes make exactly 15,625 full pieces; the read after them
        // yields 0 and ends the loop.
        while (const auto count = file.read(piece.data(), piece_size).gcount())
            peer.send({piece.data(), static_cast<std::size_t>(count)});
    });
    const auto peer = listener.accept();
    std::ofstream file(transfer.target, std::ios::binary);
    // An empty piece ends the loop. The output file is closed on return, which writes out its
    // buffer before speed_of asks for the size.
    for (std::string piece; !(piece = peer.receive(piece_size)).empty();) file << piece;
}

double speed_of(const Transfer& transfer, const std::function<void()>& copy) {
    // Removes what the round before left; in the first round there is nothing to remove, which is
    // no error.
    fs::remove(transfer.target);
    const auto start = Stopwatch::now();
    copy();
    // The size is read from the target, so a copy that stopped short counts with just the bytes
    // that arrived.
    return static_cast<double>(fs::file_size(transfer.target)) / seconds_since(start);
}

void report_unlimited(Direction direction, const std::string& name) {
    constexpr int rounds = 5;
    const System system;
    const Transfer transfer(direction, system.local, system.remote);
    double ours = 0;
    double plain = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each way keeps its best round, so one slowed by other load on the machine does not lower
        // the figure. The two alternate over the same file and folders.
        ours = std::max(ours, speed_of(transfer, [&] { system.ending(transfer.begin(system, system.ann)); }));
        plain = std::max(plain, speed_of(transfer, [&] { copy_plainly(transfer); }));
    }
    // The plain copy sets the scale, so the goal moves with the machine: if it reaches 500 MB/s,
    // the library has to reach 100 MB/s.
    bench::report({"File " + name + " without a limit", as_speed(ours),
                   as_speed(plain) + ", blocking copy in 16 KiB pieces", "at least a fifth", ours >= plain / 5});
}

} // namespace

int main() {
    // Each function sets up its own system, limits the given direction at its level and returns
    // bytes per second.
    const std::pair<const char*, double (*)(Direction)> levels[] = {
        {"transfer", limited_by_transfer},
        {"handler", limited_by_handler},
        {"client library", limited_by_client_library},
        {"virtual server", limited_by_virtual_server},
        {"server library", limited_by_server_library},
    };
    for (const Direction direction : {Direction::upload, Direction::download}) {
        const std::string name = direction == Direction::upload ? "upload" : "download";
        report_unlimited(direction, name);
        for (const auto& [level, measure] : levels) {
            const double speed = measure(direction);
            // The deviation counts both ways: 0.93 MB/s is 0.07 off and passes, while 1.12 MB/s is
            // 0.12 off and fails. A transfer that is too slow fails as one that exceeds the limit
            // does.
            bench::report({"File " + name + " limited by its " + level, as_speed(speed), "", "1 MB/s within 10%",
                           std::abs(speed / limit - 1) <= 0.1});
        }
    }
}
