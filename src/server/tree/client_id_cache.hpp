#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "common/chanclients/client.hpp"
#include "common/chanclients/ids.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::server {

/// For each identity, its connected clients or, for a while after the last one left, its last nickname.
/// Any thread may call it. It keeps no reference to a client.
class ClientIDCache {
public:
    /// How long an identity without clients is remembered after it was last seen or asked for.
    static constexpr std::chrono::seconds retention{1800};
    static constexpr std::chrono::seconds cleanup_interval{60};

    explicit ClientIDCache(const Clock& clock = Clock::steady()) : m_clock(clock), m_last_cleanup(now()) {}

    Error add(const Client& client);
    Error remove(const Client& client);

    /// Takes note of the nickname that the client now has.
    void editNickname(const Client& client);

    /// In the order of their arrival.
    std::vector<ClientID> getClientIDs(const std::string& identity);

    /// The nickname of the newest connected client, else of the one that left last.
    std::pair<Error, std::string> getNickname(const std::string& identity);

    /// Forgets the identities whose time is over. However often it is called, it looks once an interval.
    void cleanup();

private:
    struct Online_Info {
        ClientID id;
        std::string nickname;
    };

    struct ClientIDCacheItem {
        std::vector<Online_Info> online;
        std::string parting_nickname;         ///< Of the client that left last.
        std::chrono::sys_seconds last_seen{}; ///< Counts only while nobody is online.
    };

    /// Null for an unknown identity; a known one counts as seen now.
    ClientIDCacheItem* refresh(const std::string& identity);
    std::chrono::sys_seconds now() const;

    const Clock& m_clock;

    std::mutex m_mutex;
    std::unordered_map<std::string, ClientIDCacheItem> m_items;
    std::chrono::sys_seconds m_last_cleanup;
};

} // namespace com::zentravox::server
