#include "support/connection/connection_rig.hpp"

#include <future>
#include <stdexcept>
#include <utility>

#include <zentravox/speakers.h>

#include "audio/device/sound_device_manager.hpp"
#include "support/connection/recording_host.hpp"

namespace com::zentravox::test {
namespace {

const ZV_Endpoint_Both server_address = endpoint("127.0.0.1", 9);

Record<Bytes> sent_by_client;

void intercept(char** data, unsigned* size) {
    sent_by_client.add(to_bytes(bytes_of({*data, std::exchange(*size, 0)})));
}

} // namespace

Connection_Rig::Connection_Rig(client::File_Transfers* files, client::Integration_Source* integrations)
    : runtime(recording_host([this](std::string event) { m_events.add(std::move(event)); }), intercept) {
    sent_by_client.take();
    client::Connection_Services services = runtime.services(clock);
    services.file_manager = files;
    services.integrations = integrations;
    Error error;
    handler = std::make_unique<client::ServerConnectionHandler>(handler_id, services, 0, error);
    if (error) throw std::runtime_error(error.message());
}

void Connection_Rig::connect(client::Login_Request request) {
    if (const Error error = handler->startConnection(std::move(request))) throw std::runtime_error(error.message());
    pump();
}

void Connection_Rig::log_in(std::string_view initserver) {
    connect();
    server.accept();
    tell(initserver);
    commands();
}

void Connection_Rig::establish(std::string_view initserver) {
    log_in(initserver);
    for (const std::string_view command : view) tell(command);
    commands();
    if (handler->getConnectStatus() != STATUS_CONNECTION_ESTABLISHED) throw std::runtime_error("the login failed");
}

Lines Connection_Rig::tell(std::string_view command) {
    server.send(command);
    return events();
}

void Connection_Rig::inject(std::string_view command, std::optional<std::uint64_t> link) {
    IncomingQueryPacket packet(Role::client, command, 1, server_address, 0);
    if (packet.isDummyCommand()) packet.mark_internal();
    if (!link) link = current_link();
    packet.set_link(*link);
    handler->inPacket(std::move(packet), nullptr, 0);
}

std::uint64_t Connection_Rig::current_link() const {
    const auto connection = handler->getPacketHandler().connection();
    return connection ? connection->link_id() : 0;
}

Lines Connection_Rig::events() {
    pump();
    const auto delivered = std::make_shared<std::promise<void>>();
    runtime.callback_thread.post([delivered] { delivered->set_value(); });
    delivered->get_future().wait();
    return m_events.take();
}

Lines Connection_Rig::commands() {
    pump();
    return server.received.commands.take();
}

std::vector<IncomingVoicePacket> Connection_Rig::voices() {
    pump();
    return server.received.voices.take();
}

void Connection_Rig::discard_output() {
    sent_by_client.take();
    m_events.take();
}

void Connection_Rig::pump() {
    for (bool moved = true; moved;) {
        auto up = sent_by_client.take();
        for (Bytes& datagram : up) server.receive(std::move(datagram));
        auto down = server.sent.take();
        moved = !up.empty() || !down.empty();
        if (!handler) continue;
        for (Sent_Datagram& datagram : down) {
            handler->getPacketHandler().inPacket({Role::client, std::move(datagram.bytes), {.peer = server_address}});
        }
    }
}

void Connection_Rig::run_for(std::chrono::milliseconds time, bool connected) {
    run_for_losing(time, [connected](const Bytes&) { return !connected; });
}

void Connection_Rig::run_for_losing(std::chrono::milliseconds time, const std::function<bool(const Bytes&)>& loses) {
    constexpr std::chrono::milliseconds period{PacketHandler::tick_period};
    for (; time >= period; time -= period) {
        clock.advance(period);
        handler->getPacketHandler().onTimerEvent(steady_milliseconds(clock));
        for (Bytes& datagram : sent_by_client.take()) {
            if (!loses(datagram)) sent_by_client.add(std::move(datagram));
        }
        pump();
    }
}

void Connection_Rig::add_device(std::string_view name) {
    auto& devices = runtime.audio->sound_device_manager();
    const audio::Sound_Device_Manager::Lock lock(&devices);
    devices.registerCustomDevice(name, name, 48000, SPEAKER_MONO, 48000, SPEAKER_MONO);
}

} // namespace com::zentravox::test
