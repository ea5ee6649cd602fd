#include "system/endurance/soak/crowd.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "support/file_content.hpp"
#include "support/temp_folder.hpp"
#include "support/wait.hpp"
#include "support/wave_bytes.hpp"
#include "system/endurance/soak/chance.hpp"
#include "system/endurance/soak/host.hpp"
#include "system/endurance/soak/record.hpp"
#include "system/endurance/tree_view.hpp"
#include "system/rig/calls.hpp"

namespace com::zentravox::test::soak::crowd {
namespace {

constexpr int rate = 48000;
constexpr const char* devices[]{"first", "second", "third"};
constexpr std::pair<const char*, std::size_t> files[]{{"/empty", 0}, {"/small", 1000}, {"/large", 400'000}};

std::array<Relaxed<std::uint64_t>, 9> handlers;
std::array<std::string, 6> identities;
std::filesystem::path folder;
Relaxed<std::uint16_t> latest_transfer;

int status_of(std::uint64_t handler) {
    int status = STATUS_DISCONNECTED;
    zvxclient_getConnectionStatus(handler, &status);
    return status;
}

std::uint16_t own_client(std::uint64_t handler) {
    std::uint16_t client = 0;
    zvxclient_getClientID(handler, &client);
    return client;
}

std::uint64_t own_channel(std::uint64_t handler) {
    std::uint64_t channel = 0;
    zvxclient_getChannelOfClient(handler, own_client(handler), &channel);
    return channel;
}

std::uint16_t some_client(std::uint64_t handler) {
    return some_id<zvxclient_freeMemory>(zvxclient_getClientList, handler);
}

std::uint64_t some_channel(std::uint64_t handler) {
    return some_id<zvxclient_freeMemory>(zvxclient_getChannelList, handler);
}

void open_devices(std::uint64_t handler) {
    zvxclient_openPlaybackDevice(handler, "custom", one_of(devices));
    zvxclient_openCaptureDevice(handler, "custom", one_of(devices));
    zvxclient_activateCaptureDevice(handler);
}

void close_device(std::uint64_t handler) {
    const std::array ways{zvxclient_closeCaptureDevice, zvxclient_closePlaybackDevice,
                          zvxclient_initiateGracefulPlaybackShutdown};
    one_of(ways)(handler);
}

void join(std::uint64_t handler) {
    zvxclient_startConnection(handler, one_of(identities).c_str(), one_in(8) ? "localhost" : "127.0.0.1",
                              host::some_port(), some_name().c_str(), nullptr, "", "");
}

void leave(std::uint64_t handler) {
    zvxclient_stopConnection(handler, "Goodbye");
}

/// Without a word to the server. A new handler takes its place.
void vanish(std::uint64_t handler) {
    for (auto& place : handlers) {
        std::uint64_t successor = 0;
        if (place != handler || zvxclient_spawnNewServerConnectionHandler(0, &successor)) continue;
        zvxclient_destroyServerConnectionHandler(place.exchange(successor));
        ++vanishings;
    }
}

void move(std::uint64_t handler) {
    const auto client = one_in(4) ? some_client(handler) : own_client(handler);
    zvxclient_requestClientMove(handler, only(client).data(), some_channel(handler), "", "move");
}

void kick(std::uint64_t handler) {
    const auto request = one_in(8) ? zvxclient_requestClientKickFromServer : zvxclient_requestClientKickFromChannel;
    request(handler, only(some_client(handler)).data(), "Out", nullptr);
}

void write(std::uint64_t handler) {
    const std::string text = some_text();
    zvxclient_requestSendPrivateTextMsg(handler, text.c_str(), some_client(handler), nullptr);
    zvxclient_requestSendChannelTextMsg(handler, text.c_str(), 0, nullptr);
    zvxclient_requestSendServerTextMsg(handler, text.c_str(), "text");
}

void edit_self(std::uint64_t handler) {
    const std::string rarely = one_in(4) ? "1" : "0";
    const std::pair<ClientProperty, std::string> changes[]{
        {CLIENT_NICKNAME, some_name()}, {CLIENT_META_DATA, some_text()},    {CLIENT_INPUT_MUTED, rarely},
        {CLIENT_OUTPUT_MUTED, rarely},  {CLIENT_INPUT_DEACTIVATED, rarely},
    };
    const auto& [property, value] = one_of(changes);
    zvxclient_setClientSelfVariableAsString(handler, property, value.c_str());
    zvxclient_flushClientSelfUpdates(handler, nullptr);
}

void change_channels(std::uint64_t handler) {
    const auto channel = some_channel(handler);
    switch (roll(4)) {
        case 0:
            zvxclient_setChannelVariableAsString(handler, 0, CHANNEL_NAME, some_name().c_str());
            zvxclient_flushChannelCreation(handler, one_in(2) ? channel : 0, nullptr);
            break;
        case 1:
            zvxclient_setChannelVariableAsString(handler, channel, CHANNEL_TOPIC, some_name().c_str());
            zvxclient_flushChannelUpdates(handler, channel, nullptr);
            break;
        case 2: zvxclient_requestChannelMove(handler, channel, some_channel(handler), 0, nullptr); break;
        default: zvxclient_requestChannelDelete(handler, channel, one_in(2), nullptr);
    }
}

void subscribe(std::uint64_t handler) {
    const std::array to_one{zvxclient_requestChannelSubscribe, zvxclient_requestChannelUnsubscribe};
    const std::array to_all{zvxclient_requestChannelSubscribeAll, zvxclient_requestChannelUnsubscribeAll};
    if (one_in(3)) one_of(to_all)(handler, nullptr);
    one_of(to_one)(handler, only(some_channel(handler)).data(), nullptr);
}

void mute(std::uint64_t handler) {
    const auto request = one_in(4) ? zvxclient_requestMuteClients : zvxclient_requestUnmuteClients;
    request(handler, only(some_client(handler)).data(), nullptr);
}

void whisper(std::uint64_t handler) {
    const bool clear = one_in(2);
    zvxclient_allowWhispersFrom(handler, some_client(handler));
    zvxclient_requestClientSetWhisperList(handler, 0, clear ? nullptr : only(some_channel(handler)).data(),
                                          clear ? nullptr : only(some_client(handler)).data(), nullptr);
}

void ask(std::uint64_t handler) {
    const auto client = some_client(handler);
    double ping = 0;
    zvxclient_requestConnectionInfo(handler, client, nullptr);
    zvxclient_requestClientVariables(handler, client, nullptr);
    zvxclient_requestChannelDescription(handler, some_channel(handler), nullptr);
    zvxclient_requestServerConnectionInfo(handler, nullptr);
    zvxclient_getConnectionVariableAsDouble(handler, client, CONNECTION_PING, &ping);
}

void adjust_sound(std::uint64_t handler) {
    constexpr const char* stages[]{"vad", "agc", "denoise", "aec"};
    const ZVX_VECTOR position{static_cast<float>(roll(5)), 0, 1};
    const auto client = some_client(handler);
    int drops = 0;
    zvxclient_setPreProcessorConfigValue(handler, one_of(stages), one_in(4) ? "true" : "false");
    zvxclient_setPlaybackConfigValue(handler, "comfort_noise_enabled", one_in(2) ? "true" : "false");
    zvxclient_setLocalTestMode(handler, one_in(6) ? LOCAL_TEST_LOOPBACK_AND_SEND : LOCAL_TEST_OFF);
    zvxclient_channelset3DAttributes(handler, client, &position);
    zvxclient_setClientVolumeModifier(handler, client, -static_cast<float>(roll(6)));
    zvxclient_getJitterBufferValueAsInt(handler, client, "requested_drops", &drops);
}

void play_wave(std::uint64_t handler) {
    std::uint64_t wave = 0;
    zvxclient_playWaveFileHandle(handler, (folder / "beep.wav").c_str(), 0, &wave);
    if (one_in(2)) zvxclient_closeWaveFileHandle(handler, wave - roll(2));
}

void transfer(std::uint64_t handler) {
    const bool upload = one_in(2);
    const bool resume = one_in(5);
    std::uint16_t id = 0;
    (upload ? zvxclient_sendFile : zvxclient_requestFile)(handler, own_channel(handler), "", one_of(files).first,
                                                          !resume, resume, (folder / (upload ? "out" : "in")).c_str(),
                                                          &id, nullptr);
    if (one_in(3)) zvxclient_setTransferSpeedLimit(id, 500'000);
    if (one_in(6)) zvxclient_haltTransfer(handler, one_in(2) ? id : latest_transfer, one_in(2), nullptr);
    latest_transfer = id;
}

void manage_files(std::uint64_t handler) {
    const auto channel = own_channel(handler);
    const char* names[]{one_of(files).first, nullptr};
    float speed = 0;
    zvxclient_getCurrentTransferSpeed(latest_transfer, &speed);
    switch (roll(4)) {
        case 0: zvxclient_requestFileList(handler, channel, "", "/", nullptr); break;
        case 1: zvxclient_requestFileInfo(handler, channel, "", names[0], nullptr); break;
        case 2: zvxclient_requestDeleteFile(handler, channel, "", names, nullptr); break;
        default:
            zvxclient_requestRenameFile(handler, channel, "", some_channel(handler), "", names[0], names[0], nullptr);
    }
}

constexpr Action actions[]{
    {2, leave},      {2, vanish},           {30, move},        {5, kick},          {15, write},
    {20, edit_self}, {20, change_channels}, {15, subscribe},   {5, mute},          {10, whisper},
    {10, ask},       {25, open_devices},    {5, close_device}, {10, adjust_sound}, {5, play_wave},
    {20, transfer},  {10, manage_files},
};

void act_with(std::uint64_t handler) {
    if (status_of(handler) == STATUS_DISCONNECTED && one_in(4)) return join(handler);
    do_one_of(actions, handler);
}

void meddle(std::uint64_t handler, unsigned rarity = 30) {
    if (one_in(rarity)) while_storming([=] { act_with(handler); });
}

bool exists(std::uint64_t handler) {
    int status = 0;
    return zvxclient_getConnectionStatus(handler, &status) == ERROR_ok;
}

/// A connection goes forward one step at a time, and ends once: never because one side did not understand the other.
/// A client that leaves while its server stops, or whose goodbye the server is too busy to answer in time, ends
/// canceled: its goodbye went unacknowledged.
void on_status(std::uint64_t handler, int status, unsigned error) {
    static std::map<std::uint64_t, int> statuses;
    constexpr unsigned sound_endings[]{ERROR_ok, ERROR_server_is_shutting_down, ERROR_connection_lost,
                                       ERROR_failed_connection_initialization, ERROR_canceled};
    if (!std::ranges::count(sound_endings, error)) fail("a connection ended with error " + std::to_string(error));

    const int before = std::exchange(statuses[handler], status);
    const bool is_in_order = status == STATUS_DISCONNECTED ? before != status : status == before + 1;
    if (!is_in_order && exists(handler)) {
        fail("status " + std::to_string(status) + " followed " + std::to_string(before));
    }
    std::erase_if(statuses, [](const auto& entry) { return !exists(entry.first); });
    if (status == STATUS_CONNECTION_ESTABLISHED) ++logins;
    if (status == STATUS_CONNECTED) while_storming([=] { open_devices(handler); });
    meddle(handler, 3);
}

ClientUIFunctions callbacks() {
    const auto event = [](std::uint64_t handler, auto...) { meddle(handler); };
    const auto sound = [](std::uint64_t handler, auto...) { own_channel(handler); };
    return {
        .onConnectStatusChangeEvent = on_status,
        .onNewChannelEvent = event,
        .onNewChannelCreatedEvent = event,
        .onDelChannelEvent = event,
        .onChannelMoveEvent = event,
        .onUpdateChannelEditedEvent = event,
        .onUpdateClientEvent = event,
        .onClientMoveEvent = [](std::uint64_t handler, auto...) { ++moves, meddle(handler); },
        .onClientMoveTimeoutEvent = event,
        .onClientMoveMovedEvent = event,
        .onClientKickFromChannelEvent = event,
        .onClientKickFromServerEvent = event,
        .onServerErrorEvent = event,
        .onServerStopEvent = event,
        .onTextMessageEvent = event,
        .onTalkStatusChangeEvent = event,
        .onIgnoredWhisperEvent = event,
        .onConnectionInfoEvent = event,
        .onPlaybackShutdownCompleteEvent = event,
        .onEditPlaybackVoiceDataEvent =
            [](std::uint64_t handler, std::uint16_t talker, auto...) {
                if (talker != own_client(handler)) ++blocks_heard;
            },
        .onEditMixedPlaybackVoiceDataEvent = sound,
        .onEditCapturedVoiceDataEvent = sound,
        .onCustom3dRolloffCalculationClientEvent = sound,
        .onUserLoggingMessageEvent = show_errors,
        .onFileTransferStatusEvent =
            [](std::uint16_t, unsigned status, const char*, std::uint64_t, std::uint64_t handler) {
                if (status == ERROR_file_transfer_complete) ++transfers;
                meddle(handler);
            },
        .onFileListEvent = event,
    };
}

void write_files() {
    std::filesystem::create_directories(folder / "in");
    std::filesystem::create_directories(folder / "out");
    for (const auto& [name, size] : files) write_file(folder / "out" += name, file_content(size));
    write_file(folder / "beep.wav", pcm_wave(tone(700, 22050, 4000), 22050));
}

/// Empty if there is none, which holds too for a handler whose connection has ended.
std::string difference_from_server(std::uint64_t handler) try {
    if (status_of(handler) != STATUS_CONNECTION_ESTABLISHED) return "";
    const auto server = host::server_known_as(
        from_client(zvxclient_getServerVariableAsString, handler, VIRTUALSERVER_UNIQUE_IDENTIFIER));
    const std::string original = tree_of_server(server);
    const std::string mirror = tree_of_handler(handler);
    return mirror == original ? "" : "the server has\n" + original + "and a handler shows\n" + mirror;
} catch (const std::runtime_error& error) {
    return error.what();
}

} // namespace

void start(const std::filesystem::path& files_folder) {
    folder = files_folder;
    write_files();
    const ClientUIFunctions table = callbacks();
    must(zvxclient_initClientLib(&table, nullptr, LOG_SINK_CALLBACK, nullptr, "nosound"));
    for (const char* device : devices) must(zvxclient_registerCustomDevice(device, device, rate, 1, rate, 2));
    for (auto& identity : identities) identity = from_client(zvxclient_createIdentity);
    for (auto& handler : handlers) handler = from_client(zvxclient_spawnNewServerConnectionHandler, 0);

    // The first wave file starts threads that stay.
    open_devices(handlers[0]);
    play_wave(handlers[0]);
    rest();
}

void stop() {
    must(zvxclient_destroyClientLib());
}

void act() {
    act_with(one_of(handlers));
}

void drive_devices() {
    constexpr int frames = rate / 50;
    static const Samples said = tone(400, rate, frames);
    Samples played(2 * frames);
    for (const char* device : devices) {
        zvxclient_processCustomCaptureData(device, said.data(), frames);
        zvxclient_acquireCustomPlaybackData(device, played.data(), frames);
    }
}

void check_mirrors() {
    for (const std::uint64_t handler : handlers) {
        std::string difference;
        unsigned polls = 0;
        const bool agrees = eventually([&] {
            // Again and again, because channels may still be coming.
            if (polls++ % 100 == 0) zvxclient_requestChannelSubscribeAll(handler, nullptr);
            return (difference = difference_from_server(handler)).empty();
        });
        if (!agrees) fail(difference);
    }
}

void rest() {
    for (const std::uint64_t handler : handlers) {
        leave(handler);
        zvxclient_closeCaptureDevice(handler);
        zvxclient_closePlaybackDevice(handler);
    }
    for (const std::uint64_t handler : handlers) {
        if (!eventually([&] { return status_of(handler) == STATUS_DISCONNECTED; })) fail("a handler cannot leave");
    }
}

} // namespace com::zentravox::test::soak::crowd
