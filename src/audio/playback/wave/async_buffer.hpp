#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/bytes.hpp"

namespace com::zentravox::audio {

/// Where an asynchronous read puts its bytes. The requester and the reader share it.
class IAsyncBuffer {
public:
    virtual ~IAsyncBuffer() = default;

    virtual std::uint8_t* bufferData() = 0;
    virtual std::size_t bufferSize() const = 0;

    Byte_Span bytes() { return {bufferData(), bufferSize()}; }
};

template <std::size_t size>
class AsyncBuffer final : public IAsyncBuffer {
public:
    std::uint8_t* bufferData() override { return m_bytes.data(); }
    std::size_t bufferSize() const override { return size; }

private:
    std::array<std::uint8_t, size> m_bytes{};
};

/// Its bytes start undefined, and are aligned for any type.
class AsyncBufferAlloc final : public IAsyncBuffer {
public:
    explicit AsyncBufferAlloc(std::size_t size)
        : m_bytes(std::make_unique_for_overwrite<std::uint8_t[]>(size)), m_size(size) {}

    std::uint8_t* bufferData() override { return m_bytes.get(); }
    std::size_t bufferSize() const override { return m_size; }

private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_size;
};

} // namespace com::zentravox::audio
