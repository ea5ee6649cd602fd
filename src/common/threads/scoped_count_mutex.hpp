#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "strings/string_ref.hpp"

namespace com::zentravox {

/// A scoped lock that keeps statistics for each place that takes it. It spins, so it suits short sections only.
class [[nodiscard]] ScopedCountMutex {
public:
    struct Statistics {
        std::string position;
        std::uint64_t contended = 0;
        std::uint64_t locks = 0;
        std::chrono::steady_clock::duration waited{};
        std::chrono::steady_clock::duration held{};
    };

    ScopedCountMutex(std::recursive_mutex& mutex, StringRef name, int line, StringRef position);
    ScopedCountMutex(const ScopedCountMutex&) = delete;
    ScopedCountMutex& operator=(const ScopedCountMutex&) = delete;
    ~ScopedCountMutex();

    static std::optional<Statistics> statistics(StringRef name, int line);

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    Statistics* m_currentitem = nullptr;
    std::chrono::steady_clock::time_point m_locked_at;
};

} // namespace com::zentravox
