#include "common/properties/property_rows.hpp"

#include <array>
#include <iterator>
#include <string>

#include "common/properties/conversion.hpp"
#include "common/properties/property_tables.hpp"

namespace com::zentravox {
namespace {

VariableItem::Value default_of(const Property_Row& row) {
    const std::array<VariableItem::Value, 7> zero_by_type{
        std::monostate{}, std::int32_t{}, std::uint32_t{}, std::uint64_t{}, std::string{}, false, 0.0};
    auto value = zero_by_type[row.type];
    if (!std::holds_alternative<std::monostate>(row.initial)) conversion::write(value, row.initial);
    return value;
}

// What is built at load outlives the host's own static objects, whose destructors may still call the library.
[[maybe_unused]] const std::array built_at_load{
    &registeredCommandLineVariables(Role::server),
    &registeredServerInstanceVariables(),
    &registeredVirtualServerVariables(),
    &registeredChannelVariables(),
    &registeredClientVariables(),
    &registeredConnectionVariables(Role::server),
};

} // namespace

VariablesPrototype make_table(std::initializer_list<Property_Row> rows) {
    VariablesPrototype table;
    table.setSize(std::empty(rows) ? 1 : std::rbegin(rows)->index + 1);
    for (const auto& row : rows) table.registerVariable(row.name, row.index, row.flags, default_of(row));
    return table;
}

} // namespace com::zentravox
