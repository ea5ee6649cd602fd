#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "common/bandwidth/up_down.hpp"

/// A tree of allowances: a root for the instance, a node for each server, a leaf for each transfer. A leaf asks before
/// every read or write, and each level may cut the request down. The owner serialises all calls on one tree.
namespace com::zentravox::bandwidth {

/// One token is the right to move one byte.
using Tokens = Up_Down<std::uint64_t>;

inline constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();
inline constexpr std::uint64_t ticks_per_second = 16;
/// A request is never cut down to less than this; it is refused instead.
inline constexpr std::uint64_t smallest_portion = 360;
inline constexpr std::uint64_t smallest_limit = ticks_per_second * smallest_portion;

/// However many transfers wait for tokens, each gets some within this many ticks: when more of them wait, a request
/// may take no more than its share of what the limit hands out in that time, and the smallest portion shrinks to it.
inline constexpr std::uint64_t ticks_per_round = 2 * ticks_per_second;

/// The retries of transfers that got no tokens. The root's owner swaps them out and runs them after each tick.
using Starve_Queue = std::vector<std::function<void()>>;

class Bandwidth_Limit_common {
public:
    Bandwidth_Limit_common() = default;
    Bandwidth_Limit_common(const Bandwidth_Limit_common&) = delete;
    Bandwidth_Limit_common& operator=(const Bandwidth_Limit_common&) = delete;
    virtual ~Bandwidth_Limit_common() = default;

    /// In bytes per second, raised to `smallest_limit`.
    virtual void set_limit(const Tokens& limit);
    const Tokens& get_limit() const { return m_limit; }

private:
    Tokens m_limit{unlimited, unlimited};
};

class Bandwidth_Limit_child;

/// Owns none of its children. Those that outlive it are detached.
class Bandwidth_Limit_parent : public virtual Bandwidth_Limit_common {
public:
    ~Bandwidth_Limit_parent() override;

    /// Turns the request into the grant.
    virtual void use_tokens(Tokens& request) = 0;

protected:
    void reset_children(std::size_t waiting);

private:
    friend class Bandwidth_Limit_child;
    void add_child(Bandwidth_Limit_child* child) { m_children.insert(child); }
    void remove_child(Bandwidth_Limit_child* child) { m_children.erase(child); }

    std::set<Bandwidth_Limit_child*> m_children;
};

/// May move a sixteenth of its limit in each tick, and saves nothing up. Without a parent it is granted nothing.
class Bandwidth_Limit_child : public virtual Bandwidth_Limit_common {
public:
    ~Bandwidth_Limit_child() override { set_parent(nullptr); }

    void set_parent(Bandwidth_Limit_parent* parent);

    /// Begins a new tick, for which `waiting` transfers wait for tokens.
    virtual void reset_tokens(std::size_t waiting) {
        m_used = {};
        m_waiting = waiting;
    }

protected:
    void draw_tokens(Tokens& request);

private:
    Bandwidth_Limit_parent* m_parent = nullptr;
    Tokens m_used;
    std::size_t m_waiting = 0;
};

/// Saves unspent tokens up to its burst limit. It has none before its first tick.
class Bandwidth_Limit_Root final : public Bandwidth_Limit_parent {
public:
    /// Also sets the burst limit to one second's worth. Both take effect at once.
    void set_limit(const Tokens& limit) override;
    /// Raised to the limit.
    void set_burst_limit(const Tokens& burst);

    /// To be called `ticks_per_second` times a second.
    /// @param waiting  How many transfers wait for tokens, each of which is to have some soon.
    void time_tick(std::size_t waiting = 0);
    void use_tokens(Tokens& request) override;

private:
    /// An unlimited root saves up nearly endless tokens, which a new limit must not let through.
    void drop_tokens_above_burst();

    Tokens m_burst{unlimited, unlimited};
    Tokens m_tokens;
    std::size_t m_waiting = 0;
};

class Bandwidth_Limit_Node final : public Bandwidth_Limit_parent, public Bandwidth_Limit_child {
public:
    void use_tokens(Tokens& request) override { draw_tokens(request); }
    void reset_tokens(std::size_t waiting) override;
};

class Bandwidth_Limit_Leaf final : public Bandwidth_Limit_child {
public:
    /// Turns the request into what may be moved now.
    void try_commit_tokens(Tokens& request) { draw_tokens(request); }

    /// Its one transfer shares it with nobody.
    void reset_tokens(std::size_t) override { Bandwidth_Limit_child::reset_tokens(0); }
};

} // namespace com::zentravox::bandwidth
