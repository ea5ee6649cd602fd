#include "common/properties/variables_prototype.hpp"

#include <string>
#include <utility>

#include "log/log.hpp"

namespace com::zentravox {

VariablesPrototype& VariablesPrototype::setSize(std::size_t size) {
    m_DefaultVariables.resize(size);
    m_names.resize(size);
    return *this;
}

VariablesPrototype& VariablesPrototype::registerVariable(std::string_view name, std::size_t index, int flags,
                                                         VariableItem::Value initial) {
    ZVX_ASSERT(m_DefaultVariables[index].type() == vt_none, "Variables");
    m_DefaultVariables[index] = {std::move(initial), flags};
    m_names[index] = name;
    m_index_by_name[name] = index;
    return *this;
}

VariablesPrototype& VariablesPrototype::registerVariableAsInt(std::string_view name, std::size_t index, int flags,
                                                              int initial) {
    return registerVariable(name, index, flags, initial);
}

VariablesPrototype& VariablesPrototype::registerVariableAsUInt(std::string_view name, std::size_t index, int flags,
                                                               unsigned initial) {
    return registerVariable(name, index, flags, initial);
}

VariablesPrototype& VariablesPrototype::registerVariableAsUInt64(std::string_view name, std::size_t index, int flags,
                                                                 std::uint64_t initial) {
    return registerVariable(name, index, flags, initial);
}

VariablesPrototype& VariablesPrototype::registerVariableAsString(std::string_view name, std::size_t index, int flags,
                                                                 std::string_view initial) {
    return registerVariable(name, index, flags, std::string(initial));
}

VariablesPrototype& VariablesPrototype::registerVariableAsBool(std::string_view name, std::size_t index, int flags,
                                                               bool initial) {
    return registerVariable(name, index, flags, initial);
}

VariablesPrototype& VariablesPrototype::registerVariableAsDouble(std::string_view name, std::size_t index, int flags,
                                                                 double initial) {
    return registerVariable(name, index, flags, initial);
}

std::size_t VariablesPrototype::getVariableIndex(std::string_view name) const {
    const auto found = m_index_by_name.find(name);
    return found != m_index_by_name.end() ? found->second : npos;
}

std::string_view VariablesPrototype::getVariableName(std::size_t index) const {
    return index < m_names.size() ? m_names[index] : std::string_view{};
}

std::vector<std::size_t> VariablesPrototype::getFlagMatchIndexs(int mask) const {
    std::vector<std::size_t> indices;
    for (std::size_t index = 0; index < m_DefaultVariables.size(); ++index) {
        if ((m_DefaultVariables[index].flags & mask) == mask) indices.push_back(index);
    }
    return indices;
}

bool VariablesPrototype::is_registered(std::size_t index) const {
    return index < m_DefaultVariables.size() && m_DefaultVariables[index].type() != vt_none;
}

} // namespace com::zentravox
