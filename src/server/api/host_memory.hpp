#pragma once

#include <memory>

#include "common/c_api/host_memory.hpp"

// The server library hands out objects too. Any thread may use these, whether the library runs or not.

namespace com::zentravox::server::api {

/// Keeps an object alive until the host frees its address, which is the result.
void* hand_out_object(std::shared_ptr<void> object);

/// Releases such an object, or a block of `c_api::hand_out`.
void free_for_host(void* pointer);

} // namespace com::zentravox::server::api
