#include "server/virtual_server/clients/text_messages.hpp"

#include <set>

#include <zentravox/types.h>

#include "common/text/string_helper.hpp"
#include "server/virtual_server/core/channel_ref.hpp"
#include "server/virtual_server/core/invoker.hpp"

namespace com::zentravox::server {
namespace {

constexpr std::size_t longest_message = 8192;

class Text_Message {
public:
    Text_Message(Server_Context& server, const Invoker& sender, const std::string& text)
        : m_server(server), m_sender(sender), m_text(text) {}

    Error to_client(ClientID id) const {
        if (!m_server.tree->getClient(id)) return Error::invalid_client_id;
        if (auto error = ask(TEXT_TARGET_CLIENT, id)) return error;
        const Client* target = m_server.tree->getClient(id);
        if (!target) return Error::invalid_client_id;

        if (Client* sender = m_sender.client()) sender->addChattingTarget(target->unique_identifier());
        deliver(begin(TEXT_TARGET_CLIENT).add("target", id), {id, m_sender.id()});
        return Error::ok;
    }

    Error to_channel(ChannelID id) const {
        const Channel_Ref channel(*m_server.tree, id);
        if (!channel) return Error::invalid_channel_id;
        if (auto error = ask(TEXT_TARGET_CHANNEL, id)) return error;
        if (!channel) return Error::invalid_channel_id;

        const auto recipients = channel->get_channel_client_list();
        m_server.services.events.onChannelTextMessage(m_server.id, m_sender.id(), id, m_text);
        deliver(begin(TEXT_TARGET_CHANNEL), recipients);
        return Error::ok;
    }

    Error to_server() const {
        if (auto error = ask(TEXT_TARGET_SERVER, 0)) return error;
        m_server.services.events.onServerTextMessage(m_server.id, m_sender.id(), m_text);
        deliver(begin(TEXT_TARGET_SERVER), m_server.client_ids());
        return Error::ok;
    }

private:
    Error ask(TextTarget mode, std::uint64_t target) const {
        return m_sender.ask(&Server_Permissions::sendTextMessage, mode, target, m_text);
    }

    ParameterBuilder begin(TextTarget mode) const {
        return ParameterBuilder("notifytextmessage").add("targetmode", mode).add("msg", m_text);
    }

    void deliver(ParameterBuilder message, const std::vector<ClientID>& recipients) const {
        message.insertPlainString(m_sender.parameters());
        for (const ClientID recipient : std::set(recipients.begin(), recipients.end()))
            m_server.notify.client(recipient, message);
    }

    Server_Context& m_server;
    const Invoker& m_sender;
    const std::string& m_text;
};

} // namespace

Error sendTextMessage(Server_Context& server, ClientID invoker, std::string text, unsigned mode, std::uint64_t target) {
    const auto sender = Invoker::find(server, invoker);
    if (!sender) return Error::invalid_client_id;
    if (text.size() > longest_message) return Error::invalid_parameter_size;
    if (auto error = StringHelper::filterOutEvilCharacters(text, false, false, false)) return error;
    if (text.empty()) return Error::invalid_parameter_size;

    const Text_Message message(server, *sender, text);
    switch (mode) {
        case TEXT_TARGET_CLIENT: return message.to_client(static_cast<ClientID>(target));
        case TEXT_TARGET_CHANNEL:
            return message.to_channel(sender->is_server() ? target : sender->client()->getClientChannelID());
        case TEXT_TARGET_SERVER: return message.to_server();
        default: return Error::invalid_parameter;
    }
}

} // namespace com::zentravox::server
