/*
 * Keeps the events that callbacks post until a test takes them. A router finds or makes the queue
 * of an ID, and a waiting test is woken by each post to its queue. The router and each queue have
 * their own mutex, and a post locks the router's first. A waiting test holds only the queue's, so
 * other posts can go on.
 */
#include "system/rig/events.hpp"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

void print(std::ostream& stream, const std::optional<Value>& value) {
    if (!value) {
        stream << " any";
    } else if (const auto* number = std::get_if<std::uint64_t>(&value->held)) {
        stream << ' ' << *number;
    } else if (const auto* text = std::get_if<std::string>(&value->held)) {
        stream << ' ' << std::quoted(*text);
    } else {
        stream << " null";
    }
}

} // namespace

// A pattern may be shorter than the arguments: {7} matches (7, 0), but {7, 0, 1} does not. The
// size check must come first, since `std::equal` would otherwise read past the arguments.
bool Event::matches(std::string_view wanted, const Pattern& pattern) const {
    return name == wanted && pattern.size() <= arguments.size() &&
           std::equal(pattern.begin(), pattern.end(), arguments.begin(),
                      [](const auto& expected, const Value& actual) { return !expected || *expected == actual; });
}

std::ostream& operator<<(std::ostream& stream, const Event& event) {
    stream << event.name;
    for (const Value& value : event.arguments) print(stream, value);
    return stream;
}

void Events::post(Event event) {
    const std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
    m_posted.notify_all();
}

Event Events::await(std::string_view name, const Pattern& pattern) {
    std::unique_lock lock(m_mutex);
    // Set by the last run of `has_come`. It stays valid after the wait, because the lock is held
    // again by then.
    std::deque<Event>::iterator found;
    const auto has_come = [&] {
        // The oldest match wins, so equal events are taken in the order they came.
        found = std::ranges::find_if(m_events, [&](const Event& event) { return event.matches(name, pattern); });
        return found != m_events.end();
    };
    if (!m_posted.wait_for(lock, patience, has_come)) {
        std::ostringstream text;
        text << "waited in vain for " << name;
        for (const auto& value : pattern) print(text, value);
        for (const Event& other : m_events) text << "\n  got " << other;
        throw std::runtime_error(text.str());
    }
    // Moved out first, since erasing ends the iterator's validity.
    Event event = std::move(*found);
    m_events.erase(found);
    return event;
}

bool Events::has(std::string_view name, const Pattern& pattern) const {
    const std::lock_guard lock(m_mutex);
    return std::ranges::any_of(m_events, [&](const Event& event) { return event.matches(name, pattern); });
}

std::deque<Event> Events::take_all() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_events, {});
}

Events& Event_Router::of(std::uint64_t id) {
    const std::lock_guard lock(m_mutex);
    // Makes the queue if the ID is new. Map entries keep their address, so the reference outlives
    // additions of other IDs.
    return m_events[id];
}

void Event_Router::post(std::uint64_t id, Event event) {
    const std::lock_guard lock(m_mutex);
    // Posting under the router's lock keeps `forget` from erasing the queue meanwhile.
    m_events[id].post(std::move(event));
}

void Event_Router::forget(std::uint64_t id) {
    const std::lock_guard lock(m_mutex);
    // Nobody may still be waiting on this queue. A later post for the same ID starts a new one.
    m_events.erase(id);
}

void Event_Router::clear() {
    const std::lock_guard lock(m_mutex);
    m_events.clear();
}

} // namespace com::zentravox::test
