#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace com::zentravox::server::webrtc {

/// Sessions by one of their keys, for any thread. No session is called or destroyed under its lock.
template <class Key, class Session>
class Session_Table {
public:
    using Entry = std::shared_ptr<Session>;

    /// False if the key is taken or the table has been sealed.
    bool add(const Key& key, const Entry& session) {
        const std::lock_guard lock(m_mutex);
        return !m_is_sealed && m_sessions.try_emplace(key, session).second;
    }

    /// Leaves the key alone if another session has it.
    void remove(const Key& key, const Session& session) {
        typename Map::node_type removed;
        const std::lock_guard lock(m_mutex);
        const auto found = m_sessions.find(key);
        if (found != m_sessions.end() && found->second.get() == &session) removed = m_sessions.extract(found);
    }

    Entry find(const Key& key) const {
        const std::shared_lock lock(m_mutex);
        const auto found = m_sessions.find(key);
        return found != m_sessions.end() ? found->second : nullptr;
    }

    std::vector<Entry> all() const {
        std::vector<Entry> sessions;
        const std::shared_lock lock(m_mutex);
        for (const auto& [key, session] : m_sessions) sessions.push_back(session);
        return sessions;
    }

    std::size_t size() const {
        const std::shared_lock lock(m_mutex);
        return m_sessions.size();
    }

    void seal() {
        const std::lock_guard lock(m_mutex);
        m_is_sealed = true;
    }

private:
    using Map = std::unordered_map<Key, Entry>;

    mutable std::shared_mutex m_mutex;
    Map m_sessions;
    bool m_is_sealed = false;
};

} // namespace com::zentravox::server::webrtc
