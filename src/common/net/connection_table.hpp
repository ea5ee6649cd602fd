#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "common/net/connection.hpp"

namespace com::zentravox {

/// Connections by their key, which on a server is the client ID. Any thread may use it.
class Connection_Table {
public:
    /// False if the key is taken.
    bool insert(std::uint16_t key, std::shared_ptr<Connection> connection) {
        const std::lock_guard lock(m_mutex);
        return m_connections.emplace(key, std::move(connection)).second;
    }

    /// Takes a connection out and hands it back. Given `only`, it spares any other that has taken over the key.
    std::shared_ptr<Connection> erase(std::uint16_t key, const Connection* only = nullptr) {
        const std::lock_guard lock(m_mutex);
        const auto entry = m_connections.find(key);
        if (entry == m_connections.end() || (only && entry->second.get() != only)) return nullptr;
        return std::move(m_connections.extract(entry).mapped());
    }

    std::shared_ptr<Connection> find(std::uint16_t key) const {
        const std::shared_lock lock(m_mutex);
        const auto entry = m_connections.find(key);
        return entry != m_connections.end() ? entry->second : nullptr;
    }

    std::size_t size() const {
        const std::shared_lock lock(m_mutex);
        return m_connections.size();
    }

    template <class Key_Filter>
    std::vector<std::shared_ptr<Connection>> select(Key_Filter wanted) const {
        std::vector<std::shared_ptr<Connection>> selected;
        const std::shared_lock lock(m_mutex);
        for (const auto& [key, connection] : m_connections) {
            if (wanted(key)) selected.push_back(connection);
        }
        return selected;
    }

    /// Visits the connections of those keys that have one. The table stays locked, so the visitor must be brief.
    template <class Visitor>
    void visit(std::span<const std::uint16_t> keys, Visitor visitor) const {
        const std::shared_lock lock(m_mutex);
        for (const std::uint16_t key : keys) {
            if (const auto entry = m_connections.find(key); entry != m_connections.end()) visitor(*entry->second);
        }
    }

private:
    mutable std::shared_mutex m_mutex;
    std::unordered_map<std::uint16_t, std::shared_ptr<Connection>> m_connections;
};

} // namespace com::zentravox
