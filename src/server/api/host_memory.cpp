#include "server/api/host_memory.hpp"

#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace com::zentravox::server::api {
namespace {

using Objects = std::unordered_map<void*, std::shared_ptr<void>>;

// The table exists only while it holds something. So it needs no static destructor, which could run before a host's
// own that frees a holder, and leaves nothing behind when the library is unloaded.
constinit std::mutex objects_mutex;
constinit Objects* objects = nullptr;

bool release_object(void* pointer) {
    const std::lock_guard lock(objects_mutex);
    if (!objects || objects->erase(pointer) == 0) return false;
    if (objects->empty()) delete std::exchange(objects, nullptr);
    return true;
}

} // namespace

void* hand_out_object(std::shared_ptr<void> object) {
    void* const address = object.get();
    const std::lock_guard lock(objects_mutex);
    if (!objects) objects = new Objects;
    objects->emplace(address, std::move(object));
    return address;
}

void free_for_host(void* pointer) {
    if (!release_object(pointer)) std::free(pointer);
}

} // namespace com::zentravox::server::api
