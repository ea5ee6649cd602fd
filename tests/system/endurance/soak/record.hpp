#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include <zentravox/types.h>

namespace com::zentravox::test::soak {

/// A value that threads share without ordering anything else, which would hide races from ThreadSanitizer.
template <class Value>
class Relaxed {
public:
    operator Value() const { return m_value.load(std::memory_order_relaxed); }
    Value exchange(Value value) { return m_value.exchange(value, std::memory_order_relaxed); }
    void operator=(Value value) { exchange(value); }
    void operator++() { m_value.fetch_add(1, std::memory_order_relaxed); }
    void operator--() { m_value.fetch_sub(1, std::memory_order_relaxed); }

private:
    std::atomic<Value> m_value{};
};

/// Something that must keep happening, or else the run proves nothing.
struct Count : Relaxed<std::uint64_t> {
    explicit Count(const char* what) : name(what) {}
    const char* name;
};

inline Count logins("logins");
inline Count moves("moves");
inline Count edits("edits");
inline Count blocks_heard("blocks heard");
inline Count transfers("transfers");
inline Count vanishings("vanishings");
inline Count kicks("kicks");
inline Count restarts("restarts");
inline Count acts_in_callbacks("acts in callbacks");
inline const Count* const counts[]{&logins,     &moves, &edits,    &blocks_heard,     &transfers,
                                   &vanishings, &kicks, &restarts, &acts_in_callbacks};

/// While it is set, callbacks meddle, permissions are refused and datagrams are lost.
inline Relaxed<bool> storming;
inline Relaxed<int> callbacks_meddling;

/// For a callback, which acts only while the storm lasts.
void while_storming(auto act) {
    ++callbacks_meddling;
    if (storming) {
        act();
        ++acts_in_callbacks;
    }
    --callbacks_meddling;
}

/// From any thread. It aborts, so that a debugger or a core shows where all the others were.
[[noreturn]] inline void fail(const std::string& why) {
    std::cerr << "FAILED: " + why << std::endl;
    std::abort();
}

/// The log callback of both libraries. Warnings are to be expected here.
inline void show_errors(const char*, int level, const char*, std::uint64_t, const char*, const char* line) {
    if (level <= LogLevel_ERROR) std::cerr << std::string(line) + '\n';
}

} // namespace com::zentravox::test::soak
