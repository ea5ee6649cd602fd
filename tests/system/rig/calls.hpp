#pragma once

#include <source_location>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <zentravox/client.h>
#include <zentravox/server.h>

// Calling the C interfaces from a test, which a failure ends with an exception.

namespace com::zentravox::test {

inline void must(unsigned code, std::source_location where = std::source_location::current()) {
    if (code == ERROR_ok) return;
    std::ostringstream text;
    text << "error 0x" << std::hex << code << " at " << where.file_name() << ':' << std::dec << where.line();
    throw std::runtime_error(text.str());
}

/// The result that a function writes to its last parameter. A text becomes a string and a list a vector, and the
/// library's block is released.
template <auto free_memory, class... Parameters>
auto fetch(unsigned (*function)(Parameters...), auto... arguments) {
    using Result = std::remove_pointer_t<typename decltype((std::type_identity<Parameters>{}, ...))::type>;
    Result result{};
    must(function(arguments..., &result));
    if constexpr (std::is_pointer_v<Result>) {
        using Item = std::remove_pointer_t<Result>;
        std::conditional_t<std::is_same_v<Item, char>, std::string, std::vector<Item>> items;
        for (const Item* item = result; *item; ++item) items.push_back(*item);
        free_memory(result);
        return items;
    } else {
        return result;
    }
}

auto from_client(auto function, auto... arguments) {
    return fetch<zvxclient_freeMemory>(function, arguments...);
}

auto from_server(auto function, auto... arguments) {
    return fetch<zvxserver_freeMemory>(function, arguments...);
}

} // namespace com::zentravox::test
