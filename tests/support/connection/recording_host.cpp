#include "support/connection/recording_host.hpp"

#include <concepts>
#include <cstdint>
#include <utility>

#include "strings/concat.hpp"

namespace com::zentravox::test {
namespace {

std::function<void(std::string)> recorder;

std::string show(const char* text) {
    return text ? concat(" '", text, "'") : " null";
}

std::string show(std::integral auto number) {
    return concat(' ', number);
}

} // namespace

#define RECORD(name) \
    host.on##name##Event = [](std::uint64_t, auto... arguments) { recorder(concat(#name, show(arguments)...)); }

ClientUIFunctions recording_host(std::function<void(std::string)> record) {
    recorder = std::move(record);
    ClientUIFunctions host{};
    RECORD(ConnectStatusChange);
    RECORD(ServerProtocolVersion);
    RECORD(NewChannel);
    RECORD(NewChannelCreated);
    RECORD(DelChannel);
    RECORD(ChannelMove);
    RECORD(UpdateChannel);
    RECORD(UpdateChannelEdited);
    RECORD(UpdateClient);
    RECORD(ClientMove);
    RECORD(ClientMoveSubscription);
    RECORD(ClientMoveTimeout);
    RECORD(ClientMoveMoved);
    RECORD(ClientKickFromChannel);
    RECORD(ClientKickFromServer);
    RECORD(ClientIDs);
    RECORD(ClientIDsFinished);
    RECORD(ServerEdited);
    RECORD(ServerUpdated);
    RECORD(ServerError);
    RECORD(ServerStop);
    RECORD(TextMessage);
    RECORD(TalkStatusChange);
    RECORD(IgnoredWhisper);
    RECORD(ConnectionInfo);
    RECORD(ServerConnectionInfo);
    RECORD(ChannelSubscribe);
    RECORD(ChannelSubscribeFinished);
    RECORD(ChannelUnsubscribe);
    RECORD(ChannelUnsubscribeFinished);
    RECORD(ChannelDescriptionUpdate);
    RECORD(ChannelPasswordChanged);
    RECORD(PlaybackShutdownComplete);
    RECORD(FileList);
    RECORD(FileListFinished);
    RECORD(FileInfo);
    RECORD(ChatLoginToken);
    RECORD(AuthenticationToken);
    return host;
}

} // namespace com::zentravox::test
