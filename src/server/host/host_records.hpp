#pragma once

#include <deque>
#include <span>
#include <string>
#include <vector>

#include <zentravox/server_callbacks.h>

#include "common/chanclients/channel.hpp"
#include "common/chanclients/client.hpp"

namespace com::zentravox::server {

/// Makes and owns the records of one question to the host.
///
/// Their texts are copies: the host may change or remove the originals from inside its callback, and then read on.
class Host_Records {
public:
    const ServerLibClientInfo* client(const Client& client);
    const ServerLibClientInfo* clients(std::span<const Client* const> clients);

    /// A question has one change at most.
    ServerLibPropertyChanges* client_changes(const Variables& current, const Variables& proposed);
    ServerLibPropertyChanges* channel_changes(const Variables& current, const Variables& proposed);

private:
    ServerLibPropertyChanges* changes(const Variables& current, const Variables& proposed, std::size_t last, int mask);
    const char* keep(std::string text);

    std::deque<std::string> m_texts;
    std::deque<std::vector<ServerLibClientInfo>> m_lists;
    ServerLibPropertyChanges m_changes{};
};

} // namespace com::zentravox::server
