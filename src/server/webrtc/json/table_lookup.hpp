#pragma once

#include <algorithm>
#include <ranges>
#include <string_view>

namespace com::zentravox::server::webrtc {

/// The first row of a table whose `name` is this one, or null.
template <std::ranges::range Table>
const std::ranges::range_value_t<Table>* find_row(const Table& table, std::string_view name) {
    const auto row = std::ranges::find_if(table, [&](const auto& candidate) { return candidate.name == name; });
    return row != std::ranges::end(table) ? &*row : nullptr;
}

struct Rename {
    std::string_view name;
    std::string_view new_name;
};

/// What a table of `Rename` makes of a name, or else `otherwise`.
std::string_view renamed(const auto& table, std::string_view name, std::string_view otherwise) {
    const Rename* row = find_row(table, name);
    return row ? row->new_name : otherwise;
}

} // namespace com::zentravox::server::webrtc
