#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "common/errors/error.hpp"

// Memory that crosses a C interface. Any thread may use these, whether the library runs or not.

namespace com::zentravox::c_api {

struct Free_Block {
    void operator()(void* block) const { std::free(block); }
};

/// A block that is ours until it is released to the host.
template <class Item>
using Host_Block = std::unique_ptr<Item, Free_Block>;

/// Copies a text or a list, and ends it with 0.
template <class Item>
Host_Block<Item> copy_for_host(const auto& items) {
    Host_Block<Item> copy(static_cast<Item*>(std::malloc((items.size() + 1) * sizeof(Item))));
    if (!copy) throw std::bad_alloc();
    *std::ranges::copy(items, copy.get()).out = Item{};
    return copy;
}

/// Gives the host such a copy.
template <class Item>
Error hand_out(const auto& items, Item** result) {
    *result = copy_for_host<Item>(items).release();
    return Error::ok;
}

/// The host's list up to the 0 that ends it. Null is an empty one.
template <class Item>
std::vector<Item> list_from_host(const Item* items) {
    std::vector<Item> list;
    while (items && *items) list.push_back(*items++);
    return list;
}

} // namespace com::zentravox::c_api
