/*
 * Hands out byte allowances per tick, separately for each direction. A request climbs from a leaf
 * towards the root, shrinking on the way, and each level books the final grant as the calls
 * return. A tick refills the root and then clears the usage of the whole tree, passing down how
 * many transfers wait, which decides how large a single grant may be.
 */
#include "common/bandwidth/bandwidth_limit.hpp"

#include <algorithm>

namespace com::zentravox::bandwidth {
namespace {

std::uint64_t larger(std::uint64_t first, std::uint64_t second) {
    return std::max(first, second);
}

std::uint64_t smaller(std::uint64_t first, std::uint64_t second) {
    return std::min(first, second);
}

/// What one request may take of a limit in a tick, so that every waiting transfer has some within a round.
std::uint64_t share_of(std::uint64_t limit, std::size_t waiting) {
    if (waiting <= ticks_per_round) return unlimited;
    // Rounds up: 100 waiting make 4 served per tick, so a limit of 160000 gives each 160000 / 16 /
    // 4 = 2500.
    const std::uint64_t served_per_tick = (waiting + ticks_per_round - 1) / ticks_per_round;
    return std::max<std::uint64_t>(1, limit / ticks_per_second / served_per_tick);
}

Tokens grant(const Tokens& request, const Tokens& available, const Tokens& limit, std::size_t waiting) {
    const auto grant_one = [waiting](std::uint64_t asked, std::uint64_t left, std::uint64_t per_second) {
        const std::uint64_t share = share_of(per_second, waiting);
        const std::uint64_t most = std::min(left, share);
        if (asked <= most) return asked;
        // With no share in force, 1000 asked and 200 left gives 0, but 500 left gives 500. A
        // request that fits is granted whole above, however small.
        return most < std::min(smallest_portion, share) ? 0 : most;
    };
    return each_direction(grant_one, request, available, limit);
}

std::uint64_t left_in_tick(std::uint64_t limit, std::uint64_t used) {
    const std::uint64_t allowance = limit / ticks_per_second;
    // The limit may have been lowered after tokens were used in this tick; the inner minimum then
    // yields 0 instead of wrapping.
    return allowance - std::min(used, allowance);
}

std::uint64_t refill(std::uint64_t tokens, std::uint64_t limit, std::uint64_t burst) {
    // Adds no more than the room left below the maximum, so an unlimited root cannot overflow.
    const std::uint64_t saturated_sum = tokens + std::min(limit / ticks_per_second, unlimited - tokens);
    return std::min(saturated_sum, burst);
}

} // namespace

void Bandwidth_Limit_common::set_limit(const Tokens& limit) {
    // The floor leaves each tick an allowance of at least one smallest portion.
    m_limit = each_direction(larger, limit, Tokens{smallest_limit, smallest_limit});
}

// Detaching a child erases it from the set, so the loop takes the first one afresh until none is
// left.
Bandwidth_Limit_parent::~Bandwidth_Limit_parent() {
    while (!m_children.empty()) (*m_children.begin())->set_parent(nullptr);
}

void Bandwidth_Limit_parent::reset_children(std::size_t waiting) {
    for (Bandwidth_Limit_child* child : m_children) child->reset_tokens(waiting);
}

void Bandwidth_Limit_child::set_parent(Bandwidth_Limit_parent* parent) {
    if (m_parent) m_parent->remove_child(this);
    m_parent = parent;
    if (m_parent) m_parent->add_child(this);
}

void Bandwidth_Limit_child::draw_tokens(Tokens& request) {
    if (!m_parent) {
        request = {};
        return;
    }
    request = grant(request, each_direction(left_in_tick, get_limit(), m_used), get_limit(), m_waiting);
    if (request == Tokens{}) return;
    m_parent->use_tokens(request);
    // Books what the levels above let through: if 1000 passes here and the parent cuts it to 600,
    // only 600 count as used.
    m_used += request;
}

void Bandwidth_Limit_Root::set_limit(const Tokens& limit) {
    Bandwidth_Limit_common::set_limit(limit);
    // Replaces any earlier burst limit, so a larger one has to be set after the limit.
    m_burst = get_limit();
    drop_tokens_above_burst();
}

void Bandwidth_Limit_Root::set_burst_limit(const Tokens& burst) {
    m_burst = each_direction(larger, burst, get_limit());
    drop_tokens_above_burst();
}

void Bandwidth_Limit_Root::drop_tokens_above_burst() {
    m_tokens = each_direction(smaller, m_tokens, m_burst);
}

void Bandwidth_Limit_Root::time_tick(std::size_t waiting) {
    m_tokens = each_direction(refill, m_tokens, get_limit(), m_burst);
    m_waiting = waiting;
    reset_children(waiting);
}

void Bandwidth_Limit_Root::use_tokens(Tokens& request) {
    request = grant(request, m_tokens, get_limit(), m_waiting);
    m_tokens -= request;
}

void Bandwidth_Limit_Node::reset_tokens(std::size_t waiting) {
    Bandwidth_Limit_child::reset_tokens(waiting);
    reset_children(waiting);
}

} // namespace com::zentravox::bandwidth
