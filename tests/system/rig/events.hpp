#pragma once

#include <concepts>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace com::zentravox::test {

/// An argument of a callback: a number, a text, or a null text.
struct Value {
    template <class Number>
    requires std::integral<Number> || std::is_enum_v<Number> Value(Number number)
        : held(static_cast<std::uint64_t>(number)) {}
    Value(std::string text) : held(std::move(text)) {}
    Value(const char* text) {
        if (text) held = text;
    }

    bool operator==(const Value&) const = default;

    std::variant<std::monostate, std::uint64_t, std::string> held;
};

/// What the first arguments must be. `any` stands for one that does not matter.
using Pattern = std::vector<std::optional<Value>>;
inline constexpr std::nullopt_t any = std::nullopt;

/// One call of a callback, without the ID of the handler or virtual server that it is about.
struct Event {
    std::string name;
    std::vector<Value> arguments;

    std::uint64_t number(std::size_t index) const { return std::get<std::uint64_t>(arguments.at(index).held); }
    std::string text(std::size_t index) const { return std::get<std::string>(arguments.at(index).held); }
    bool matches(std::string_view wanted, const Pattern& pattern) const;
};

std::ostream& operator<<(std::ostream& stream, const Event& event);

/// The events of one handler or virtual server that the test has not taken yet.
class Events {
public:
    void post(Event event);

    /// Waits for an event and takes it, leaving the others. Throws, naming those others, if it does not come.
    Event await(std::string_view name, const Pattern& pattern = {});

    /// Whether such an event is here now.
    bool has(std::string_view name, const Pattern& pattern = {}) const;

    std::deque<Event> take_all();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<Event> m_events;
};

/// Sorts a library's events by the ID that they are about.
class Event_Router {
public:
    /// Valid until `forget` or `clear`.
    Events& of(std::uint64_t id);

    void post(std::uint64_t id, Event event);
    void forget(std::uint64_t id);
    void clear();

private:
    std::mutex m_mutex;
    std::map<std::uint64_t, Events> m_events;
};

} // namespace com::zentravox::test

/// Has an empty slot of a callback table post to a router, which must be a variable of namespace scope.
#define ZVX_RECORD_EVENT(router, table, slot) \
    if (!(table).slot)                        \
    (table).slot = [](std::uint64_t id, auto... arguments) { (router).post(id, {#slot, {arguments...}}); }
