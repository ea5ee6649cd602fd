#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "common/properties/variables_prototype.hpp"

namespace com::zentravox {

/// How a property is declared. scripts/properties-header derives the public constants from these rows.
///
/// Rows named by a digit or as reserved are placeholders: rendering and parsing need every index registered.
struct Property_Row {
    std::size_t index;
    std::string_view name;
    VariableType type;
    int flags;
    VariableItem::Value initial{}; ///< Converted to `type`. Left out, it is zero or the empty text.
};

inline constexpr auto unlimited_32 = std::numeric_limits<std::uint32_t>::max();
inline constexpr auto unlimited_64 = std::numeric_limits<std::uint64_t>::max();

/// A table that ends with the last row. Without rows it has one empty slot.
VariablesPrototype make_table(std::initializer_list<Property_Row> rows);

} // namespace com::zentravox
