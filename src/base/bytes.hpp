#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace com::zentravox {

using Bytes = std::vector<std::uint8_t>;
using Byte_View = std::span<const std::uint8_t>;
using Byte_Span = std::span<std::uint8_t>;

inline Byte_View bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view text_of(Byte_View bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline Bytes to_bytes(Byte_View bytes) {
    return {bytes.begin(), bytes.end()};
}

// Integers at a known place. The caller vouches for sizeof(T) bytes; what comes from outside goes through Byte_Reader.

template <std::unsigned_integral T>
constexpr T load_big_endian(const std::uint8_t* from) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value = value << 8 | from[i];
    return static_cast<T>(value);
}

template <std::unsigned_integral T>
constexpr T load_little_endian(const std::uint8_t* from) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= std::uint64_t{from[i]} << 8 * i;
    return static_cast<T>(value);
}

template <std::unsigned_integral T>
constexpr void store_big_endian(std::uint8_t* to, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) to[sizeof(T) - 1 - i] = static_cast<std::uint8_t>(value >> 8 * i);
}

template <std::unsigned_integral T>
constexpr void store_little_endian(std::uint8_t* to, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) to[i] = static_cast<std::uint8_t>(value >> 8 * i);
}

/// Reads a wire format without ever leaving its bytes.
///
/// A read past the end yields zeros or an empty view and makes the reader fail for good, so a parser reads all its
/// fields and asks ok() once.
class Byte_Reader {
public:
    constexpr explicit Byte_Reader(Byte_View bytes) : m_rest(bytes) {}

    constexpr bool ok() const { return m_ok; }
    constexpr bool at_end() const { return m_rest.empty(); }
    constexpr std::size_t remaining() const { return m_rest.size(); }

    constexpr Byte_View take(std::size_t count) {
        if (count > m_rest.size()) {
            m_ok = false;
            m_rest = {};
            return {};
        }
        const Byte_View taken = m_rest.first(count);
        m_rest = m_rest.subspan(count);
        return taken;
    }

    constexpr Byte_View take_rest() { return take(remaining()); }
    constexpr void skip(std::size_t count) { take(count); }

    template <std::size_t count>
    constexpr std::array<std::uint8_t, count> array() {
        std::array<std::uint8_t, count> result{};
        std::ranges::copy(take(count), result.begin());
        return result;
    }

    constexpr std::uint8_t byte() { return array<1>()[0]; }

    template <std::unsigned_integral T>
    constexpr T big_endian() {
        return load_big_endian<T>(array<sizeof(T)>().data());
    }

    template <std::unsigned_integral T>
    constexpr T little_endian() {
        return load_little_endian<T>(array<sizeof(T)>().data());
    }

private:
    Byte_View m_rest;
    bool m_ok = true;
};

/// Appends the fields of a wire format to a byte vector.
class Byte_Writer {
public:
    explicit Byte_Writer(Bytes& target) : m_target(target) {}

    Byte_Writer& byte(std::uint8_t value) {
        m_target.push_back(value);
        return *this;
    }

    Byte_Writer& bytes(Byte_View values) {
        m_target.insert(m_target.end(), values.begin(), values.end());
        return *this;
    }

    template <std::unsigned_integral T>
    Byte_Writer& big_endian(T value) {
        store_big_endian(grow(sizeof(T)), value);
        return *this;
    }

    template <std::unsigned_integral T>
    Byte_Writer& little_endian(T value) {
        store_little_endian(grow(sizeof(T)), value);
        return *this;
    }

private:
    std::uint8_t* grow(std::size_t count) {
        m_target.resize(m_target.size() + count);
        return m_target.data() + m_target.size() - count;
    }

    Bytes& m_target;
};

} // namespace com::zentravox
