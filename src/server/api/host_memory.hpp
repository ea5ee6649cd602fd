#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "common/errors/error.hpp"

// Memory that crosses the C interface. Any thread may use these, whether the library runs or not.

namespace com::zentravox::server::api {

/// As `malloc`, but throws std::bad_alloc.
void* allocate_for_host(std::size_t size);

/// Keeps an object alive until the host frees its address, which is the result.
void* hand_out_object(std::shared_ptr<void> object);

/// Releases what one of the two above has given out.
void free_for_host(void* pointer);

/// Gives the host a copy of a text or of a list of IDs, ended by 0.
template <class Item>
Error hand_out(const auto& items, Item** result) {
    auto* copy = static_cast<Item*>(allocate_for_host((items.size() + 1) * sizeof(Item)));
    *std::ranges::copy(items, copy).out = Item{};
    *result = copy;
    return Error::ok;
}

/// The host's list up to the 0 that ends it. Null is an empty one.
template <class Item>
std::vector<Item> list_from_host(const Item* items) {
    std::vector<Item> list;
    while (items && *items) list.push_back(*items++);
    return list;
}

inline std::string_view text_or(const char* text, std::string_view otherwise = "") {
    return text ? text : otherwise;
}

} // namespace com::zentravox::server::api
