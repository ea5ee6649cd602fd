// How a crowd of uploads fares at a server that reads them at its lowest rate: how each ends, and when, and whether
// the server holds every file whole. All through the public interfaces, over the loopback interface.
//
//     bench_filetransfer_crowd <clients> <uploads of each> <bytes of each> [seconds to watch]
//
// Each upload should end "file transfer complete", however long the crowd takes. Watched for less than that, the
// table shows how many are still going, and how many the server has stored something of. While it runs, it prints each
// end as it comes, and every half minute how much of the files the server holds.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/file_content.hpp"
#include "support/temp_folder.hpp"
#include "system/rig/user.hpp"

namespace {

namespace fs = std::filesystem;
using namespace com::zentravox;
using namespace std::chrono_literals;
using test::must;
using Stopwatch = std::chrono::steady_clock;

struct Ending {
    unsigned status;
    double seconds;
};

std::mutex endings_mutex;
std::map<std::pair<std::uint64_t, std::uint16_t>, Ending> endings;
Stopwatch::time_point start;

void on_status(std::uint16_t transfer, unsigned status, const char*, std::uint64_t, std::uint64_t handler) {
    const std::lock_guard lock(endings_mutex);
    const double seconds = std::chrono::duration<double>(Stopwatch::now() - start).count();
    endings[{handler, transfer}] = {status, seconds};
    std::printf("%.1f s: handler %ju, transfer %u ended 0x%04x\n", seconds, static_cast<std::uintmax_t>(handler),
                static_cast<unsigned>(transfer), status);
    std::fflush(stdout);
}

/// How the server's side of each upload ended.
std::map<unsigned, int> server_endings;

void on_server_status(const ServerLibFileTransferEvent* event) {
    const std::lock_guard lock(endings_mutex);
    ++server_endings[event->status];
}

std::size_t ended() {
    const std::lock_guard lock(endings_mutex);
    return endings.size();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s clients uploads-each bytes-each [seconds]\n", argv[0]);
        return 2;
    }
    const int clients = std::atoi(argv[1]);
    const int each = std::atoi(argv[2]);
    const std::size_t size = std::strtoull(argv[3], nullptr, 10);
    const double watch = argc > 4 ? std::atof(argv[4]) : 1e9;
    const int count = clients * each;

    const test::Temp_Folder folder;
    const fs::path local = folder / "local";
    fs::create_directory(local);
    const test::Server_Library server_library({.onFileTransferEvent = on_server_status});
    const char* loopback[] = {"127.0.0.1", nullptr};
    must(zvxserver_enableFileManager((folder / "files").c_str(), loopback, 0, UINT64_MAX, UINT64_MAX));
    const test::Client_Library client_library({.onFileTransferStatusEvent = on_status});
    const test::Server server(static_cast<unsigned>(clients) + 8, "127.0.0.1",
                              {{VIRTUALSERVER_MAX_UPLOAD_TOTAL_BANDWIDTH, 5760}});
    const fs::path remote = folder / "files" / ("virtualserver_" + std::to_string(server.id())) /
                            ("channel_" + std::to_string(server.default_channel()));

    std::vector<std::unique_ptr<test::User>> users;
    for (int client = 0; client < clients; ++client)
        users.push_back(std::make_unique<test::User>("user" + std::to_string(client), server));
    std::vector<std::string> names;
    start = Stopwatch::now();
    for (int client = 0; client < clients; ++client) {
        for (int number = 0; number < each; ++number) {
            const std::string name = "file" + std::to_string(client) + "_" + std::to_string(number);
            test::write_file(local / name, test::file_content(size));
            names.push_back(name);
            std::uint16_t id = 0;
            must(zvxclient_sendFile(users[client]->handler(), users[client]->channel(), "", name.c_str(), 0, 0,
                                    local.c_str(), &id, nullptr));
        }
    }
    // Every half minute, a line of progress: how many have ended, and how much of the files the server holds.
    auto next_report = Stopwatch::now() + 30s;
    while (ended() < static_cast<std::size_t>(count) &&
           std::chrono::duration<double>(Stopwatch::now() - start).count() < watch) {
        std::this_thread::sleep_for(200ms);
        if (Stopwatch::now() < next_report) continue;
        next_report += 30s;
        std::uintmax_t held = 0, least = UINTMAX_MAX, most = 0;
        for (const std::string& name : names) {
            std::error_code missing;
            const std::uintmax_t stored = fs::file_size(remote / name, missing);
            const std::uintmax_t bytes = missing ? 0 : stored;
            held += bytes;
            least = std::min(least, bytes);
            most = std::max(most, bytes);
        }
        std::printf("%.0f s: %zu ended; the server holds %ju bytes, %ju to %ju of each\n",
                    std::chrono::duration<double>(Stopwatch::now() - start).count(), ended(), held, least, most);
        std::fflush(stdout);
    }
    const double watched = std::chrono::duration<double>(Stopwatch::now() - start).count();
    // The server's word of an end comes a moment after the client's.
    const auto server_ended = [] {
        const std::lock_guard lock(endings_mutex);
        int number = 0;
        for (const auto& [status, count] : server_endings) number += count;
        return static_cast<std::size_t>(number);
    };
    for (const auto late = Stopwatch::now() + 5s; server_ended() < ended() && Stopwatch::now() < late;)
        std::this_thread::sleep_for(100ms);

    std::map<unsigned, std::pair<int, double>> by_status; // Count and the time of the first.
    double last = 0;
    {
        const std::lock_guard lock(endings_mutex);
        for (const auto& [transfer, ending] : endings) {
            auto& [number, first] = by_status[ending.status];
            first = number++ == 0 ? ending.seconds : std::min(first, ending.seconds);
            last = std::max(last, ending.seconds);
        }
    }
    int intact = 0, started = 0;
    for (std::size_t index = 0; index < names.size(); ++index) {
        std::error_code missing;
        const std::uintmax_t stored = fs::file_size(remote / names[index], missing);
        started += !missing && stored > 0;
        intact += !missing && test::read_file(remote / names[index]) == test::file_content(size);
    }

    std::printf("%d uploads of %zu bytes from %d clients, server at 5760 B/s, watched %.1f s\n", count, size, clients,
                watched);
    for (const auto& [status, row] : by_status) {
        std::printf("  ended 0x%04x: %d, the first at %.1f s\n", status, row.first, row.second);
    }
    {
        const std::lock_guard lock(endings_mutex);
        for (const auto& [status, number] : server_endings) std::printf("  at the server 0x%04x: %d\n", status, number);
    }
    std::printf("  still going: %zu\n  the last end at %.1f s\n  stored something of: %d\n  stored whole: %d\n",
                static_cast<std::size_t>(count) - ended(), last, started, intact);
    users.clear();
    return 0;
}
