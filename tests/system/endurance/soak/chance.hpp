#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <random>
#include <span>
#include <string>

namespace com::zentravox::test::soak {

/// Set before any thread rolls. The threads' timing is part of a run, so a seed does not repeat one exactly.
inline unsigned seed = 1;

/// A number below `sides`.
inline unsigned roll(std::size_t sides) {
    static std::atomic<unsigned> threads;
    thread_local std::mt19937 engine(seed * 1'000'003 + threads.fetch_add(1, std::memory_order_relaxed));
    return static_cast<unsigned>(engine() % sides);
}

inline bool one_in(unsigned cases) {
    return roll(cases) == 0;
}

auto& one_of(auto& choices) {
    return choices[roll(std::size(choices))];
}

/// From a small stock, so that names collide.
inline std::string some_name() {
    return "Name " + std::to_string(roll(40));
}

/// Now and then it needs several packets.
inline std::string some_text() {
    std::string text(1 + roll(one_in(10) ? 1000 : 30), ' ');
    for (char& letter : text) letter = static_cast<char>('!' + roll('~' - '!'));
    return text;
}

/// One of the IDs that a getter lists, or 0 if it fails or lists none.
template <auto free_memory, class Id>
Id some_id(unsigned (*getter)(std::uint64_t, Id**), std::uint64_t owner) {
    Id* ids = nullptr;
    if (getter(owner, &ids) != 0) return 0;
    std::size_t count = 0;
    while (ids[count]) ++count;
    const Id id = count ? ids[roll(count)] : 0;
    free_memory(ids);
    return id;
}

/// An ID as a list for the libraries.
template <class Id>
std::array<Id, 2> only(Id id) {
    return {id, 0};
}

/// Something to do to a virtual server or a handler. It may well fail: what it has chosen can be gone by then.
struct Action {
    unsigned weight;
    void (*run)(std::uint64_t id);
};

inline void do_one_of(std::span<const Action> actions, std::uint64_t id) {
    unsigned total = 0;
    for (const Action& action : actions) total += action.weight;
    unsigned lot = roll(total);
    for (const Action& action : actions) {
        if (lot < action.weight) return action.run(id);
        lot -= action.weight;
    }
}

} // namespace com::zentravox::test::soak
