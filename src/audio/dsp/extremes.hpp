#pragma once

#include <cstddef>
#include <span>

namespace com::zentravox::audio {

/// Where the first of the greatest of these values lies, as `std::max_element` finds it. The greatest so far is kept at
/// hand, not read again through where it lies, which would make each comparison wait on the one before.
template <class Value>
std::size_t first_greatest(std::span<const Value> values) {
    std::size_t greatest = 0;
    Value value = values.front();
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (value < values[i]) {
            value = values[i];
            greatest = i;
        }
    }
    return greatest;
}

} // namespace com::zentravox::audio
