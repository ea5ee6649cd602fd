#pragma once

namespace com::zentravox::bandwidth {

/// One quantity for both directions: what is sent, and what is received.
template <class T>
struct Up_Down {
    T up{};
    T down{};

    friend bool operator==(const Up_Down&, const Up_Down&) = default;

    Up_Down& operator+=(const Up_Down& other) { return *this = {up + other.up, down + other.down}; }
    Up_Down& operator-=(const Up_Down& other) { return *this = {up - other.up, down - other.down}; }
};

/// Applies a function to the pairs' `up` values and to their `down` values.
template <class Function, class... T>
auto each_direction(Function function, const Up_Down<T>&... pairs) -> Up_Down<decltype(function(pairs.up...))> {
    return {function(pairs.up...), function(pairs.down...)};
}

} // namespace com::zentravox::bandwidth
