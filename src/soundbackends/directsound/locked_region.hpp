#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "soundbackends/directsound/errors.hpp"

namespace com::zentravox::soundbackend::directsound {

/// Locks a stretch of a looping buffer, visits each of its one or two parts with that part's position in the stretch,
/// and unlocks it. Throws a `Failure` if it cannot be locked, and returns the result of unlocking.
template <class Buffer, class Visitor>
HRESULT with_locked_region(Buffer& buffer, DWORD offset, DWORD size, const Visitor& visit) {
    void* first = nullptr;
    void* second = nullptr;
    DWORD first_size = 0;
    DWORD second_size = 0;
    check(buffer.Lock(offset, size, &first, &first_size, &second, &second_size, 0), ERR_LOCK);
    const DWORD head = std::min(first_size, size);
    visit(std::span(static_cast<std::byte*>(first), head), DWORD{0});
    if (second) visit(std::span(static_cast<std::byte*>(second), std::min(second_size, size - head)), head);
    return buffer.Unlock(first, first_size, second, second_size);
}

} // namespace com::zentravox::soundbackend::directsound
