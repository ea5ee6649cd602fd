#pragma once

#include <zentravox/types.h>

#include <cmath>

namespace com::zentravox::audio {

constexpr float dot(const ZVX_VECTOR& a, const ZVX_VECTOR& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr bool is_origin(const ZVX_VECTOR& vector) {
    return vector.x == 0 && vector.y == 0 && vector.z == 0;
}

inline float length(const ZVX_VECTOR& vector) {
    return std::sqrt(dot(vector, vector));
}

/// The unit vector in the same direction, or `fallback` if there is none.
inline ZVX_VECTOR normalised(const ZVX_VECTOR& vector, const ZVX_VECTOR& fallback = {}) {
    const float size = length(vector);
    if (size == 0 || !std::isfinite(size)) return fallback;
    return {vector.x / size, vector.y / size, vector.z / size};
}

} // namespace com::zentravox::audio
