#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

#include "common/properties/variable_item.hpp"

namespace com::zentravox {

/// A property table: the name, type, flags and default of each index of one kind of record.
///
/// It is filled once and then read by all threads without a lock. Names are kept as views, and must outlive it.
class VariablesPrototype {
public:
    /// The index of a name that is not in the table.
    static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

    VariablesPrototype() = default;
    VariablesPrototype(VariablesPrototype&&) = default;
    VariablesPrototype& operator=(VariablesPrototype&&) = default;

    /// Makes room for the indices below `size`. Comes before the registrations.
    VariablesPrototype& setSize(std::size_t size);

    /// Registers a free index with the type of `initial`; without one it only gets a name.
    VariablesPrototype& registerVariable(std::string_view name, std::size_t index, int flags = vf_none,
                                         VariableItem::Value initial = {});
    VariablesPrototype& registerVariableAsInt(std::string_view name, std::size_t index, int flags, int initial);
    VariablesPrototype& registerVariableAsUInt(std::string_view name, std::size_t index, int flags, unsigned initial);
    VariablesPrototype& registerVariableAsUInt64(std::string_view name, std::size_t index, int flags,
                                                 std::uint64_t initial);
    VariablesPrototype& registerVariableAsString(std::string_view name, std::size_t index, int flags,
                                                 std::string_view initial);
    VariablesPrototype& registerVariableAsBool(std::string_view name, std::size_t index, int flags, bool initial);
    VariablesPrototype& registerVariableAsDouble(std::string_view name, std::size_t index, int flags, double initial);

    /// The index of exactly this name, or `npos`.
    std::size_t getVariableIndex(std::string_view name) const;

    /// Empty for an index beyond the table or without a name.
    std::string_view getVariableName(std::size_t index) const;

    /// The indices whose flags hold *all* bits of the mask, ascending.
    std::vector<std::size_t> getFlagMatchIndexs(int mask) const;

    /// Whether records may be read and written at this index. Ask before using one that came from outside.
    bool is_registered(std::size_t index) const;

    const std::vector<VariableItem>& defaults() const { return m_DefaultVariables; }

private:
    std::vector<VariableItem> m_DefaultVariables;
    std::vector<std::string_view> m_names;
    std::map<std::string_view, std::size_t> m_index_by_name;
};

} // namespace com::zentravox
