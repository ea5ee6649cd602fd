#include "system/endurance/soak/host.hpp"

#include <mutex>
#include <set>
#include <utility>

#include "system/endurance/soak/chance.hpp"
#include "system/endurance/soak/record.hpp"
#include "system/rig/calls.hpp"
#include "system/rig/free_port.hpp"

namespace com::zentravox::test::soak::host {
namespace {

struct Place {
    Relaxed<std::uint64_t> server; ///< 0 during a restart.
    Relaxed<unsigned> port;
    std::string key_pair;
};

std::array<Place, 3> places;

/// Checks that what one callback begins for a client, another ends.
class Pairing {
public:
    Pairing(const char* what, std::size_t most_at_once) : m_what(what), m_most_at_once(most_at_once) {}

    void begin(std::uint64_t server, std::uint16_t client) {
        const std::lock_guard lock(m_mutex);
        if (m_open.count({server, client}) == m_most_at_once) fail(m_what + " began once too often");
        m_open.emplace(server, client);
    }

    void end(std::uint64_t server, std::uint16_t client) {
        const std::lock_guard lock(m_mutex);
        if (!m_open.extract({server, client})) fail(m_what + " ended that had not begun");
    }

    void expect_all_ended() {
        const std::lock_guard lock(m_mutex);
        if (!m_open.empty()) fail(m_what + " never ended");
    }

private:
    const std::string m_what;
    const std::size_t m_most_at_once;
    std::mutex m_mutex;
    std::multiset<std::pair<std::uint64_t, std::uint16_t>> m_open;
};

Pairing visits("a visit", 1);
Pairing spurts("a talk spurt", 2); ///< A voice and a whisper.

/// On the old port if that is free. It is not yet when a callback has stopped the old server.
void open(Place& place) {
    constexpr unsigned max_clients = 64;
    constexpr int attempts = 20;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const unsigned port = attempt == 0 && place.port ? place.port : free_udp_port();
        std::uint64_t server = 0;
        if (zvxserver_createVirtualServer(port, "127.0.0.1", "Soak", place.key_pair.c_str(), max_clients, &server))
            continue;
        place.port = port;
        place.server = server;
        return;
    }
}

std::uint16_t some_client(std::uint64_t server) {
    return some_id<zvxserver_freeMemory>(zvxserver_getClientList, server);
}

std::uint64_t some_channel(std::uint64_t server) {
    return some_id<zvxserver_freeMemory>(zvxserver_getChannelList, server);
}

void restart(std::uint64_t server) {
    for (Place& place : std::span(places).subspan(1)) {
        if (place.server != server) continue;
        const std::uint64_t taken = place.server.exchange(0);
        if (!taken) return;
        zvxserver_stopVirtualServer(taken);
        open(place);
        ++restarts;
    }
}

void kick(std::uint64_t server) {
    const auto client = some_client(server);
    if (client && zvxserver_clientsKickFromServer(server, only(client).data(), "Out", 1) == ERROR_ok) ++kicks;
}

void move_client(std::uint64_t server) {
    zvxserver_clientMove(server, some_channel(server), only(some_client(server)).data());
}

void edit_client(std::uint64_t server) {
    const auto client = some_client(server);
    zvxserver_setClientVariableAsString(server, client, CLIENT_META_DATA, some_text().c_str());
    zvxserver_flushClientVariable(server, client);
}

void set_whisper_list(std::uint64_t server) {
    const bool clear = one_in(2);
    zvxserver_setClientWhisperList(server, some_client(server), clear ? nullptr : only(some_channel(server)).data(),
                                   clear ? nullptr : only(some_client(server)).data());
}

void create_channel(std::uint64_t server) {
    std::uint64_t channel = 0;
    zvxserver_setChannelVariableAsString(server, 0, CHANNEL_NAME, some_name().c_str());
    zvxserver_setChannelVariableAsInt(server, 0, CHANNEL_FLAG_PERMANENT, !one_in(4));
    zvxserver_flushChannelCreation(server, one_in(2) ? some_channel(server) : 0, &channel);
}

void edit_channel(std::uint64_t server) {
    const auto channel = some_channel(server);
    const std::pair<ChannelProperty, std::string> changes[]{
        {CHANNEL_NAME, some_name()},
        {CHANNEL_DESCRIPTION, some_text()},
        {CHANNEL_CODEC, std::to_string(roll(CODEC_OPUS_MUSIC + 1))},
        {CHANNEL_CODEC_QUALITY, std::to_string(roll(11))},
        {CHANNEL_CODEC_IS_UNENCRYPTED, std::to_string(roll(2))},
        {CHANNEL_FLAG_PERMANENT, std::to_string(roll(2))},
        {CHANNEL_FLAG_DEFAULT, "1"},
        {CHANNEL_ORDER, std::to_string(some_channel(server))},
    };
    const auto& [property, value] = one_of(changes);
    zvxserver_setChannelVariableAsString(server, channel, property, value.c_str());
    if (zvxserver_flushChannelVariable(server, channel) == ERROR_ok) ++edits;
}

void move_channel(std::uint64_t server) {
    zvxserver_channelMove(server, some_channel(server), one_in(2) ? some_channel(server) : 0, 0);
}

void delete_channel(std::uint64_t server) {
    zvxserver_channelDelete(server, some_channel(server), !one_in(4));
}

void edit_server(std::uint64_t server) {
    zvxserver_setVirtualServerVariableAsString(server, VIRTUALSERVER_NAME, some_name().c_str());
    zvxserver_setVirtualServerVariableAsInt(server, VIRTUALSERVER_CODEC_ENCRYPTION_MODE, static_cast<int>(roll(3)));
    zvxserver_flushVirtualServerVariable(server);
}

void read_figures(std::uint64_t server) {
    std::uint64_t value = 0;
    zvxserver_getVirtualServerConnectionVariableAsUInt64(server, CONNECTION_BYTES_SENT_TOTAL, &value);
    zvxserver_getVirtualServerVariableAsUInt64(server, VIRTUALSERVER_UPTIME, &value);
    zvxserver_getClientVariableAsUInt64(server, some_client(server), CLIENT_FLAG_TALKING, &value);
}

constexpr Action actions[]{
    {2, restart},         {3, kick},          {30, move_client},  {15, edit_client},    {5, set_whisper_list},
    {15, create_channel}, {30, edit_channel}, {15, move_channel}, {30, delete_channel}, {5, edit_server},
    {50, read_figures},
};

/// Acts from within a callback, and sometimes again from within the callbacks that this causes.
void meddle(std::uint64_t server, unsigned rarity = 8) {
    thread_local int depth = 0;
    thread_local std::uint64_t own_server = 0;
    // The callbacks of a server that this thread is creating come under the lock of another.
    if (depth == 3 || (depth > 0 && server != own_server) || !one_in(rarity)) return;
    own_server = server;
    ++depth;
    while_storming([=] { do_one_of(actions, server); });
    --depth;
}

ServerLibFunctions callbacks() {
    const auto event = [](std::uint64_t server, auto...) { meddle(server); };
    const auto question = [](std::uint64_t server, auto...) -> unsigned {
        meddle(server);
        return storming && one_in(30) ? ERROR_permission_error : ERROR_ok;
    };
    return {
        .onVoiceDataEvent = [](std::uint64_t server, auto...) { meddle(server, 100); },
        .onClientStartTalkingEvent =
            [](std::uint64_t server, std::uint16_t client) {
                spurts.begin(server, client);
                meddle(server);
            },
        .onClientStopTalkingEvent =
            [](std::uint64_t server, std::uint16_t client) {
                spurts.end(server, client);
                meddle(server);
            },
        .onClientConnectedEvent =
            [](std::uint64_t server, std::uint16_t client, std::uint64_t, unsigned*) {
                visits.begin(server, client);
                meddle(server, 2);
            },
        .onClientDisconnectedEvent =
            [](std::uint64_t server, std::uint16_t client, std::uint64_t) {
                visits.end(server, client);
                meddle(server, 2);
            },
        .onClientMovedEvent = event,
        .onChannelCreatedEvent = event,
        .onChannelEditedEvent = event,
        .onChannelDeletedEvent = event,
        .onServerTextMessageEvent = event,
        .onChannelTextMessageEvent = event,
        .onUserLoggingMessageEvent = show_errors,
        .onIncomingPacketEvent =
            [](char**, unsigned* size) {
                if (storming && one_in(100)) *size = 0;
            },
        .onFileTransferEvent = [](auto) {},
        .onPermClientCanConnect = question,
        .onPermClientCanGetChannelDescription = question,
        .onPermClientUpdate = question,
        .onPermClientKickFromChannel = question,
        .onPermClientKickFromServer = question,
        .onPermClientMove = question,
        .onPermChannelMove = question,
        .onPermSendTextMessage = question,
        .onPermServerRequestConnectionInfo = question,
        .onPermSendConnectionInfo = question,
        .onPermChannelCreate = question,
        .onPermChannelEdit = question,
        .onPermChannelDelete = question,
        .onPermChannelSubscribe = question,
        .permFileTransferInitUpload = question,
        .permFileTransferInitDownload = question,
        .permFileTransferGetFileInfo = question,
        .permFileTransferGetFileList = question,
        .permFileTransferDeleteFile = question,
        .permFileTransferCreateDirectory = question,
        .permFileTransferRenameFile = question,
        .onTransformFilePath = [](std::uint64_t server, auto...) { return meddle(server), unsigned{ERROR_ok}; },
        .onServerPasswordCheck = question,
        .onChannelPasswordCheck = question,
    };
}

} // namespace

void start(const std::filesystem::path& files) {
    const ServerLibFunctions table = callbacks();
    must(zvxserver_initServerLib(&table, LOG_SINK_CALLBACK, nullptr));
    const char* loopback[] = {"127.0.0.1", nullptr};
    must(zvxserver_enableFileManager(files.c_str(), loopback, 0, UINT64_MAX, UINT64_MAX));
    for (Place& place : places) {
        open(place);
        place.key_pair = from_server(zvxserver_getVirtualServerKeyPair, std::uint64_t{place.server});
    }
}

void stop() {
    must(zvxserver_destroyServerLib());
    visits.expect_all_ended();
    spurts.expect_all_ended();
}

void act() {
    do_one_of(actions, one_of(places).server);
}

void clear() {
    for (const Place& place : places) {
        const std::uint64_t server = place.server;
        while (const auto client = some_client(server))
            zvxserver_clientsKickFromServer(server, only(client).data(), nullptr, 0);
        for (const auto channel : from_server(zvxserver_getChannelList, server))
            zvxserver_channelDelete(server, channel, 1);
    }
}

unsigned some_port() {
    return one_of(places).port;
}

std::uint64_t server_known_as(const std::string& identifier) {
    for (const auto server : from_server(zvxserver_getVirtualServerList)) {
        if (from_server(zvxserver_getVirtualServerVariableAsString, server, VIRTUALSERVER_UNIQUE_IDENTIFIER) ==
            identifier)
            return server;
    }
    return 0;
}

} // namespace com::zentravox::test::soak::host
