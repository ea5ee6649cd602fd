#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "base/clock.hpp"

namespace com::zentravox3::zv_common {

/// Far enough to mean "never", and near enough for nanoseconds not to overflow. Times from outside are cut to it.
inline constexpr std::chrono::seconds longest_duration = std::chrono::years(200);

/// A stored Unix time, as the time since 1970.
constexpr std::chrono::seconds from_unix_time(std::uint64_t unix_time) {
    return std::chrono::seconds(std::min<std::uint64_t>(unix_time, longest_duration.count()));
}

inline std::chrono::seconds unix_now(const zentravox::Clock& clock) {
    return std::chrono::floor<std::chrono::seconds>(clock.calendar_now().time_since_epoch());
}

} // namespace com::zentravox3::zv_common
