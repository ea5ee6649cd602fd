#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/virtual_server/hooks/server_services.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::test {

/// A host that writes down what it is told and asked, and reacts as a test says.
class Test_Host final : public server::Server_Events,
                        public server::Server_Permissions,
                        public server::Server_File_Transfers {
public:
    using Channels = Server_Events::Channels;

    /// By the name of a callback. One that is not here has no answer.
    std::map<std::string, std::function<Answer()>, std::less<>> reactions;

    /// Runs in every callback, before its reaction.
    std::function<void()> meddle;

    std::vector<std::string> events;    ///< As "onClientMoved 2 1 3".
    std::vector<std::string> questions; ///< Likewise.
    bool shows_addresses = true;
    bool has_file_transfer = false;
    serverlib::FileManager* files = nullptr;
    std::function<void(server::File_Location&)> rewrite_path;

    void answer(const std::string& callback, Error error) {
        reactions[callback] = [error] { return error; };
    }

    /// Has the host do something from inside the next such callback.
    void once(const std::string& callback, std::function<void()> action) {
        reactions[callback] = [this, callback, action = std::move(action)]() -> Answer {
            reactions.erase(callback);
            action();
            return {};
        };
    }

    std::vector<std::string> take_events() { return std::exchange(events, {}); }

    Error onClientConnected(const Variables&, const Client& client, const Channel& channel) override {
        return tell("onClientConnected", client, channel).value_or(Error::ok);
    }
    void onClientDisconnected(const Variables&, const Client& client, const Channel& channel, ReasonID reason,
                              const std::string&) override {
        tell("onClientDisconnected", client, channel, reason);
    }
    void onClientMoved(const Variables&, const Client& client, const Channel& from, const Channel& to, ReasonID,
                       const std::string&) override {
        tell("onClientMoved", client, from, to);
    }
    void onChannelCreated(const Variables&, const Client* invoker, Channels channels) override {
        tell("onChannelCreated", invoker, channels);
    }
    void onChannelEdited(const Variables&, const Client* invoker, const Channel& channel) override {
        tell("onChannelEdited", invoker, channel);
    }
    void onChannelDeleted(const Variables&, const Client* invoker, Channels channels) override {
        tell("onChannelDeleted", invoker, channels);
    }
    void onServerTextMessage(std::uint64_t, ClientID invoker, const std::string& text) override {
        tell("onServerTextMessage", invoker, text);
    }
    void onChannelTextMessage(std::uint64_t, ClientID invoker, ChannelID channel, const std::string& text) override {
        tell("onChannelTextMessage", invoker, channel, text);
    }
    void onVirtualServerCreated(const Variables&) override { tell("onVirtualServerCreated"); }
    void onVirtualServerStarted(const Variables&, Channels channels) override {
        tell("onVirtualServerStarted", channels.size());
    }
    void onVirtualServerStopped(const Variables&, Channels channels) override {
        tell("onVirtualServerStopped", channels.size());
    }
    void onVirtualServerDestroyed(const Variables&) override { tell("onVirtualServerDestroyed"); }

    Answer clientCanConnect(std::uint64_t, const Client& client) override { return ask("clientCanConnect", client); }
    Answer clientUpdate(std::uint64_t, const Client& client, const Variables&) override {
        return ask("clientUpdate", client);
    }
    Answer clientKickFromChannel(std::uint64_t, const Client& client, Clients victims, const std::string&) override {
        return ask("clientKickFromChannel", client, victims);
    }
    Answer clientKickFromServer(std::uint64_t, const Client& client, Clients victims, const std::string&) override {
        return ask("clientKickFromServer", client, victims);
    }
    Answer clientMove(std::uint64_t, const Client& client, Clients moved, ChannelID channel,
                      const std::string&) override {
        return ask("clientMove", client, moved, channel);
    }
    Answer sendTextMessage(std::uint64_t, const Client& client, TextTarget mode, std::uint64_t target,
                           const std::string&) override {
        return ask("sendTextMessage", client, mode, target);
    }
    Answer serverRequestConnectionInfo(std::uint64_t, const Client& client) override {
        return ask("serverRequestConnectionInfo", client);
    }
    Answer sendConnectionInfo(std::uint64_t, const Client& client, const Client& target,
                              bool& may_view_address) override {
        may_view_address = shows_addresses;
        return ask("sendConnectionInfo", client, target);
    }
    Answer clientCanGetChannelDescription(std::uint64_t, const Client& client) override {
        return ask("clientCanGetChannelDescription", client);
    }
    Answer channelCreate(std::uint64_t, const Client& client, ChannelID parent, const Variables&) override {
        return ask("channelCreate", client, parent);
    }
    Answer channelEdit(std::uint64_t, const Client& client, const Channel& channel, const Variables&) override {
        return ask("channelEdit", client, channel);
    }
    Answer channelMove(std::uint64_t, const Client& client, ChannelID channel, ChannelID parent) override {
        return ask("channelMove", client, channel, parent);
    }
    Answer channelDelete(std::uint64_t, const Client& client, ChannelID channel) override {
        return ask("channelDelete", client, channel);
    }
    Answer channelSubscribe(std::uint64_t, const Client& client, ChannelID channel) override {
        return ask("channelSubscribe", client, channel);
    }
    Answer hashPassword(std::uint64_t, const std::string& plaintext, std::string& hash) override {
        hash = "hashed-" + plaintext;
        return ask("hashPassword");
    }
    Answer serverPasswordCheck(std::uint64_t, const Client& client, const std::string& password) override {
        return ask("serverPasswordCheck", client, password);
    }
    Answer channelPasswordCheck(std::uint64_t, const Client& client, ChannelID channel,
                                const std::string& password) override {
        return ask("channelPasswordCheck", client, channel, password);
    }

    Answer fileTransferInitUpload(std::uint64_t, const Client&,
                                  const ServerLibFileTransferInitUploadArgs& upload) override {
        return ask("fileTransferInitUpload", upload.channel, upload.filename);
    }
    Answer fileTransferDeleteFile(std::uint64_t, const Client&,
                                  const ServerLibFileTransferDeleteFileArgs& deletion) override {
        return ask("fileTransferDeleteFile", deletion.channel, deletion.names[deletion.count - 1]);
    }
    Answer fileTransferList(std::uint64_t server, const Client& client) override {
        const Answer answer = ask("fileTransferList", client);
        return answer ? answer : Server_Permissions::fileTransferList(server, client);
    }
    void onFileTransferStatus(const ServerLibFileTransferEvent& event) override {
        tell("onFileTransferStatus", event.clientID, event.status);
    }

    bool is_enabled() const override { return has_file_transfer; }
    serverlib::FileManager* file_manager() const override { return files; }
    void addVirtualServer(std::uint64_t) override { tell("addVirtualServer"); }
    void removeVirtualServer(std::uint64_t) override { tell("removeVirtualServer"); }
    Error transformFilePath(std::uint64_t, ClientID, ChannelID channel, server::File_Action,
                            server::File_Location& location) override {
        if (rewrite_path) rewrite_path(location);
        return ask("transformFilePath", channel).value_or(Error::ok);
    }

private:
    static std::string word(const auto& value) { return concat(value); }
    static std::string word(const Client& client) { return concat(client.getClientID()); }
    static std::string word(const Channel& channel) { return concat(channel.getChannelID()); }
    static std::string word(const Client* client) { return client ? word(*client) : "server"; }

    template <class Item>
    static std::string word(std::span<const Item* const> items) {
        std::string text;
        for (const Item* item : items) text += (text.empty() ? "" : ",") + word(*item);
        return text;
    }

    Answer tell(std::string_view callback, const auto&... arguments) { return note(events, callback, arguments...); }
    Answer ask(std::string_view callback, const auto&... arguments) { return note(questions, callback, arguments...); }

    Answer note(std::vector<std::string>& calls, std::string_view callback, const auto&... arguments) {
        calls.push_back(concat(callback, " " + word(arguments)...));
        if (meddle) meddle();
        const auto found = reactions.find(callback);
        return found != reactions.end() ? std::function(found->second)() : Answer();
    }
};

} // namespace com::zentravox::test
