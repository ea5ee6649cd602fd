#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <unordered_set>

#include "common/packet/endpoint.hpp"

namespace com::zentravox::server::net {

struct Protection_Level {
    int attempts;           ///< So many in one window call for this level.
    std::uint32_t strength; ///< The squarings of its puzzles.
};

inline constexpr std::array protection_levels{
    Protection_Level{0, 10'000},
    Protection_Level{20, 100'000},
    Protection_Level{100, 1'000'000},
};

/// Who has solved a puzzle lately, and the protection level that their number calls for. The level rises at once and
/// falls slowly. Any thread may use it.
class Attempt_Registry {
public:
    /// So many windows in a row that call for less lower the level by one.
    static constexpr int calm_windows = 32;

    /// An index into `protection_levels`.
    std::size_t level() const { return m_level; }

    /// The peer is remembered for the rest of this window and the whole next one.
    void add(const ZV_Endpoint_Both& peer);
    bool contains(const ZV_Endpoint_Both& peer) const;

    void close_window();

private:
    using Endpoints = std::unordered_set<ZV_Endpoint_Both>;

    mutable std::shared_mutex m_mutex; ///< Guards what follows, though the level may be read without it.
    std::atomic<std::size_t> m_level = 0;
    Endpoints m_this_window;
    Endpoints m_last_window;
    int m_attempts = 0;
    int m_calm_windows = 0;
};

} // namespace com::zentravox::server::net
