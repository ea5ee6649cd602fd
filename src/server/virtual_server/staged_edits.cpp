/*
 * Checks index and owner, then converts the value into a record that the first accepted index
 * creates.
 */
#include "server/virtual_server/staged_edits.hpp"

namespace com::zentravox::server {

Error Stage::set(std::uint64_t owner, std::size_t index, Value value) {
    // Checked first, so that a bad index neither creates the record nor binds an owner.
    if (!m_table.is_registered(index)) return Error::invalid_parameter;
    if (m_record && owner != m_owner) return m_wrong_owner;
    if (!m_record) m_record.emplace(m_table);
    m_owner = owner;

    if (const auto* text = std::get_if<std::string_view>(&value)) return m_record->setVariableAsString(index, *text);
    if (const auto* number = std::get_if<int>(&value)) {
        m_record->setVariableAsInt(index, *number);
    } else {
        m_record->setVariableAsUInt64(index, std::get<std::uint64_t>(value));
    }
    return Error::ok;
}

} // namespace com::zentravox::server
