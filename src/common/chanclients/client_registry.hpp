#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/clock.hpp"
#include "common/chanclients/client.hpp"
#include "common/chanclients/ids.hpp"

namespace com::zentravox {

/// Owns the clients of a tree, knows their nicknames, and hands out their IDs.
///
/// The ID of a client that left can be kept *dead* for a while, so that late packets do not reach a newcomer.
class Client_Registry {
public:
    static constexpr std::chrono::seconds dead_time{300};

    explicit Client_Registry(const Clock& clock) : m_clock(clock) {}

    /// The next free ID in the cycle from 1 to 65535, or 0 when all are live or dead. Frees the expired dead ones.
    ClientID getNewClientID();

    /// Whether the ID is live or dead.
    bool is_taken(ClientID id) const { return m_ClientList.contains(id); }

    /// Null for an unknown or dead ID.
    Client* find(ClientID id) const;
    std::size_t live_count() const { return m_ClientList.size() - m_dead_clients.size(); }

    /// Visits the live clients in no particular order.
    template <typename Visitor>
    void for_each(Visitor visit) const {
        for (const auto& [id, client] : m_ClientList) {
            if (client) visit(*client);
        }
    }

    /// The client's ID and nickname must be free.
    Client& add(std::unique_ptr<Client> client);

    /// Destroys a live client, whose nickname has been released.
    void removeClient(ClientID id, bool keep_id_dead);
    void clear();

    bool has_nickname(std::string_view nickname) const { return m_ClientNickNameList.contains(nickname); }
    void claim_nickname(const Client& client);

    /// False if the client's present nickname is not registered to it.
    bool release_nickname(const Client& client);

private:
    struct Dead_Client {
        ClientID id;
        Clock::time_point m_DeadSince;
    };

    void purge_dead_clients();

    const Clock& m_clock;
    ClientID m_iClientIDSeq = 0;                                        ///< The ID handed out last.
    std::unordered_map<ClientID, std::unique_ptr<Client>> m_ClientList; ///< Null for a dead ID.
    std::deque<Dead_Client> m_dead_clients;                             ///< Oldest first.
    std::map<std::string, ClientID, std::less<>> m_ClientNickNameList;
};

} // namespace com::zentravox
